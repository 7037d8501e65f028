#include "foundation/system/image_file_match.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "foundation/system/exe_path.h"
#include "foundation/system/image_start_copy.h"
#include "tests/support/test_paths.h"

namespace {

// Initialised data of this program, in a section the program may write: the
// tests change it in memory and in files.
volatile char g_marker[] = "initialised data of the test program";

// This program's file as bytes, and where things are in it.
class ProgramBytes {
public:
    explicit ProgramBytes(std::string bytes) : m_bytes(std::move(bytes)) {}

    std::string& Bytes() { return m_bytes; }
    const std::string& Bytes() const { return m_bytes; }

    const IMAGE_NT_HEADERS* Headers() const
    {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(m_bytes.data());
        return reinterpret_cast<const IMAGE_NT_HEADERS*>(m_bytes.data() + dos->e_lfanew);
    }

    const IMAGE_SECTION_HEADER* Section(const char* name) const
    {
        const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(Headers());
        for (WORD i = 0; i < Headers()->FileHeader.NumberOfSections; ++i)
            if (strncmp(reinterpret_cast<const char*>(sections[i].Name), name, IMAGE_SIZEOF_SHORT_NAME) == 0)
                return &sections[i];
        return nullptr;
    }

    // The file offset of an rva inside a section's raw data; 0 when none.
    size_t Offset(DWORD rva) const
    {
        const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(Headers());
        for (WORD i = 0; i < Headers()->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return s.PointerToRawData + (rva - s.VirtualAddress);
        }
        return 0;
    }

    // The rva of the first relocated pointer in a section.
    DWORD FirstRelocationIn(const char* name) const
    {
        const IMAGE_SECTION_HEADER* section = Section(name);
        const IMAGE_DATA_DIRECTORY& directory = Headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
        const char* table = m_bytes.data() + Offset(directory.VirtualAddress);
        for (DWORD at = 0; section && at + sizeof(IMAGE_BASE_RELOCATION) <= directory.Size;) {
            IMAGE_BASE_RELOCATION block;
            std::memcpy(&block, table + at, sizeof(block));
            for (DWORD i = 0; i < (block.SizeOfBlock - sizeof(block)) / 2; ++i) {
                WORD entry;
                std::memcpy(&entry, table + at + sizeof(block) + 2 * i, 2);
                const DWORD rva = block.VirtualAddress + (entry & 0xFFF);
                if ((entry >> 12) != IMAGE_REL_BASED_ABSOLUTE && rva >= section->VirtualAddress &&
                    rva < section->VirtualAddress + section->Misc.VirtualSize)
                    return rva;
            }
            at += block.SizeOfBlock;
        }
        return 0;
    }

    // The rva of the first import address and its file offset.
    DWORD FirstImportAddress() const
    {
        const IMAGE_DATA_DIRECTORY& directory = Headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        std::memcpy(&descriptor, m_bytes.data() + Offset(directory.VirtualAddress), sizeof(descriptor));
        return descriptor.FirstThunk;
    }

    DWORD FirstImportNameRva() const
    {
        const IMAGE_DATA_DIRECTORY& directory = Headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        std::memcpy(&descriptor, m_bytes.data() + Offset(directory.VirtualAddress), sizeof(descriptor));
        return descriptor.Name;
    }

private:
    std::string m_bytes;
};

const unsigned char* ProgramBase() { return reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr)); }

DWORD Rva(const volatile void* address)
{
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(address) - reinterpret_cast<ULONG_PTR>(ProgramBase()));
}

// Writes bytes as a file and compares it, through a handle, with an image.
bool Matches(const testsupport::ScratchDir& dir, const std::string& bytes, const unsigned char* base,
             const ImageCopy& atStart, std::string* reason)
{
    const std::wstring path = dir.File(L"candidate.exe");
    EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    const bool matches = FileHoldsLoadedImage(file, base, atStart, reason);
    CloseHandle(file);
    return matches;
}

void FlipByte(std::string& bytes, size_t offset)
{
    ASSERT_NE(offset, 0u);
    ASSERT_LT(offset, bytes.size());
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5A);
}

