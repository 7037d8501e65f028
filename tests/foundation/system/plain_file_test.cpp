// Files reached by name and judged through the opened handle: a link at the
// name or above it, or a second name of another file, is never written,
// emptied, renamed or deleted through, and what lies behind it stays as it
// was. Links are planted with the machine's own ln, as another program would.
#include "foundation/system/plain_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

bool PlainExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A folder of the program's own and, beside it, one of somebody else's with
// a file the program must never touch.
struct PlainFileWorld {
    ScratchDir scratch;
    std::wstring own = scratch.File(L"own\\");
    std::wstring foreign = scratch.File(L"foreign\\");
    std::wstring secret = foreign + L"secret.txt";

    PlainFileWorld() {
        CreateDirectoryW(own.c_str(), nullptr);
        CreateDirectoryW(foreign.c_str(), nullptr);
        WriteFileBytes(secret, "secret");
    }
};

enum class Plant { FileLink, HardLink, FolderLinkAbove };

// Puts at own\<name> a way to the foreign file; the path that now reaches it.
std::wstring PlantAt(PlainFileWorld& world, Plant plant, const std::wstring& name) {
    switch (plant) {
    case Plant::FileLink:
        EXPECT_TRUE(testsupport::MakeUnixLink(world.secret, world.own + name));
        return world.own + name;
    case Plant::HardLink:
        EXPECT_TRUE(CreateHardLinkW((world.own + name).c_str(), world.secret.c_str(), nullptr));
        return world.own + name;
    case Plant::FolderLinkAbove:
        EXPECT_TRUE(testsupport::MakeUnixLink(world.foreign, world.own + L"sub"));
        return world.own + L"sub\\secret.txt";
    }
    return std::wstring();
}

const Plant kPlants[] = {Plant::FileLink, Plant::HardLink, Plant::FolderLinkAbove};

}  // namespace

TEST(PlainFile, APlainFileInItsFolderIsOpenedCreatedRenamedAndDeleted) {
    PlainFileWorld world;
    const std::wstring log = world.own + L"a.log";
    std::string reason;
    ScopedFileHandle created(OpenPlainFile(log, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, 0, &reason));
    ASSERT_TRUE(created.Valid()) << reason;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(created.Get(), "one\n", 4, &written, nullptr));
    created.Reset();

    ScopedFileHandle again(OpenPlainFile(log, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, 0, &reason));
    ASSERT_TRUE(again.Valid()) << reason;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(WriteFile(again.Get(), "two\n", 4, &written, nullptr));
    again.Reset();
    EXPECT_EQ(ReadFileBytes(log), "one\ntwo\n");

    const std::wstring dated = world.own + L"a_2026-12-14.log";
    ASSERT_TRUE(RenamePlainFile(log, dated, &reason)) << reason;
    EXPECT_FALSE(PlainExists(log));
    EXPECT_EQ(ReadFileBytes(dated), "one\ntwo\n");
    // Never over a name that is taken.
    ASSERT_TRUE(WriteFileBytes(log, "new"));
    EXPECT_FALSE(RenamePlainFile(log, dated, &reason));
    EXPECT_EQ(ReadFileBytes(dated), "one\ntwo\n");

    ASSERT_TRUE(DeletePlainFile(dated, &reason)) << reason;
    EXPECT_FALSE(PlainExists(dated));
    EXPECT_TRUE(DeletePlainFile(dated, &reason)) << "nothing at the name is nothing to delete";

    // A short name of the folder reaches the same file.
    wchar_t shortName[MAX_PATH] = {};
    if (GetShortPathNameW(world.own.c_str(), shortName, MAX_PATH) > 0) {
        ScopedFileHandle viaShort(OpenPlainFile(std::wstring(shortName) + L"a.log", GENERIC_READ, FILE_SHARE_READ,
                                                OPEN_EXISTING, 0, &reason));
        EXPECT_TRUE(viaShort.Valid()) << reason;
    }
}

