// The fallback folders of earlier runs: beside a folder of the run's own,
// each old plain folder of the pattern is handed over, emptied of its plain
// files and removed; one a run still holds, a link, a folder others may
// change, one holding a link or a second name, and names of other forms stay
// with what lies behind them. The temporary folder of each case is a scratch
// folder on the prefix's own drive.
#include "foundation/system/own_temp_folder_sweep.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/system/folder_access.h"
#include "foundation/system/plain_file.h"
#include "tests/support/own_temp_world.h"

using testsupport::OwnTempWorld;
using testsupport::ReadFileBytes;
using testsupport::TempRoad;
using testsupport::WriteFileBytes;

namespace {

bool IsThere(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// An old folder as an earlier run leaves it: made private, with a log and
// the analytics staging file.
std::wstring PlantOldFolder(const OwnTempWorld& world, const std::wstring& name) {
    const std::wstring folder = world.temp + name + L"\\";
    EXPECT_TRUE(CreatePrivateFolderTree(folder));
    EXPECT_TRUE(WriteFileBytes(folder + L"vqIXO.log", "old log"));
    EXPECT_TRUE(WriteFileBytes(folder + L"ixo_analytics", "{\"event\":\"old\"}\n"));
    return folder;
}

struct Sweep {
    std::vector<std::wstring> handed;
    bool accept = true;
    int removed = 0;

    void Run() {
        removed = SweepOldOwnTempFolders([this](const std::wstring& folder) {
            // Handed over while the staged file is still there to be read.
            EXPECT_EQ(ReadFileBytes(folder + L"ixo_analytics"), "{\"event\":\"old\"}\n");
            handed.push_back(folder);
            return accept;
        });
    }
};

}  // namespace

TEST(OwnTempFolderSweep, NamesOfThePatternOnly) {
    const struct {
        const wchar_t* name;
        bool matches;
    } cases[] = {{L"IXO-0123abcd", true}, {L"IXO-ffffffff", true},  {L"IXO-0123ABCD", false},
                 {L"IXO-0123abc", false}, {L"IXO-0123abcde", false}, {L"IXO-0123abcg", false},
                 {L"ixo-0123abcd", false}, {L"IXO_0123abcd", false}, {L"IXO-", false}};
    for (const auto& c : cases) EXPECT_EQ(IsFallbackOwnTempFolderName(c.name), c.matches) << c.name;
}

// Whichever folder the run has (the brand folder, or a new fallback one of
// its own), the old ones go and the run's own stays.
TEST(OwnTempFolderSweep, OldFoldersAreHandedOverAndRemovedBesideTheRunsOwn) {
    for (TempRoad road : {TempRoad::Sound, TempRoad::LinkAtMaker}) {
        SCOPED_TRACE(testsupport::TempRoadName(road));
        OwnTempWorld world(road);
        ASSERT_TRUE(world.planted);
        const std::wstring first = PlantOldFolder(world, L"IXO-0000a001");
        const std::wstring second = PlantOldFolder(world, L"IXO-0000a002");
        const std::wstring own = world.Own();
        ASSERT_FALSE(own.empty());
        Sweep sweep;
        sweep.Run();
        EXPECT_EQ(sweep.removed, 2);
        EXPECT_EQ(std::set<std::wstring>(sweep.handed.begin(), sweep.handed.end()),
                  (std::set<std::wstring>{first, second}));
        EXPECT_FALSE(IsThere(first));
        EXPECT_FALSE(IsThere(second));
        EXPECT_TRUE(IsThere(own)) << "the run's own folder is never swept";
        std::string what;
        EXPECT_TRUE(world.NothingOutsideChanged(&what)) << what;
    }
}

TEST(OwnTempFolderSweep, WhatCannotBeHandedOverKeepsItsFolder) {
    OwnTempWorld world;
    const std::wstring old = PlantOldFolder(world, L"IXO-0000b001");
    ASSERT_FALSE(world.Own().empty());
    Sweep sweep;
    sweep.accept = false;
    sweep.Run();
    EXPECT_EQ(sweep.removed, 0);
    EXPECT_EQ(sweep.handed.size(), 1u);
    EXPECT_EQ(ReadFileBytes(old + L"vqIXO.log"), "old log");
}

// What another program planted, or a run still uses: nothing is handed over
// from it or deleted behind it.
TEST(OwnTempFolderSweep, FoldersNotPlainlyTheProgramsOwnStayAsTheyAre) {
    OwnTempWorld world;
    ASSERT_FALSE(world.Own().empty());
    // A run still using its folder holds it.
    const std::wstring inUse = PlantOldFolder(world, L"IXO-0000c001");
    ScopedFileHandle held(HoldFolder(inUse));
    ASSERT_TRUE(held.Valid());
    // A link of the name to somebody else's folder.
    ASSERT_TRUE(testsupport::MakeUnixLink(world.elsewhere, world.temp + L"IXO-0000c002"));
    // A folder others may change.
    const std::wstring open = PlantOldFolder(world, L"IXO-0000c003");
    ASSERT_TRUE(testsupport::OpenToEveryone(open));
    // Names of other forms.
    const std::wstring otherNames[] = {PlantOldFolder(world, L"IXO-0000C004"), PlantOldFolder(world, L"IXO-c005"),
                                       PlantOldFolder(world, L"IXO-0000c006x")};
    // A folder holding a link to a file, a second name of it, a link to a
    // folder and a subfolder: its plain files go, those and the folder stay.
    const std::wstring mixed = PlantOldFolder(world, L"IXO-0000c007");
    ASSERT_TRUE(testsupport::MakeUnixLink(world.secret, mixed + L"linked.log"));
    const std::wstring other = world.elsewhere + L"other.txt";
    ASSERT_TRUE(WriteFileBytes(other, "other"));
    ASSERT_TRUE(CreateHardLinkW((mixed + L"second.log").c_str(), other.c_str(), nullptr));
    ASSERT_TRUE(testsupport::MakeUnixLink(world.elsewhere, mixed + L"folder"));
    ASSERT_TRUE(CreateDirectoryW((mixed + L"sub").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(mixed + L"sub\\inner.log", "inner"));
    world.before = world.Elsewhere();

    Sweep sweep;
    sweep.Run();
    EXPECT_EQ(sweep.removed, 0);
    EXPECT_EQ(sweep.handed, std::vector<std::wstring>{mixed});
    EXPECT_EQ(world.Elsewhere(), world.before) << "nothing behind a link or a second name changed";
    EXPECT_EQ(ReadFileBytes(world.secret), "secret");
    EXPECT_EQ(ReadFileBytes(other), "other");
    for (const std::wstring& kept : {inUse, open, otherNames[0], otherNames[1], otherNames[2]}) {
        SCOPED_TRACE(std::string(kept.begin(), kept.end()));
        EXPECT_EQ(ReadFileBytes(kept + L"vqIXO.log"), "old log");
        EXPECT_EQ(ReadFileBytes(kept + L"ixo_analytics"), "{\"event\":\"old\"}\n");
    }
    EXPECT_TRUE(IsThere(world.temp + L"IXO-0000c002"));
    EXPECT_FALSE(IsThere(mixed + L"vqIXO.log"));
    EXPECT_TRUE(IsThere(mixed + L"linked.log"));
    EXPECT_TRUE(IsThere(mixed + L"second.log"));
    EXPECT_EQ(ReadFileBytes(mixed + L"sub\\inner.log"), "inner");
    testsupport::RemoveUnixLink(mixed + L"linked.log");
    testsupport::RemoveUnixLink(mixed + L"folder");
    testsupport::RemoveUnixLink(world.temp + L"IXO-0000c002");
}

TEST(OwnTempFolderSweep, WithoutAFolderOfTheRunsOwnNothingIsSwept) {
    OwnTempWorld world;
    const std::wstring old = PlantOldFolder(world, L"IXO-0000d001");
    testsupport::NoOwnTempFolder none;
    ASSERT_EQ(OwnTempFolder(), L"");
    Sweep sweep;
    sweep.Run();
    EXPECT_EQ(sweep.removed, 0);
    EXPECT_TRUE(sweep.handed.empty());
    EXPECT_EQ(ReadFileBytes(old + L"vqIXO.log"), "old log");
}
