// Who may change a folder: the judgement over owners and access lists (every
// kind of entry, from descriptors written out), and on real folders under
// Wine, which keeps an access list as the file's permission bits: the private
// folders the installer creates, and a folder opened to everyone.
#include "foundation/system/folder_access.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/open_access.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

using testsupport::OpenToEveryone;
using testsupport::ScratchDir;

namespace {

const char kUser[] = "S-1-5-21-1-2-3-1000";

struct SidHolder {
    explicit SidHolder(const char* text) { ConvertStringSidToSidA(text, &sid); }
    ~SidHolder() { LocalFree(sid); }
    PSID sid = nullptr;
};

// Judges a descriptor written as SDDL, for the user kUser, with one of the
// two judgements (the folder used, or a level above it).
bool JudgeWith(bool (*judgement)(PSECURITY_DESCRIPTOR, PSID, std::string*), const std::string& sddl,
               std::string* reason) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                      nullptr))
        << sddl;
    SidHolder user(kUser);
    const bool trusted = judgement(descriptor, user.sid, reason);
    LocalFree(descriptor);
    return trusted;
}

bool Judge(const std::string& sddl, std::string* reason) {
    return JudgeWith(IsDescriptorChangeableOnlyByTrusted, sddl, reason);
}

bool JudgeAncestor(const std::string& sddl, std::string* reason) {
    return JudgeWith(IsAncestorDescriptorKeptByTrusted, sddl, reason);
}

