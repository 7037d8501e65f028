/*
 * Checks how a library name becomes a path and how that path is loaded. A bare name is placed in
 * the system folder, while a name containing a slash or backslash passes through unchanged; null
 * and empty names give an empty path and load nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "uiframework/core/base/system_library.h"

using namespace SkinUI;

namespace {

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // On success the returned length excludes the terminator, so it is the exact text length.
    return std::wstring(folder, length);
}

TEST(SystemLibrary, ABareNameIsTakenFromTheSystemFolderOnly) {
    struct Case {
        const wchar_t* name;
        std::wstring expected;
    } cases[] = {
        {L"msimg32.dll", SystemFolder() + L"\\msimg32.dll"},
        {L"C:\\elsewhere\\msimg32.dll", L"C:\\elsewhere\\msimg32.dll"},
        {L"sub/lib.dll", L"sub/lib.dll"},
        {L"", L""},
        {nullptr, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, SystemLibraryPath(c.name)) << (c.name ? std::string(c.name, c.name + wcslen(c.name)) : "null");
    }
}

TEST(SystemLibrary, LoadsTheSystemCopyAndNothingForAMissingName) {
    HMODULE module = LoadSystemLibrary(L"msimg32.dll");
    ASSERT_NE(module, nullptr);
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(module, path, MAX_PATH);
    // Windows paths ignore case, so the folder prefix is compared without it.
    EXPECT_EQ(0, _wcsnicmp(path, SystemFolder().c_str(), SystemFolder().size())) << "loaded from elsewhere";
    ::FreeLibrary(module);
    EXPECT_EQ(nullptr, LoadSystemLibrary(L"no-such-library-here.dll"));
    EXPECT_EQ(nullptr, LoadSystemLibrary(L""));
}

}  // namespace