TEST(FileHoldsLoadedImage, TheProgramsOwnFileIsItsImageAndNoChangedCopyIs)
{
    ASSERT_TRUE(ProgramImageAtStart().taken) << "the TLS callback copied nothing at start";
    const ProgramBytes program(testsupport::ReadFileBytes(GetExePath()));
    ASSERT_GT(program.Bytes().size(), 0u);
    // What the program has written to its data since its start is no
    // difference: its own file still matches.
    g_marker[0] = 'I';
    g_marker[1] = 'N';

    struct Case {
        const char* name;
        std::function<void(ProgramBytes&)> change;
        const char* reason;  // null: the file matches
    };
    const Case cases[] = {
        {"unchanged", [](ProgramBytes&) {}, nullptr},
        // Bytes after the last section are never loaded (a signature goes there).
        {"data appended after the image", [](ProgramBytes& p) { p.Bytes() += std::string(512, 'x'); }, nullptr},
        {"code", [](ProgramBytes& p) { FlipByte(p.Bytes(), p.Offset(p.Section(".text")->VirtualAddress + 0x40)); },
         "section .text differs"},
        {"initialised data", [](ProgramBytes& p) { FlipByte(p.Bytes(), p.Offset(Rva(&g_marker[5]))); },
         "differs from the running image at rva"},
        {"a pointer in the data",
         [](ProgramBytes& p) { FlipByte(p.Bytes(), p.Offset(p.FirstRelocationIn(".data"))); },
         "section .data differs"},
        {"the name of an imported library",
         [](ProgramBytes& p) { FlipByte(p.Bytes(), p.Offset(p.FirstImportNameRva())); },
         "differs from the running image"},
        {"an import address that is not its lookup entry",
         [](ProgramBytes& p) { FlipByte(p.Bytes(), p.Offset(p.FirstImportAddress()) + 1); },
         "not its lookup entry"},
        {"the entry point",
         [](ProgramBytes& p) {
             const size_t field = reinterpret_cast<const char*>(&p.Headers()->OptionalHeader.AddressOfEntryPoint) -
                                  p.Bytes().data();
             FlipByte(p.Bytes(), field);
         },
         "the headers differ"},
        {"the preferred base",
         [](ProgramBytes& p) {
             const size_t field =
                 reinterpret_cast<const char*>(&p.Headers()->OptionalHeader.ImageBase) - p.Bytes().data();
             FlipByte(p.Bytes(), field + 2);
         },
         "differs from the running image"},
        {"cut short", [](ProgramBytes& p) { p.Bytes().resize(p.Bytes().size() / 2); }, "cannot be read"},
        {"headers only", [](ProgramBytes& p) { p.Bytes().resize(0x100); }, "headers cannot be read"},
    };
    testsupport::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramBytes changed = program;
        c.change(changed);
        std::string reason;
        const bool matches = Matches(dir, changed.Bytes(), ProgramBase(), ProgramImageAtStart(), &reason);
        if (!c.reason) {
            EXPECT_TRUE(matches) << reason;
        } else {
            EXPECT_FALSE(matches);
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

// Writes one byte of an open file at an offset.
bool PutByte(HANDLE file, size_t offset, char byte)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    DWORD written = 0;
    return WriteFile(file, &byte, 1, &written, &at) && written == 1;
}

// Each section is compared up to its last byte that comes from the file: a
// copy of the program that differs only there is not the program.
TEST(FileHoldsLoadedImage, EachSectionIsComparedToItsLastByte)
{
    ASSERT_TRUE(ProgramImageAtStart().taken) << "the TLS callback copied nothing at start";
    const ProgramBytes program(testsupport::ReadFileBytes(GetExePath()));
    ASSERT_GT(program.Bytes().size(), 0u);
    testsupport::ScratchDir dir;
    // One copy, changed a byte at a time through its handle.
    const std::wstring path = dir.File(L"sections.exe");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, program.Bytes()));
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    std::string reason;
    EXPECT_TRUE(FileHoldsLoadedImage(file, ProgramBase(), ProgramImageAtStart(), &reason)) << reason;
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(program.Headers());
    int compared = 0;
    for (WORD i = 0; i < program.Headers()->FileHeader.NumberOfSections; ++i) {
        const IMAGE_SECTION_HEADER& section = sections[i];
        const DWORD size = std::min<DWORD>(section.Misc.VirtualSize ? section.Misc.VirtualSize : section.SizeOfRawData,
                                           section.SizeOfRawData);
        if (!size) continue;  // nothing of it comes from the file
        const std::string name(reinterpret_cast<const char*>(section.Name),
                               strnlen(reinterpret_cast<const char*>(section.Name), IMAGE_SIZEOF_SHORT_NAME));
        SCOPED_TRACE(name);
        const size_t last = section.PointerToRawData + size - 1;
        const char original = program.Bytes()[last];
        ASSERT_TRUE(PutByte(file, last, static_cast<char>(original ^ 0x5A)));
        EXPECT_FALSE(FileHoldsLoadedImage(file, ProgramBase(), ProgramImageAtStart(), &reason));
        char where[32];
        snprintf(where, sizeof(where), " at rva 0x%lx", static_cast<unsigned long>(section.VirtualAddress + size - 1));
        EXPECT_EQ(reason, "section " + name + " differs from the running image" + where);
        ASSERT_TRUE(PutByte(file, last, original));
        ++compared;
    }
    EXPECT_TRUE(FileHoldsLoadedImage(file, ProgramBase(), ProgramImageAtStart(), &reason)) << reason;
    CloseHandle(file);
    EXPECT_GE(compared, 3) << "code, data and read-only data at least";
}