bool FolderExists(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TEST(FolderAccess, OnlyAdministratorsSystemAndTheUserMayOwnOrChangeIt) {
    const std::string user = kUser;
    const std::string privateList = "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FA;;;" + user + ")(A;OICI;0x1200a9;;;BU)";
    struct Case {
        const char* name;
        std::string sddl;
        const char* reason;  // null: trusted
    };
    const Case cases[] = {
        {"the private list, owned by Administrators", "O:BA" + privateList, nullptr},
        {"owned by the user", "O:" + user + privateList, nullptr},
        {"owned by SYSTEM", "O:SY" + privateList, nullptr},
        {"owned by the installer service",
         "O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464" + privateList, nullptr},
        {"owned by another user", "O:S-1-5-21-1-2-3-1001" + privateList, "owner=[S-1-5-21-1-2-3-1001]"},
        {"no owner", privateList, "no owner"},
        {"an empty access list", "O:BAD:", nullptr},
        {"everyone full control", "O:BAD:(A;;FA;;;WD)", "writable by=[S-1-1-0], rights=[0x1f01ff]"},
        {"users may add files", "O:BAD:(A;;0x2;;;BU)", "writable by=[S-1-5-32-545], rights=[0x2]"},
        {"users may add folders", "O:BAD:(A;;0x4;;;BU)", "writable by=[S-1-5-32-545], rights=[0x4]"},
        {"authenticated users may delete children", "O:BAD:(A;;0x40;;;AU)", "writable by=[S-1-5-11], rights=[0x40]"},
        {"users may delete it", "O:BAD:(A;;SD;;;BU)", "writable by=[S-1-5-32-545], rights=[0x10000]"},
        {"users may change the list", "O:BAD:(A;;WD;;;BU)", "writable by=[S-1-5-32-545], rights=[0x40000]"},
        {"users may take ownership", "O:BAD:(A;;WO;;;BU)", "writable by=[S-1-5-32-545], rights=[0x80000]"},
        {"users may write generically", "O:BAD:(A;;GW;;;BU)", "writable by=[S-1-5-32-545], rights=[0x40000000]"},
        {"users get full control of new files only", "O:BAD:(A;OICIIO;GA;;;BU)",
         "writable by=[S-1-5-32-545], rights=[0x10000000]"},
        {"the creator of a new file owns it", "O:BAD:(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;WD)", nullptr},
        {"the creator's group does not count", "O:BAD:(A;OICIIO;GA;;;CG)", "writable by=[S-1-3-1], rights=[0x10000000]"},
        {"reading, running and attributes are no change", "O:BAD:(A;;0x1201b9;;;WD)", nullptr},
        {"a denying entry takes nothing", "O:BAD:(D;;FA;;;WD)(A;;FA;;;BA)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_EQ(Judge(c.sddl, &reason), c.reason == nullptr);
        EXPECT_EQ(reason, c.reason ? c.reason : "");
    }

    // A descriptor without any access list lets everyone do everything.
    SECURITY_DESCRIPTOR open;
    ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    SidHolder administrators("S-1-5-32-544");
    ASSERT_TRUE(SetSecurityDescriptorOwner(&open, administrators.sid, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    SidHolder owner(kUser);
    std::string reason;
    EXPECT_FALSE(IsDescriptorChangeableOnlyByTrusted(&open, owner.sid, &reason));
    EXPECT_EQ(reason, "no access list: everyone may change it");
}

// A level above the folder used (a drive's root, the common documents folder,
// the brand folder): others may add entries beside the road, but none may
// rename, move or delete it or what it holds, re-permit it or take it over.
TEST(FolderAccess, ALevelAboveTheFolderIsKeptWhenNobodyElseCanSwapWhatItHolds) {
    const std::string user = kUser;
    struct Case {
        const char* name;
        std::string sddl;
        const char* reason;  // null: kept
    };
    const Case cases[] = {
        {"a system drive's root: users add folders, new ones are theirs",
         "O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"
         "(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)(A;;0x4;;;AU)",
         nullptr},
        {"the common documents folder: users add files and folders", "O:SYD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"
         "(A;;0x1201bf;;;IU)(A;OICIIO;FA;;;CO)",
         nullptr},
        {"owned by the user", "O:" + user + "D:(A;OICI;FA;;;" + user + ")", nullptr},
        {"owned by another user", "O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;BA)", "owner=[S-1-5-21-1-2-3-1001]"},
        {"no owner", "D:(A;OICI;FA;;;BA)", "no owner"},
        {"everyone full control", "O:BAD:(A;OICI;FA;;;WD)", "changeable by=[S-1-1-0], rights=[0x1f01ff]"},
        {"users may delete what it holds", "O:BAD:(A;;0x40;;;BU)", "changeable by=[S-1-5-32-545], rights=[0x40]"},
        {"users may rename it", "O:BAD:(A;;SD;;;BU)", "changeable by=[S-1-5-32-545], rights=[0x10000]"},
        {"users may re-permit it", "O:BAD:(A;;WD;;;AU)", "changeable by=[S-1-5-11], rights=[0x40000]"},
        {"users may take it over", "O:BAD:(A;;WO;;;BU)", "changeable by=[S-1-5-32-545], rights=[0x80000]"},
        {"users hold everything generically", "O:BAD:(A;;GA;;;BU)", "changeable by=[S-1-5-32-545], rights=[0x10000000]"},
        {"users may write and add", "O:BAD:(A;;0x1201bf;;;BU)", nullptr},
        {"rights for new entries only do not count", "O:BAD:(A;OICIIO;GA;;;BU)", nullptr},
        {"a denying entry takes nothing", "O:BAD:(D;;FA;;;WD)(A;;FA;;;BA)", nullptr},
        {"no access list", "O:BA", "no access list: everyone may change it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_EQ(JudgeAncestor(c.sddl, &reason), c.reason == nullptr);
        EXPECT_EQ(reason, c.reason ? c.reason : "");
    }
}

// The whole road on Wine's file system: real private folders pass; a level
// opened to everyone, a link at any level and a path off a drive do not, and
// the reason names the level.
TEST(FolderAccess, TheRoadFromTheDrivesRootHoldsNoLinkAndNoLevelOthersCanChange) {
    ScratchDir scratch;
    const std::wstring base = scratch.File(L"Brand\\");
    const std::wstring folder = base + L"Download\\";
    ASSERT_TRUE(CreatePrivateFolderTree(folder));
    std::string reason;
    EXPECT_TRUE(IsFolderPathChangeableOnlyByTrusted(folder, &reason)) << reason;

    // A link to that very folder: the road through it could be re-pointed.
    const std::wstring link = scratch.File(L"Linked");
    ASSERT_TRUE(testsupport::MakeUnixLink(base, link));
    EXPECT_FALSE(IsFolderPathChangeableOnlyByTrusted(link + L"\\Download\\", &reason));
    EXPECT_EQ(reason, "link at=[" + std::string(link.begin(), link.end()) + "]");
    EXPECT_FALSE(IsFolderPathChangeableOnlyByTrusted(link + L"\\", &reason));
    EXPECT_EQ(reason, "link at=[" + std::string(link.begin(), link.end()) + "]");

    for (const wchar_t* path : {L"\\\\server\\share\\Download\\", L"Download\\", L""}) {
        EXPECT_FALSE(IsFolderPathChangeableOnlyByTrusted(path, &reason));
        EXPECT_EQ(reason, "not a folder on a drive");
    }
    EXPECT_FALSE(IsFolderPathChangeableOnlyByTrusted(base + L"..\\Brand\\Download\\", &reason));
    EXPECT_EQ(reason, "not a folder on a drive");
    EXPECT_FALSE(IsFolderPathChangeableOnlyByTrusted(base + L"Missing\\", &reason));
    EXPECT_EQ(reason, "no folder at=[" + std::string(base.begin(), base.end()) + "Missing]");

    // The brand folder opened to everyone: its private child could be moved
    // away and replaced.
    ASSERT_TRUE(OpenToEveryone(base));
    EXPECT_FALSE(IsFolderPathChangeableOnlyByTrusted(folder, &reason));
    const std::string brand = std::string(base.begin(), base.end() - 1);
    EXPECT_EQ(reason.rfind("parent=[" + brand + "] changeable by=[S-1-1-0], rights=[", 0), 0u) << reason;
}

// For what an elevated program starts itself the current user is another
// account: the same folder and file that pass with the user trusted fail
// without, and the reason names the user (under Wine every level is the
// user's own).
TEST(FolderAccess, WithoutTheCurrentUserTrustedTheUsersOwnRoadAndFileAreRefused) {
    ScratchDir scratch;
    const std::wstring folder = scratch.File(L"Brand\\Browser\\");
    ASSERT_TRUE(CreatePrivateFolderTree(folder));
    const std::wstring file = folder + L"browser.exe";
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "MZ"));
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE buffer[256];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size));
    CloseHandle(token);
    LPSTR text = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text));
    const std::string user = text;
    LocalFree(text);

    std::string reason;
    EXPECT_TRUE(IsFolderPathChangeableOnlyByTrusted(folder, CurrentUserTrust::Trusted, &reason)) << reason;
    EXPECT_TRUE(IsChangeableOnlyByTrusted(file, CurrentUserTrust::Trusted, &reason)) << reason;
    EXPECT_FALSE(IsFolderPathChangeableOnlyByTrusted(folder, CurrentUserTrust::NotTrusted, &reason));
    EXPECT_NE(reason.find(user), std::string::npos) << reason;
    EXPECT_FALSE(IsChangeableOnlyByTrusted(file, CurrentUserTrust::NotTrusted, &reason));
    EXPECT_NE(reason.find(user), std::string::npos) << reason;
    // The judgements that take no trust keep trusting the user.
    EXPECT_TRUE(IsFolderPathChangeableOnlyByTrusted(folder, &reason)) << reason;
    EXPECT_TRUE(IsChangeableOnlyByTrusted(file, &reason)) << reason;
}

