/*
 * Checks the path helpers: splitting a path into parent, name and extension, testing for and
 * creating folders, and listing their contents. The splitting cases are plain strings, while the
 * others work on real files in a scratch folder made anew for each test.
 */
#include "foundation/system/paths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

TEST(PathsTest, SplitsPaths) {
    struct ParentCase {
        const wchar_t* path;
        const wchar_t* parent;
    };
    // The parent keeps its trailing backslash, and a path that already ends in one is returned
    // unchanged. A bare file name has an empty parent.
    for (const ParentCase& c : std::vector<ParentCase>{{L"C:\\a\\b.txt", L"C:\\a\\"},
                                                       {L"C:\\a\\b\\", L"C:\\a\\b\\"},
                                                       {L"b.txt", L""},
                                                       {L"", L""}}) {
        EXPECT_EQ(c.parent, GetParentDir(c.path)) << c.path;
    }

    struct NameCase {
        const char* path;
        const char* base;
        const char* baseWithExtension;
        const char* extension;
    };
    // Only the last dot of the last path part starts the extension: a.b.log splits into a.b and
    // .log, while the dot in the folder v1.2 does not count. A name such as .config is all
    // extension, so its base is empty.
    for (const NameCase& c : std::vector<NameCase>{{"C:\\x\\a.b.log", "a.b", "a.b.log", ".log"},
                                                   {"setup.exe", "setup", "setup.exe", ".exe"},
                                                   {"C:\\x\\README", "README", "README", ""},
                                                   {"C:\\v1.2\\setup", "setup", "setup", ""},
                                                   {"C:\\x\\.config", "", ".config", ".config"},
                                                   {"C:\\x\\", "", "", ""}}) {
        EXPECT_EQ(c.base, GetFileBaseName(c.path, false)) << c.path;
        EXPECT_EQ(c.baseWithExtension, GetFileBaseName(c.path, true)) << c.path;
        EXPECT_EQ(c.extension, GetFileExtension(c.path)) << c.path;
    }
}

TEST(PathsTest, IsDirectoryOnlyForExistingFolders) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"file.txt"), "x"));
    EXPECT_TRUE(IsDirectory(dir.Path()));
    // The same folder without its trailing backslash.
    EXPECT_TRUE(IsDirectory(dir.Path().substr(0, dir.Path().size() - 1)));
    EXPECT_FALSE(IsDirectory(dir.File(L"file.txt")));
    EXPECT_FALSE(IsDirectory(dir.File(L"missing")));
    EXPECT_FALSE(IsDirectory(L""));
}

TEST(PathsTest, CreatesEveryMissingLevel) {
    ScratchDir dir;
    // The third path repeats the first, so levels that already exist must count as success. The
    // last has a doubled separator, which must not be taken for a level with an empty name.
    for (const std::wstring relative : {L"a\\b\\c", L"a\\b\\d\\", L"a\\b\\c", L"e\\\\f"}) {
        EXPECT_TRUE(CreateDirectories(dir.Path() + relative)) << relative;
        EXPECT_TRUE(IsDirectory(dir.Path() + relative)) << relative;
    }
}

TEST(PathsTest, CreateDirectoriesFailsOnAFileInTheWayAndKeepsIt) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"taken"), "data"));

    EXPECT_FALSE(CreateDirectories(dir.File(L"taken\\sub")));
    // The last level exists here, but as a file, so existing alone is not enough for success.
    EXPECT_FALSE(CreateDirectories(dir.File(L"taken")));
    EXPECT_EQ("data", ReadFileBytes(dir.File(L"taken")));
    EXPECT_FALSE(IsDirectory(dir.File(L"taken\\sub")));
}

TEST(PathsTest, ListsFilesAndFoldersWithSlashNamedFolders) {
    ScratchDir dir;
    const std::wstring& root = dir.Path();
    ASSERT_TRUE(CreateDirectoryW((root + L"sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((root + L"sub\\deeper").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(root + L"f1.txt", "1"));
    ASSERT_TRUE(WriteFileBytes(root + L"sub\\f2.txt", "2"));
    ASSERT_TRUE(WriteFileBytes(root + L"sub\\deeper\\f3.txt", "3"));

    struct Case {
        bool recurse;
        bool includeFolders;
        std::vector<std::wstring> expected;
    };
    // The root is kept as passed in, and below it levels are joined with a forward slash; a
    // folder's own entry ends in one. Without recursion sub/ is listed but not what it holds. Each
    // expected list is in sorted order, to match the sorted result below.
    const Case cases[] = {
        {false, false, {root + L"f1.txt"}},
        {false, true, {root + L"f1.txt", root + L"sub/"}},
        {true, false, {root + L"f1.txt", root + L"sub/deeper/f3.txt", root + L"sub/f2.txt"}},
        {true, true,
         {root + L"f1.txt", root + L"sub/", root + L"sub/deeper/", root + L"sub/deeper/f3.txt", root + L"sub/f2.txt"}},
    };
    for (const Case& c : cases) {
        // An entry put in beforehand shows that ListFiles appends to the list and does not clear
        // it.
        std::vector<std::wstring> listed = {L"kept"};
        ListFiles(root, listed, c.recurse, c.includeFolders);
        // Stops before front() and erase(), which are undefined on an empty vector.
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(L"kept", listed.front());
        listed.erase(listed.begin());
        // The file system promises no order of names, so the lists are compared sorted.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(c.expected, listed) << "recurse " << c.recurse << ", folders " << c.includeFolders;
    }

    std::vector<std::wstring> none;
    // A missing folder adds nothing to the list.
    ListFiles(root + L"missing\\", none, true, true);
    EXPECT_TRUE(none.empty());
}