TEST(FileHoldsLoadedImage, WithoutACopyFromTheStartNothingMatches)
{
    const ImageCopy none = {};
    testsupport::ScratchDir dir;
    std::string reason;
    EXPECT_FALSE(Matches(dir, testsupport::ReadFileBytes(GetExePath()), ProgramBase(), none, &reason));
    EXPECT_EQ(reason, "no copy of the image's data was taken at its start");
}

// A copy of this program loaded as a module lies away from its preferred
// base (this program is there): the loader moved every pointer, and the
// file's bytes are moved the same way, by the image's own relocation table,
// before they are compared.
TEST(FileHoldsLoadedImage, AMovedImageIsComparedWithItsRelocationsApplied)
{
    testsupport::ScratchDir dir;
    // Marked as a library: Wine moves no program that is loaded as a module.
    ProgramBytes program(testsupport::ReadFileBytes(GetExePath()));
    ASSERT_GT(program.Bytes().size(), 0u);
    const size_t characteristics =
        reinterpret_cast<const char*>(&program.Headers()->FileHeader.Characteristics) - program.Bytes().data();
    program.Bytes()[characteristics + 1] = static_cast<char>(program.Bytes()[characteristics + 1] | (IMAGE_FILE_DLL >> 8));
    const std::wstring copyPath = dir.File(L"moved.dll");
    ASSERT_TRUE(testsupport::WriteFileBytes(copyPath, program.Bytes()));
    // Not started: its entry point is never called and its imports not bound.
    const HMODULE module = LoadLibraryExW(copyPath.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(module, nullptr) << GetLastError();
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    ASSERT_NE(reinterpret_cast<ULONG_PTR>(base), static_cast<ULONG_PTR>(program.Headers()->OptionalHeader.ImageBase));
    ImageCopy atLoad = {};
    ASSERT_TRUE(CopyWritableSections(base, &atLoad));

    std::string reason;
    EXPECT_TRUE(Matches(dir, program.Bytes(), base, atLoad, &reason)) << reason;

    // One pointer of the code (the 32-bit program has them in its code; the
    // 64-bit one in its data) moved by one byte more.
    const DWORD pointer = program.FirstRelocationIn(".text") ? program.FirstRelocationIn(".text")
                                                              : program.FirstRelocationIn(".rdata");
    ASSERT_NE(pointer, 0u);
    program.Bytes()[program.Offset(pointer)] = static_cast<char>(program.Bytes()[program.Offset(pointer)] + 1);
    EXPECT_FALSE(Matches(dir, program.Bytes(), base, atLoad, &reason));
    char where[32];
    snprintf(where, sizeof(where), "at rva 0x%lx", static_cast<unsigned long>(pointer));
    EXPECT_NE(reason.find(where), std::string::npos) << reason;

    FreeImageCopy(&atLoad);
    FreeLibrary(module);
}

}  // namespace