// Wine keeps what an access list says as permission bits and reads them back
// as entries for the owner and for everyone: a new private folder has none
// for everyone that writes, one opened to everyone has.
TEST(FolderAccess, CreatesEveryMissingLevelPrivateAndLeavesExistingOnesAlone) {
    ScratchDir dir;
    const std::wstring open = dir.File(L"open");
    ASSERT_TRUE(CreateDirectoryW(open.c_str(), nullptr));
    ASSERT_TRUE(OpenToEveryone(open));
    std::string reason;
    EXPECT_FALSE(IsChangeableOnlyByTrusted(open, &reason));
    EXPECT_NE(reason.find("writable by=[S-1-1-0]"), std::string::npos) << reason;

    const std::wstring deep = open + L"\\Brand\\Download\\";
    ASSERT_TRUE(CreatePrivateFolderTree(deep));
    EXPECT_TRUE(FolderExists(deep));
    EXPECT_TRUE(IsChangeableOnlyByTrusted(open + L"\\Brand", &reason)) << reason;
    EXPECT_TRUE(IsChangeableOnlyByTrusted(deep, &reason)) << reason;
    EXPECT_FALSE(IsChangeableOnlyByTrusted(open, nullptr)) << "an existing level keeps its list";

    // Files made inside inherit the private list.
    const std::wstring file = deep + L"package.exe";
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "MZ"));
    EXPECT_TRUE(IsChangeableOnlyByTrusted(file, &reason)) << reason;

    // A folder that exists already is only reported.
    EXPECT_TRUE(CreatePrivateFolderTree(open));
    EXPECT_FALSE(IsChangeableOnlyByTrusted(open, nullptr));
    EXPECT_FALSE(IsChangeableOnlyByTrusted(dir.File(L"missing"), &reason));
    EXPECT_EQ(reason.compare(0, 27, "security unreadable, err=[2"), 0) << reason;
}

