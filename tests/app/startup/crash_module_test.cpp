/*
 * Tests FindCrashModule, which turns an address into a module path, a section name and an offset
 * within that section. Addresses in this program are compared with a separate walk over its own
 * section headers, and an address from a system module with what the loader reports. The last test
 * feeds it memory that belongs to no loaded image and expects false with the outputs untouched.
 */
#include "app/startup/crash_module.h"

#include <windows.h>
#include <dbghelp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/app/startup/self_child.h"

namespace {

int g_dataMarker = 5;  // an initialised global: in .data

// Kept out of line so that the function has a body of its own in the code section, whose address
// the tests can take.
__attribute__((noinline)) int CodeMarker(int value) { return value * 3 + g_dataMarker; }

// The section of this program that holds the address, read with the
// system's own header walk: (name, start address, size).
struct SectionSpan {
    std::string name;
    const BYTE* start = nullptr;
    DWORD size = 0;
};
// Walks the section headers of the running program and returns the span that holds the address, or
// one with an empty name if none does.
SectionSpan SectionOf(const void* address) {
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    IMAGE_NT_HEADERS* nt = ImageNtHeader(base);
    IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const BYTE* start = base + section->VirtualAddress;
        // The two sizes can differ, since raw data is padded in the file and zero-filled data
        // takes no room there; the larger one covers both.
        const DWORD size = std::max<DWORD>(section->Misc.VirtualSize, section->SizeOfRawData);
        const BYTE* at = static_cast<const BYTE*>(address);
        if (at >= start && at < start + size) {
            // A section name fills up to 8 bytes and has no terminator when it uses all of them,
            // hence the bounded length.
            return {std::string(reinterpret_cast<const char*>(section->Name),
                                strnlen(reinterpret_cast<const char*>(section->Name), 8)),
                    start, size};
        }
    }
    return {};
}

std::string NarrowPath(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST(FindCrashModule, AddressesInTheProgramGiveItsPathSectionAndOffset) {
    // With the marker at 5 this calls CodeMarker(3), which gives 3 * 3 + 5 = 14, and adding 2
    // makes 16.
    ASSERT_EQ(16, CodeMarker(g_dataMarker - 2) + 2);  // keeps both markers in the program
    // The second address lies 3 bytes into the function, so the lookup must also work away from a
    // symbol's start.
    const void* addresses[] = {reinterpret_cast<const void*>(&CodeMarker),
                               reinterpret_cast<const BYTE*>(&CodeMarker) + 3, &g_dataMarker};
    for (const void* address : addresses) {
        const SectionSpan expected = SectionOf(address);
        ASSERT_FALSE(expected.name.empty());
        // Filled with wrong values first, so an output that is never written fails the comparisons
        // below.
        std::wstring path = L"unchanged";
        std::wstring section = L"unchanged";
        uint32_t offset = 0xFFFFFFFF;
        ASSERT_TRUE(FindCrashModule(address, path, offset, section)) << expected.name;
        EXPECT_EQ(startuptest::SelfPath(), path);
        EXPECT_EQ(expected.name, NarrowPath(section));
        // The offset counts from the start of the section, not from the module's base.
        EXPECT_EQ(static_cast<uint32_t>(static_cast<const BYTE*>(address) - expected.start), offset);
    }
    const SectionSpan code = SectionOf(reinterpret_cast<const void*>(&CodeMarker));
    EXPECT_EQ(".text", code.name);
    EXPECT_EQ(".data", SectionOf(&g_dataMarker).name);
}

TEST(FindCrashModule, AnAddressInASystemModuleNamesThatModule) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    ASSERT_NE(nullptr, kernel);
    const void* function = reinterpret_cast<const void*>(GetProcAddress(kernel, "GetTickCount"));
    ASSERT_NE(nullptr, function);
    std::wstring path;
    std::wstring section;
    uint32_t offset = 0;
    // The export may be forwarded into another module: the answer names
    // whichever module holds the code.
    ASSERT_TRUE(FindCrashModule(function, path, offset, section));
    HMODULE holder = nullptr;
    // The loader finds the module from the address itself; the reference count stays as it was, so
    // there is no handle to free.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   static_cast<LPCWSTR>(function), &holder));
    wchar_t expected[MAX_PATH] = {};
    GetModuleFileNameW(holder, expected, MAX_PATH);
    EXPECT_EQ(std::wstring(expected), path);
    EXPECT_FALSE(section.empty());
}

TEST(FindCrashModule, MemoryThatIsNoImageGivesFalse) {
    // Freed, reserved only, a private copy of the program's own headers and
    // code (valid MZ and PE, but no image), the heap, the stack, and null.
    void* freed = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(nullptr, freed);
    ASSERT_TRUE(VirtualFree(freed, 0, MEM_RELEASE));
    void* reserved = VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(nullptr, reserved);
    // Only the first 4096 bytes are filled from the program. The address probed below is at 4096 +
    // 16 = 4112, past the copied bytes but inside the same allocation.
    const size_t copySize = 64 * 1024;
    BYTE* copy = static_cast<BYTE*>(VirtualAlloc(nullptr, copySize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, copy);
    std::memcpy(copy, GetModuleHandleW(nullptr), 4096);
    std::unique_ptr<int> heap(new int(7));
    int stack = 3;

    struct Case {
        const char* what;
        const void* address;
    };
    const Case cases[] = {
        {"freed", freed},
        {"reserved", static_cast<BYTE*>(reserved) + 100},
        {"private copy of the headers", copy + 4096 + 16},
        {"heap", heap.get()},
        {"stack", &stack},
        {"null", nullptr},
    };
    for (const Case& c : cases) {
        // Recognisable values show that a failed lookup leaves all three outputs as the caller set
        // them.
        std::wstring path = L"unchanged";
        std::wstring section = L"unchanged";
        uint32_t offset = 77;
        EXPECT_FALSE(FindCrashModule(c.address, path, offset, section)) << c.what;
        EXPECT_EQ(L"unchanged", path) << c.what;
        EXPECT_EQ(L"unchanged", section) << c.what;
        EXPECT_EQ(77u, offset) << c.what;
    }
    // MEM_RELEASE requires a size of 0 and gives back the whole reservation.
    VirtualFree(copy, 0, MEM_RELEASE);
    VirtualFree(reserved, 0, MEM_RELEASE);
}
