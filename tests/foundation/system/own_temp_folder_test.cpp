// The installer's own folder in the temporary folder: taken when its road is
// sound, a new private one where a level was planted or the temporary folder
// is open to others, none where the temporary folder itself is reached
// through a link; held while the program runs. The temporary folder of each
// case is a scratch folder on the prefix's own drive.
#include "foundation/system/own_temp_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/system/folder_access.h"
#include "tests/support/open_access.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

using testsupport::ScopedEnvironment;
using testsupport::ScratchDir;

namespace {

// A temporary folder of the test's own, named by TMP and TEMP, and a folder
// of somebody else's that links may lead to.
struct TempWorld {
    ScratchDir scratch;
    std::wstring temp = scratch.File(L"Temp\\");
    std::wstring elsewhere = scratch.File(L"elsewhere\\");
    ScopedEnvironment tmp{L"TMP", temp.c_str()};
    ScopedEnvironment tempVariable{L"TEMP", temp.c_str()};

    TempWorld() {
        CreateDirectoryW(temp.c_str(), nullptr);
        CreateDirectoryW(elsewhere.c_str(), nullptr);
        ForgetOwnTempFolder();
    }
    ~TempWorld() { ForgetOwnTempFolder(); }
};

bool IsFreshOwnFolder(const TempWorld& world, const std::wstring& folder) {
    const std::wstring prefix = world.temp + L"IXO-";
    return folder.size() == prefix.size() + 9 && folder.compare(0, prefix.size(), prefix) == 0 &&
           folder.back() == L'\\';
}

bool IsEmptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") empty = false;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return empty;
}

std::wstring WithoutSlash(const std::wstring& folder) { return folder.substr(0, folder.size() - 1); }

}  // namespace

TEST(OwnTempFolder, TakesTheBrandFolderOnASoundRoadAndHoldsIt) {
    TempWorld world;
    const std::wstring expected = world.temp + L"Talvenor\\IXO\\";
    EXPECT_EQ(OwnTempFolder(), expected) << OwnTempFolderNote();
    EXPECT_EQ(OwnTempFolderNote(), "");
    std::string reason;
    EXPECT_TRUE(IsFolderPathChangeableOnlyByTrusted(expected, &reason)) << reason;
    // Held: neither level can be moved away and replaced while the program runs.
    EXPECT_FALSE(MoveFileExW(WithoutSlash(expected).c_str(), world.scratch.File(L"moved").c_str(), 0));
    EXPECT_FALSE(MoveFileExW((world.temp + L"Talvenor").c_str(), world.scratch.File(L"moved").c_str(), 0));
    EXPECT_EQ(OwnTempFolder(), expected) << "chosen once";
    ForgetOwnTempFolder();
    EXPECT_TRUE(MoveFileExW(WithoutSlash(expected).c_str(), world.scratch.File(L"moved").c_str(), 0));
}

TEST(OwnTempFolder, APlantedLevelOrAnOpenTemporaryFolderGetsAFolderOfItsOwn) {
    enum class Case { LinkAtMaker, LinkAtProgram, ProgramOpenToEveryone, TemporaryOpenToEveryone };
    for (Case plant : {Case::LinkAtMaker, Case::LinkAtProgram, Case::ProgramOpenToEveryone,
                       Case::TemporaryOpenToEveryone}) {
        SCOPED_TRACE(static_cast<int>(plant));
        TempWorld world;
        switch (plant) {
        case Case::LinkAtMaker:
            ASSERT_TRUE(testsupport::MakeUnixLink(world.elsewhere, world.temp + L"Talvenor"));
            break;
        case Case::LinkAtProgram:
            ASSERT_TRUE(CreateDirectoryW((world.temp + L"Talvenor").c_str(), nullptr));
            ASSERT_TRUE(testsupport::MakeUnixLink(world.elsewhere, world.temp + L"Talvenor\\IXO"));
            break;
        case Case::ProgramOpenToEveryone:
            ASSERT_TRUE(CreatePrivateFolderTree(world.temp + L"Talvenor\\IXO\\"));
            ASSERT_TRUE(testsupport::OpenToEveryone(world.temp + L"Talvenor\\IXO\\"));
            break;
        case Case::TemporaryOpenToEveryone:
            ASSERT_TRUE(testsupport::OpenToEveryone(world.temp));
            break;
        }
        const std::wstring folder = OwnTempFolder();
        EXPECT_TRUE(IsFreshOwnFolder(world, folder)) << std::string(folder.begin(), folder.end());
        EXPECT_FALSE(OwnTempFolderNote().empty());
        std::string reason;
        EXPECT_TRUE(IsChangeableOnlyByTrusted(folder, &reason)) << reason;
        EXPECT_TRUE(IsEmptyFolder(world.elsewhere)) << "nothing made behind the link";
        EXPECT_FALSE(MoveFileExW(WithoutSlash(folder).c_str(), world.scratch.File(L"moved").c_str(), 0));
    }
}

TEST(OwnTempFolder, ATemporaryFolderReachedThroughALinkGivesNone) {
    TempWorld world;
    const std::wstring link = world.scratch.File(L"LinkedTemp");
    ASSERT_TRUE(testsupport::MakeUnixLink(world.elsewhere, link));
    ScopedEnvironment tmp(L"TMP", (link + L"\\").c_str());
    ScopedEnvironment temp(L"TEMP", (link + L"\\").c_str());
    ForgetOwnTempFolder();
    EXPECT_EQ(OwnTempFolder(), L"");
    EXPECT_NE(OwnTempFolderNote().find("temporary folder"), std::string::npos) << OwnTempFolderNote();
    EXPECT_TRUE(IsEmptyFolder(world.elsewhere));
}

// A level above the temporary folder that another account may change (it
// could swap the temporary folder for another): neither the brand folder nor
// a new one is made there, and nothing is written.
TEST(OwnTempFolder, ALevelAboveTheTemporaryFolderThatOthersMayChangeGivesNone) {
    ScratchDir scratch;
    const std::wstring above = scratch.File(L"Above\\");
    const std::wstring temp = above + L"Temp\\";
    ASSERT_TRUE(CreateDirectoryW(above.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
    ASSERT_TRUE(testsupport::OpenToEveryone(above));
    ScopedEnvironment tmp(L"TMP", temp.c_str());
    ScopedEnvironment tempVariable(L"TEMP", temp.c_str());
    ForgetOwnTempFolder();
    EXPECT_EQ(OwnTempFolder(), L"");
    EXPECT_NE(OwnTempFolderNote().find("above the temporary folder"), std::string::npos) << OwnTempFolderNote();
    EXPECT_TRUE(IsEmptyFolder(temp));
    ForgetOwnTempFolder();
}