TEST(FolderAccess, ANewPrivateFolderHasANameNobodyPrepared) {
    ScratchDir dir;
    const std::wstring first = CreateNewPrivateFolder(dir.Path(), L"Brand");
    const std::wstring second = CreateNewPrivateFolder(dir.Path(), L"Brand");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const std::wstring& folder : {first, second}) {
        EXPECT_EQ(folder.compare(0, dir.Path().size() + 6, dir.Path() + L"Brand-"), 0);
        EXPECT_EQ(folder.size(), dir.Path().size() + 6 + 8 + 1);
        EXPECT_EQ(folder.back(), L'\\');
        EXPECT_TRUE(FolderExists(folder));
        EXPECT_TRUE(IsChangeableOnlyByTrusted(folder, nullptr));
    }
    EXPECT_EQ(CreateNewPrivateFolder(dir.File(L"missing\\deeper"), L"Brand"), L"");

    // Names made one after another do not follow from each other or from
    // the clock and the process: their upper halves differ too.
    std::set<std::wstring> upperHalves;
    for (int index = 0; index < 8; ++index) {
        const std::wstring folder = CreateNewPrivateFolder(dir.Path(), L"Run");
        ASSERT_FALSE(folder.empty());
        upperHalves.insert(folder.substr(dir.Path().size() + 4, 4));
    }
    EXPECT_GT(upperHalves.size(), 1u);
}

// The list the program gives its own folders: the user's unelevated programs,
// which run with the user's rights, may read and run there but not add,
// change, rename, delete, re-permit, take over or link anything, not even as
// the owner; only Administrators (through which the elevated program writes)
// and SYSTEM may.
TEST(FolderAccess, ThePrivateListGivesTheUserNoRightToChangeAnything) {
    SidHolder user(kUser);
    const std::wstring text = PrivateDescriptorText(user.sid);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(PrivateDescriptorText(nullptr), L"");
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW((L"O:" + std::wstring(L"BA") + text).c_str(),
                                                                     SDDL_REVISION_1, &descriptor, nullptr));
    // The judgement the program applies, with the user not trusted.
    std::string reason;
    EXPECT_TRUE(IsDescriptorChangeableOnlyByTrusted(descriptor, nullptr, &reason)) << reason;

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited from the parent";
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    // Every right that changes the folder or what it holds, links included
    // (a reparse point is set through write or attribute rights).
    const ACCESS_MASK change = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | FILE_WRITE_ATTRIBUTES |
                               FILE_WRITE_EA | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    SidHolder ownerRights("S-1-3-4");
    bool ownerRightsEntry = false;
    int fullControl = 0;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        ASSERT_TRUE(GetAce(dacl, index, &entry));
        const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        LPSTR sidText = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidA(sid, &sidText));
        SCOPED_TRACE(sidText);
        LocalFree(sidText);
        EXPECT_TRUE(allowed->Header.AceFlags & OBJECT_INHERIT_ACE);
        EXPECT_TRUE(allowed->Header.AceFlags & CONTAINER_INHERIT_ACE);
        if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid)) {
            EXPECT_EQ(allowed->Mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
            ++fullControl;
            continue;
        }
        if (EqualSid(sid, ownerRights.sid)) ownerRightsEntry = true;
        EXPECT_EQ(allowed->Mask & change, 0u) << std::hex << allowed->Mask;
        EXPECT_TRUE(allowed->Mask & FILE_LIST_DIRECTORY);
    }
    EXPECT_EQ(fullControl, 2);
    EXPECT_TRUE(ownerRightsEntry) << "an owner would keep the right to rewrite the list";
    LocalFree(descriptor);
}

// A road judged once, and levels made below it later: only those levels are
// judged again, by the same rules.
TEST(FolderAccess, LevelsBelowAJudgedFolderAreJudgedByTheSameRules) {
    ScratchDir scratch;
    const std::wstring judged = scratch.File(L"Temp\\");
    ASSERT_TRUE(CreatePrivateFolderTree(judged + L"Maker\\Program\\"));
    std::string reason;
    ASSERT_TRUE(IsFolderPathChangeableOnlyByTrusted(judged, &reason)) << reason;
    EXPECT_TRUE(IsFolderPathBelowChangeableOnlyByTrusted(judged, judged + L"Maker\\Program\\", &reason)) << reason;

    ASSERT_TRUE(testsupport::MakeUnixLink(judged + L"Maker", judged + L"Linked"));
    EXPECT_FALSE(IsFolderPathBelowChangeableOnlyByTrusted(judged, judged + L"Linked\\Program\\", &reason));
    EXPECT_EQ(reason.rfind("link at=", 0), 0u) << reason;
    ASSERT_TRUE(OpenToEveryone(judged + L"Maker\\Program\\"));
    EXPECT_FALSE(IsFolderPathBelowChangeableOnlyByTrusted(judged, judged + L"Maker\\Program\\", &reason));
    EXPECT_FALSE(IsFolderPathBelowChangeableOnlyByTrusted(judged, scratch.File(L"Other\\"), &reason));
    EXPECT_EQ(reason, "not below the judged folder");
    testsupport::RemoveUnixLink(judged + L"Linked");
}
