/*
 * Turns a raw address into a module path, a section name and an offset by reading the PE headers
 * of the image mapped around it. VirtualQuery is asked before each read: the region of the address
 * gives the image's start, and the region at that start bounds the header reads. The section table
 * found there is then searched for the address. The outputs are written only once a section
 * matches and the module's path is known.
 */
#include "app/startup/crash_module.h"

#include <windows.h>

#include <cstring>

#include "foundation/system/text_convert.h"

namespace {

const DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                        PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// A guard page can carry a readable protection too, yet the first touch of it raises an exception,
// so the modifier bits are tested apart.
bool IsReadableImage(const MEMORY_BASIC_INFORMATION& info) {
    return info.State == MEM_COMMIT && info.Type == MEM_IMAGE && (info.Protect & kReadable) != 0 &&
           (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0;
}

// The section table of the image at base; null unless every header up to
// its end lies in the readable region that starts at base.
const IMAGE_SECTION_HEADER* SectionTable(const BYTE* base, WORD& count) {
    MEMORY_BASIC_INFORMATION head = {};
    if (VirtualQuery(base, &head, sizeof(head)) != sizeof(head) || !IsReadableImage(head)) return nullptr;
    const size_t readable = static_cast<size_t>(static_cast<const BYTE*>(head.BaseAddress) + head.RegionSize - base);
    if (readable < sizeof(IMAGE_DOS_HEADER)) return nullptr;
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0) return nullptr;
    // All sizes below are small next to a region's size: no sum can wrap.
    const size_t ntOffset = static_cast<size_t>(dos->e_lfanew);
    const size_t fileHeaderEnd = ntOffset + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    if (ntOffset >= readable || fileHeaderEnd > readable) return nullptr;
    DWORD signature = 0;
    std::memcpy(&signature, base + ntOffset, sizeof(signature));
    if (signature != IMAGE_NT_SIGNATURE) return nullptr;
    const IMAGE_FILE_HEADER* file = reinterpret_cast<const IMAGE_FILE_HEADER*>(base + ntOffset + sizeof(DWORD));
    // The optional header differs in size between 32-bit and 64-bit images, so the file header's
    // own figure is used. With e_lfanew 0x100 and an optional header of 0xE0, the table starts at
    // 0x118 + 0xE0 = 0x1F8.
    const size_t tableStart = fileHeaderEnd + file->SizeOfOptionalHeader;
    const size_t tableEnd = tableStart + static_cast<size_t>(file->NumberOfSections) * sizeof(IMAGE_SECTION_HEADER);
    if (tableEnd > readable) return nullptr;
    count = file->NumberOfSections;
    return reinterpret_cast<const IMAGE_SECTION_HEADER*>(base + tableStart);
}

}  // namespace

bool FindCrashModule(const void* address, std::wstring& modulePath, uint32_t& offset, std::wstring& sectionName) {
    MEMORY_BASIC_INFORMATION info = {};
    if (address == nullptr || VirtualQuery(address, &info, sizeof(info)) != sizeof(info)) return false;
    if (!IsReadableImage(info) || info.AllocationBase == nullptr) return false;
    const BYTE* base = static_cast<const BYTE*>(info.AllocationBase);
    WORD count = 0;
    const IMAGE_SECTION_HEADER* sections = SectionTable(base, count);
    if (sections == nullptr) return false;

    const uintptr_t distance = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(base);
    // A larger distance would be cut to 32 bits below and could match the wrong section.
    if (distance > 0xFFFFFFFFu) return false;
    const DWORD rva = static_cast<DWORD>(distance);
    for (WORD i = 0; i < count; ++i) {
        const IMAGE_SECTION_HEADER& section = sections[i];
        const DWORD size = section.Misc.VirtualSize > section.SizeOfRawData ? section.Misc.VirtualSize
                                                                             : section.SizeOfRawData;
        // The first test keeps the unsigned subtraction from wrapping. For rva 0x1A30 and a
        // section at 0x1000, 0xA30 is compared with the size and becomes the offset.
        if (rva < section.VirtualAddress || rva - section.VirtualAddress >= size) continue;

        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(const_cast<BYTE*>(base)), path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return false;
        modulePath.assign(path, length);
        offset = rva - section.VirtualAddress;
        const char* name = reinterpret_cast<const char*>(section.Name);
        sectionName = AnsiToUnicode(std::string(name, strnlen(name, IMAGE_SIZEOF_SHORT_NAME)));
        return true;
    }
    // The address lies in the headers or between sections.
    return false;
}
