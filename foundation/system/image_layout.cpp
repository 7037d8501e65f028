/*
 * Checks the headers of a mapped PE image and works out how much of a section comes from the file.
 * ImageHeaders bounds each section by SectionFileSize, so its callers can copy that many bytes.
 */
#include "foundation/system/image_layout.h"

const IMAGE_NT_HEADERS* ImageHeaders(const unsigned char* base)
{
    if (!base) return nullptr;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0) return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    // The magic depends on the build's word size; with the other kind the fields after it would be
    // read at wrong offsets.
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) return nullptr;
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const WORD count = nt->FileHeader.NumberOfSections;
    const unsigned long long tableEnd =
        static_cast<unsigned long long>(reinterpret_cast<const unsigned char*>(sections + count) - base);
    const DWORD imageSize = nt->OptionalHeader.SizeOfImage;
    if (tableEnd > nt->OptionalHeader.SizeOfHeaders || nt->OptionalHeader.SizeOfHeaders > imageSize) return nullptr;
    for (WORD i = 0; i < count; ++i) {
        const unsigned long long end =
            static_cast<unsigned long long>(sections[i].VirtualAddress) + SectionFileSize(sections[i]);
        if (end > imageSize) return nullptr;
    }
    return nt;
}

DWORD SectionFileSize(const IMAGE_SECTION_HEADER& section)
{
    // VirtualSize 0x1234 with 0x1400 raw bytes gives 0x1234; 0x3000 with 0x200 gives 0x200.
    const DWORD memorySize = section.Misc.VirtualSize ? section.Misc.VirtualSize : section.SizeOfRawData;
    return memorySize < section.SizeOfRawData ? memorySize : section.SizeOfRawData;
}
