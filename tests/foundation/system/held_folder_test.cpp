// Files reached through a held folder: created, opened, deleted and renamed
// relative to the folder's handle and through their own handles, so that a
// level of the road swapped for a link after the folder was judged leads
// nowhere. Links are planted with the machine's own ln, as another program
// would; Wine lets a Unix process move a folder that is held open, which is
// the swap a program could make on Windows before the levels were held.
#include "foundation/system/held_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/system/plain_file.h"
#include "tests/support/folder_swap_world.h"
#include "tests/support/test_paths.h"
#include "tests/support/unix_links.h"

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// road\save\ is the held folder; foreign\save\ beside it holds files of the
// same names, which nothing may touch.
using HeldWorld = testsupport::FolderSwapWorld;
const std::vector<std::wstring> kHeldNames = {L"package.exe", L"package.exe.~P2S"};

enum class Level { Folder, Above };

HeldWorld* g_world = nullptr;
Level g_level = Level::Folder;
bool g_swapped = false;

// Swaps the chosen level for a link to the foreign folder, once, at the
// moment the system is asked for a file in the held folder.
void SwapLevel(const std::wstring&, const std::wstring&, HeldFolderCall) {
    if (g_swapped || !g_world) return;
    g_swapped = true;
    EXPECT_TRUE(g_world->SwapForLink(g_level == Level::Above));
}

}  // namespace

TEST(HeldFolder, ReachesPlainFilesInTheFolderAndRefusesLinksAtTheirNames) {
    HeldWorld world(kHeldNames);
    std::string reason;
    const std::shared_ptr<HeldFolder> held = HeldFolder::Hold(world.save, &reason);
    ASSERT_TRUE(held) << reason;
    EXPECT_EQ(held->Path(), world.save);

    ScopedFileHandle made(held->Open(L"new.bin", GENERIC_WRITE, 0, CREATE_NEW, &reason));
    ASSERT_TRUE(made.Valid()) << reason;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(made.Get(), "fresh", 5, &written, nullptr));
    made.Reset();
    EXPECT_EQ(ReadFileBytes(world.save + L"new.bin"), "fresh");
    // CREATE_NEW never opens a file that is there; CREATE_ALWAYS empties it.
    EXPECT_FALSE(ScopedFileHandle(held->Open(L"new.bin", GENERIC_WRITE, 0, CREATE_NEW)).Valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    ScopedFileHandle emptied(held->Open(L"new.bin", GENERIC_WRITE, 0, CREATE_ALWAYS, &reason));
    ASSERT_TRUE(emptied.Valid()) << reason;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    emptied.Reset();
    EXPECT_EQ(ReadFileBytes(world.save + L"new.bin"), "");

    ASSERT_TRUE(held->Move(L"package.exe.~P2S", L"package.exe", true, &reason)) << reason;
    EXPECT_FALSE(Exists(world.save + L"package.exe.~P2S"));
    ASSERT_TRUE(held->Move(L"package.exe", L"renamed.exe", false, &reason)) << reason;
    EXPECT_FALSE(held->Move(L"new.bin", L"renamed.exe", false)) << "a taken name is kept without replace";
    ASSERT_TRUE(held->Delete(L"renamed.exe", &reason)) << reason;
    EXPECT_FALSE(Exists(world.save + L"renamed.exe"));
    EXPECT_TRUE(held->Delete(L"missing.bin")) << "nothing at the name is nothing to delete";
    for (const wchar_t* name : {L"", L"..", L"sub\\x.bin", L"C:x.bin"}) {
        EXPECT_FALSE(ScopedFileHandle(held->Open(name, GENERIC_READ, 0, OPEN_EXISTING)).Valid()) << name;
    }

    // A link at a name and a file of two names are never opened, replaced
    // or deleted through.
    ASSERT_TRUE(testsupport::MakeUnixLink(world.foreignSave, world.save + L"link.exe"));
    // Wine shows a link to a file as that file: its final path names it.
    ASSERT_TRUE(testsupport::MakeUnixLink(world.foreignSave + L"package.exe", world.save + L"filelink.exe"));
    ASSERT_TRUE(CreateHardLinkW((world.save + L"hard.exe").c_str(), (world.foreignSave + L"package.exe").c_str(),
                                nullptr));
    for (const wchar_t* name : {L"link.exe", L"filelink.exe", L"hard.exe"}) {
        SCOPED_TRACE(testing::Message() << std::string(name, name + wcslen(name)));
        EXPECT_FALSE(ScopedFileHandle(held->Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS)).Valid());
        EXPECT_FALSE(held->Delete(name));
        EXPECT_FALSE(held->Move(L"new.bin", name, true));
        EXPECT_TRUE(Exists(world.save + name));
    }
    EXPECT_TRUE(testsupport::RemoveUnixLink(world.save + L"link.exe"));
    EXPECT_TRUE(testsupport::RemoveUnixLink(world.save + L"filelink.exe"));
    EXPECT_EQ(ReadFileBytes(world.foreignSave + L"package.exe"), "foreign bytes");
}