// Each disposition on a plain file that exists already: what the handle
// gets, the last error it reports, and the bytes after a shorter write.
TEST(PlainFile, EachDispositionKeepsTheSystemsMeaningOnAnExistingFile) {
    struct Case {
        DWORD disposition;
        bool opened;
        DWORD error;
        const char* after;  // the file after "new" is written through the handle
    };
    const Case cases[] = {
        {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, "new"},
        {TRUNCATE_EXISTING, true, ERROR_SUCCESS, "new"},
        {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "newer old content"},
        {OPEN_EXISTING, true, ERROR_SUCCESS, "newer old content"},
        {CREATE_NEW, false, ERROR_FILE_EXISTS, "older old content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposition);
        PlainFileWorld world;
        const std::wstring path = world.own + L"a.log";
        ASSERT_TRUE(WriteFileBytes(path, "older old content"));
        std::string reason;
        ScopedFileHandle file(OpenPlainFile(path, GENERIC_WRITE, FILE_SHARE_READ, c.disposition, 0, &reason));
        const DWORD error = GetLastError();
        ASSERT_EQ(file.Valid(), c.opened) << reason;
        EXPECT_EQ(error, c.error);
        if (file.Valid()) {
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file.Get(), "new", 3, &written, nullptr));
        }
        file.Reset();
        EXPECT_EQ(ReadFileBytes(path), c.after);
    }
}

