#include "installer/admin_run_folder.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

namespace {

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A folder name as a run of the program makes it.
std::wstring LeftoverName(unsigned int which)
{
    wchar_t text[40];
    swprintf(text, 40, L"%ls0123abcd%08x", kPackageRunPrefix, which);
    return text;
}

// A folder made with the run folders' own owner and list, as an earlier run
// (or, under Wine, any program of the user) makes it.
bool MakeListedFolder(const std::wstring& folder)
{
    for (const wchar_t* text : {kAdminRunFolderDescriptor, kAdminRunFolderDescriptor + 4}) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr))
            return false;
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
        const bool made = CreateDirectoryW(folder.c_str(), &attributes) != FALSE;
        const DWORD error = GetLastError();
        LocalFree(descriptor);
        if (made) return true;
        if (error != ERROR_INVALID_OWNER) return false;
    }
    return false;
}

// The link itself goes before the scratch folder, whose removal would follow it.
struct LinksGone {
    std::vector<std::wstring> links;
    ~LinksGone()
    {
        for (const std::wstring& link : links) testsupport::RemoveUnixLink(link);
    }
};

// Earlier folders of the kind go when nobody holds them and they carry the
// run folders' owner and list; a folder in use, one with another list, one
// of another shape and a link of the prefix's name stay untouched.
TEST(AdminRunFolder, LeftoversGoOnlyWhenUnusedAndCarryingTheRunFoldersList)
{
    testsupport::ScratchDir scratch;
    const std::wstring parent = scratch.File(L"Temp\\");
    const std::wstring outside = scratch.File(L"outside\\");
    ASSERT_TRUE(CreateDirectoryW(parent.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteFileBytes(outside + L"setup.exe", "kept"));
    const std::wstring leftover = parent + LeftoverName(1) + L"\\";
    const std::wstring inUse = parent + LeftoverName(2) + L"\\";
    const std::wstring unlisted = parent + LeftoverName(3) + L"\\";
    const std::wstring otherShape = parent + kPackageRunPrefix + L"short\\";
    const std::wstring link = parent + LeftoverName(4);
    for (const std::wstring& folder : {leftover, inUse, otherShape}) ASSERT_TRUE(MakeListedFolder(folder));
    ASSERT_TRUE(CreateDirectoryW(unlisted.c_str(), nullptr));
    for (const std::wstring& folder : {leftover, inUse, unlisted, otherShape})
        ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"setup.exe", "copy"));
    ASSERT_TRUE(CreateDirectoryW((leftover + L"work").c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteFileBytes(leftover + L"work\\part.tmp", "part"));
    LinksGone linksGone{{link}};
    ASSERT_TRUE(testsupport::MakeUnixLink(outside, link));
    // A running program holds its own file so.
    const HANDLE running = CreateFileW((inUse + L"setup.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);

    std::string reason;
    {
        AdminRunFolder folder;
        ASSERT_TRUE(folder.Create(parent, kPackageRunPrefix, &reason)) << reason;
        EXPECT_EQ(folder.Path().rfind(parent + kPackageRunPrefix, 0), 0u);
        EXPECT_TRUE(PathExists(folder.Path()));
    }

    EXPECT_FALSE(PathExists(leftover));
    EXPECT_TRUE(PathExists(inUse + L"setup.exe"));
    EXPECT_TRUE(PathExists(unlisted + L"setup.exe"));
    EXPECT_TRUE(PathExists(otherShape + L"setup.exe"));
    EXPECT_EQ(testsupport::ReadFileBytes(outside + L"setup.exe"), "kept");
    CloseHandle(running);
    {
        AdminRunFolder folder;
        ASSERT_TRUE(folder.Create(parent, kPackageRunPrefix, &reason)) << reason;
    }
    EXPECT_FALSE(PathExists(inUse));
    // The run's own folders went with their objects.
    WIN32_FIND_DATAW entry = {};
    const HANDLE find = FindFirstFileW((parent + kPackageRunPrefix + L"*").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> left;
    do left.push_back(entry.cFileName);
    while (FindNextFileW(find, &entry));
    FindClose(find);
    EXPECT_EQ(left.size(), 3u);  // the unlisted folder, the other shape and the link
}

// Folders that carry the list (under Wine any folder the user makes can)
// and hold a second name of a read-only file elsewhere, a link to a file
// elsewhere and a link to a folder elsewhere, each beside a plain file: the
// plain files go, and nothing outside changes, neither its read-only mark,
// its content nor its being there.
TEST(AdminRunFolder, TheSweepFollowsNoLinkAndTouchesNoFileOfMoreNames)
{
    testsupport::ScratchDir scratch;
    const std::wstring parent = scratch.File(L"Temp\\");
    const std::wstring outside = scratch.File(L"outside\\");
    ASSERT_TRUE(CreateDirectoryW(parent.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    const std::wstring readOnly = outside + L"readonly.dll";
    const std::wstring linkedFile = outside + L"linked.dll";
    const std::wstring linkedFolder = outside + L"folder\\";
    ASSERT_TRUE(testsupport::WriteFileBytes(readOnly, "read-only"));
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(testsupport::WriteFileBytes(linkedFile, "linked"));
    ASSERT_TRUE(CreateDirectoryW(linkedFolder.c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteFileBytes(linkedFolder + L"inside.dll", "inside"));

    struct Case {
        const char* name;
        std::wstring folder;
        std::wstring entry;
    };
    const Case cases[] = {
        {"a second name", parent + LeftoverName(1) + L"\\", L"hardlink.dll"},
        {"a file link", parent + LeftoverName(2) + L"\\", L"filelink.dll"},
        {"a folder link", parent + LeftoverName(3) + L"\\", L"folderlink"},
    };
    LinksGone linksGone;
    for (const Case& c : cases) {
        ASSERT_TRUE(MakeListedFolder(c.folder)) << c.name;
        ASSERT_TRUE(testsupport::WriteFileBytes(c.folder + L"plain.tmp", "plain")) << c.name;
    }
    ASSERT_TRUE(CreateHardLinkW((cases[0].folder + cases[0].entry).c_str(), readOnly.c_str(), nullptr))
        << GetLastError();
    linksGone.links = {cases[1].folder + cases[1].entry, cases[2].folder + cases[2].entry};
    ASSERT_TRUE(testsupport::MakeUnixLink(linkedFile, cases[1].folder + cases[1].entry));
    ASSERT_TRUE(testsupport::MakeUnixLink(linkedFolder, cases[2].folder + cases[2].entry));

    std::string reason;
    {
        AdminRunFolder folder;
        ASSERT_TRUE(folder.Create(parent, kPackageRunPrefix, &reason)) << reason;
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PathExists(c.folder + L"plain.tmp")) << "the folder was not swept";
        EXPECT_TRUE(PathExists(c.folder + c.entry));
    }
    const DWORD attributes = GetFileAttributesW(readOnly.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the file of two names was deleted";
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY) << "the read-only mark was cleared through the second name";
    EXPECT_EQ(testsupport::ReadFileBytes(readOnly), "read-only");
    EXPECT_EQ(testsupport::ReadFileBytes(linkedFile), "linked") << "the file link's target changed";
    EXPECT_EQ(testsupport::ReadFileBytes(linkedFolder + L"inside.dll"), "inside") << "the folder link was followed";
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The last write time of a folder, which any entry made or removed in it
// moves.
ULONGLONG LastWrite(const std::wstring& folder)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// A link on the road to the parent: refused before anything is made, so
// that nothing is made (and removed again) in the folder it leads to.
TEST(AdminRunFolder, ALinkOnTheParentsRoadMakesNothingWhereItLeads)
{
    testsupport::ScratchDir scratch;
    const std::wstring target = scratch.File(L"target");
    const std::wstring link = scratch.File(L"Windows");
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    LinksGone linksGone{{link}};
    ASSERT_TRUE(testsupport::MakeUnixLink(target, link));
    // Long ago: whatever is made or removed in it now moves the time.
    const HANDLE folder = CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    const FILETIME old = {0, 0x01d00000};
    ASSERT_TRUE(SetFileTime(folder, nullptr, nullptr, &old));
    CloseHandle(folder);
    const ULONGLONG before = LastWrite(target);

    AdminRunFolder made;
    std::string reason;
    EXPECT_FALSE(made.Create(link + L"\\", kForkCopyPrefix, &reason));
    EXPECT_EQ(reason.rfind("the run folders' parent is open to others: ", 0), 0u) << reason;
    EXPECT_NE(reason.find("link at="), std::string::npos) << reason;
    EXPECT_EQ(made.Path(), L"");
    EXPECT_EQ(LastWrite(target), before) << "something was made or removed where the link leads";
    EXPECT_TRUE(testsupport::FileNamesIn(target + L"\\").empty());
}

// The sweep's test of a folder: the owner and the list the run folders get,
// exactly; anything a program of the user could make differs.
TEST(SameOwnerAndList, HoldsOnlyForTheRunFoldersOwnAndList)
{
    const std::wstring own = kAdminRunFolderDescriptor;
    const std::wstring list = own.substr(4);
    struct Case {
        const char* name;
        std::wstring text;
        bool same;
    };
    const Case cases[] = {
        {"the run folders' own", own, true},
        {"the same written again", L"O:S-1-5-32-544" + list, true},
        {"the user as owner", L"O:S-1-5-21-1-2-3-1001" + list, false},
        {"not protected", L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)",
         false},
        {"Users may write",
         L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1201bf;;;BU)(A;OICI;0x1200a9;;;OW)", false},
        {"one entry more", own + L"(A;OICI;FA;;;S-1-5-21-1-2-3-1001)", false},
        {"an entry less", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", false},
        {"in another order",
         L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)", false},
        {"not inherited by what is made inside",
         L"O:BAD:P(A;;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)", false},
        {"no list at all", L"O:BA", false},
    };
    PSECURITY_DESCRIPTOR reference = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(own.c_str(), SDDL_REVISION_1, &reference,
                                                                     nullptr));
    for (const Case& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.text.c_str(), SDDL_REVISION_1,
                                                                         &descriptor, nullptr))
            << c.name;
        EXPECT_EQ(SameOwnerAndList(descriptor, reference), c.same) << c.name;
        LocalFree(descriptor);
    }
    LocalFree(reference);
}

}  // namespace