TEST(HeldFolder, IsNeverHeldThroughALinkOrAtAName) {
    HeldWorld world(kHeldNames);
    ASSERT_TRUE(testsupport::MakeUnixLink(world.foreignSave, world.road + L"linked"));
    WriteFileBytes(world.road + L"file", "x");
    std::string reason;
    EXPECT_FALSE(HeldFolder::Hold(world.road + L"linked\\", &reason));
    EXPECT_FALSE(HeldFolder::Hold(world.road + L"linked\\inner\\", &reason));
    EXPECT_FALSE(HeldFolder::Hold(world.road + L"file\\", &reason));
    EXPECT_FALSE(HeldFolder::Hold(world.road + L"missing\\", &reason));
    EXPECT_TRUE(testsupport::RemoveUnixLink(world.road + L"linked"));
}

// Every call on a file of the held folder, with the folder or a level above
// it swapped for a link to a foreign folder between the judgement (the
// hold) and the call: nothing there is created, emptied, deleted or moved,
// and the call on a file that no longer lies at its path is refused.
TEST(HeldFolder, ALevelSwappedForALinkAfterTheHoldLeadsNowhere) {
    struct Call {
        const char* name;
        bool (*run)(const HeldFolder& held);
    } calls[] = {
        {"create new", [](const HeldFolder& held) {
             return ScopedFileHandle(held.Open(L"fresh.exe", GENERIC_WRITE, 0, CREATE_NEW)).Valid();
         }},
        {"create always over a file", [](const HeldFolder& held) {
             return ScopedFileHandle(held.Open(L"package.exe.~P2S", GENERIC_WRITE, 0, CREATE_ALWAYS)).Valid();
         }},
        {"open for writing", [](const HeldFolder& held) {
             ScopedFileHandle file(held.Open(L"package.exe", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
             DWORD written = 0;
             return file.Valid() && WriteFile(file.Get(), "x", 1, &written, nullptr);
         }},
        {"delete", [](const HeldFolder& held) { return held.Delete(L"package.exe"); }},
        {"rename over the target", [](const HeldFolder& held) {
             return held.Move(L"package.exe.~P2S", L"package.exe", true);
         }},
    };
    for (Level level : {Level::Folder, Level::Above}) {
        for (const Call& call : calls) {
            SCOPED_TRACE(testing::Message() << call.name << (level == Level::Folder ? ", folder" : ", level above"));
            HeldWorld world(kHeldNames);
            const std::map<std::wstring, std::string> before = world.Foreign();
            std::string reason;
            const std::shared_ptr<HeldFolder> held = HeldFolder::Hold(world.save, &reason);
            ASSERT_TRUE(held) << reason;
            g_world = &world;
            g_level = level;
            g_swapped = false;
            SetHeldFolderCallHook(&SwapLevel);
            const bool done = call.run(*held);
            SetHeldFolderCallHook(nullptr);
            g_world = nullptr;
            EXPECT_TRUE(g_swapped);
            EXPECT_FALSE(done) << "a file that no longer lies at its path is refused";
            EXPECT_EQ(world.Foreign(), before);
            EXPECT_FALSE(Exists(world.foreignSave + L"fresh.exe"));
        }
    }
}