TEST(PlainFile, ALinkOrASecondNameIsNeverWrittenEmptiedRenamedOrDeletedThrough) {
    for (Plant plant : kPlants) {
        SCOPED_TRACE(static_cast<int>(plant));
        PlainFileWorld world;
        const std::wstring path = PlantAt(world, plant, L"a.log");
        std::string reason;
        for (DWORD disposition : {OPEN_ALWAYS, OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
            ScopedFileHandle file(OpenPlainFile(path, GENERIC_WRITE, FILE_SHARE_READ, disposition, 0, &reason));
            EXPECT_FALSE(file.Valid()) << disposition;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
        }
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(RenamePlainFile(path, world.own + L"moved.log", &reason));
        EXPECT_FALSE(DeletePlainFile(path, &reason));
        EXPECT_EQ(ReadFileBytes(world.secret), "secret");
        EXPECT_FALSE(PlainExists(world.own + L"moved.log"));
    }
}

TEST(PlainFile, ANewFileIsNeverMadeThroughALink) {
    PlainFileWorld world;
    // A link to nowhere at the name: creating would make the file it names.
    const std::wstring missing = world.foreign + L"made.txt";
    ASSERT_TRUE(testsupport::MakeUnixLink(missing, world.own + L"b.log"));
    std::string reason;
    for (DWORD disposition : {CREATE_NEW, OPEN_ALWAYS, CREATE_ALWAYS}) {
        ScopedFileHandle file(
            OpenPlainFile(world.own + L"b.log", GENERIC_WRITE, FILE_SHARE_READ, disposition, 0, &reason));
        EXPECT_FALSE(file.Valid()) << disposition;
        EXPECT_FALSE(PlainExists(missing)) << disposition;
    }
    // A folder link above the name: the new file would land in the other
    // folder; it is made, found elsewhere and taken back.
    ASSERT_TRUE(testsupport::MakeUnixLink(world.foreign, world.own + L"sub"));
    ScopedFileHandle file(
        OpenPlainFile(world.own + L"sub\\c.log", GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, 0, &reason));
    EXPECT_FALSE(file.Valid());
    EXPECT_EQ(reason.rfind("reached through a link", 0), 0u) << reason;
    EXPECT_FALSE(PlainExists(world.foreign + L"c.log"));
}

TEST(PlainFile, AHeldFolderCannotBeRenamedAndALinkedOneIsNotHeld) {
    PlainFileWorld world;
    std::string reason;
    ScopedFileHandle held(HoldFolder(world.own, &reason));
    ASSERT_TRUE(held.Valid()) << reason;
    EXPECT_FALSE(MoveFileExW(world.own.substr(0, world.own.size() - 1).c_str(),
                             world.scratch.File(L"elsewhere").c_str(), 0));
    // Nobody opens it for writing meanwhile (to make an empty folder a
    // mount point); another holder still may.
    for (DWORD access : {static_cast<DWORD>(FILE_ADD_FILE), static_cast<DWORD>(FILE_ADD_SUBDIRECTORY),
                         static_cast<DWORD>(GENERIC_WRITE)}) {
        SCOPED_TRACE(access);
        ScopedFileHandle writer(CreateFileW(world.own.c_str(), access,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        EXPECT_FALSE(writer.Valid());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    ScopedFileHandle second(HoldFolder(world.own, &reason));
    EXPECT_TRUE(second.Valid()) << reason;
    // Files in it are still made, written, renamed and removed.
    ASSERT_TRUE(WriteFileBytes(world.own + L"x.log", "x"));
    ScopedFileHandle made(OpenPlainFile(world.own + L"y.log", GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, 0, &reason));
    EXPECT_TRUE(made.Valid()) << reason;
    made.Reset();
    EXPECT_TRUE(RenamePlainFile(world.own + L"y.log", world.own + L"z.log", &reason)) << reason;
    EXPECT_TRUE(DeletePlainFile(world.own + L"z.log", &reason)) << reason;
    EXPECT_TRUE(DeletePlainFile(world.own + L"x.log", &reason)) << reason;

    ASSERT_TRUE(testsupport::MakeUnixLink(world.foreign, world.own + L"linked"));
    ScopedFileHandle linked(HoldFolder(world.own + L"linked\\", &reason));
    EXPECT_FALSE(linked.Valid());
    EXPECT_FALSE(reason.empty());
    ScopedFileHandle file(HoldFolder(world.secret, &reason));
    EXPECT_FALSE(file.Valid()) << "a file is no folder";
}

TEST(PlainFile, AReplacementTakesOnlyThePlaceOfAPlainFile) {
    PlainFileWorld world;
    const std::wstring fresh = world.own + L"staging.tmp";
    const std::wstring staging = world.own + L"staging";
    std::string reason;
    ASSERT_TRUE(WriteFileBytes(fresh, "first"));
    ASSERT_TRUE(ReplaceWithPlainFile(fresh, staging, &reason)) << "nothing at the name: " << reason;
    ASSERT_TRUE(WriteFileBytes(fresh, "second"));
    ASSERT_TRUE(ReplaceWithPlainFile(fresh, staging, &reason)) << reason;
    EXPECT_EQ(ReadFileBytes(staging), "second");
    EXPECT_FALSE(PlainExists(fresh));

    for (Plant plant : kPlants) {
        SCOPED_TRACE(static_cast<int>(plant));
        PlainFileWorld planted;
        const std::wstring path = PlantAt(planted, plant, L"staging");
        const std::wstring newFile = planted.own + L"staging.tmp";
        ASSERT_TRUE(WriteFileBytes(newFile, "records"));
        EXPECT_FALSE(ReplaceWithPlainFile(newFile, path, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(ReadFileBytes(planted.secret), "secret");
        EXPECT_EQ(ReadFileBytes(newFile), "records") << "the new file stays where it was";
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the link keeps its place";
    }
    // Nor is a link ever moved into the file's place.
    PlainFileWorld linked;
    ASSERT_TRUE(testsupport::MakeUnixLink(linked.secret, linked.own + L"staging.tmp"));
    EXPECT_FALSE(ReplaceWithPlainFile(linked.own + L"staging.tmp", linked.own + L"staging", &reason));
    EXPECT_FALSE(PlainExists(linked.own + L"staging"));
}
