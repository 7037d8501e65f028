// The engine's calls on files of the save folder, each with the folder or a
// level above it swapped for a link to a foreign folder after the folder was
// judged and held, either before the call or at the moment the system is
// asked for the file: nothing in the foreign folder is created, emptied,
// deleted, moved or changed. Links are planted with the machine's own ln;
// Wine lets a Unix process move a folder that is held open, the swap a
// program could make on Windows before the levels were held. A swap between
// a file's open and its rename or delete by handle is not staged: Wine then
// acts on the Unix path it resolved at the open, where Windows acts on the
// file itself (and the held levels cannot be renamed there).
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "download/no_link_file.h"
#include "foundation/system/held_folder.h"
#include "tests/download/downloader_probe.h"
#include "tests/support/held_save_swap.h"

namespace {

using dlprobe::ProbeDownloader;
using dlprobe::RecordingObserver;
}  // namespace

TEST(SaveFolderSwap, NoCallOfTheEngineReachesAFileOutsideTheSaveFolder) {
    struct Call {
        const char* name;
        void (*run)(ProbeDownloader& downloader, const std::wstring& save);
    } calls[] = {
        {"the rename to the package's name", [](ProbeDownloader& downloader, const std::wstring& save) {
             downloader.RenameToTarget(save + L"package.exe.~P2S", save + L"package.exe");
         }},
        {"the failed check's delete", [](ProbeDownloader& downloader, const std::wstring& save) {
             downloader.m_tempPath = save + L"package.exe.~P2S";
             downloader.DiscardTempFile();
         }},
        {"the delete and create of the temporary file", [](ProbeDownloader& downloader, const std::wstring& save) {
             int error = 0;
             downloader.CreatePresizedFile(save + L"package.exe.~P2S", &error, 4096);
         }},
        {"the temporary file opened for the trailer", [](ProbeDownloader&, const std::wstring& save) {
             const HANDLE file = CreateFileNoLink(save + L"package.exe.~P2S", GENERIC_READ | GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL);
             if (file == INVALID_HANDLE_VALUE) return;
             DWORD written = 0;
             WriteFile(file, "trailer", 7, &written, nullptr);
             CloseHandle(file);
         }},
        {"a new file of the run", [](ProbeDownloader&, const std::wstring& save) {
             const HANDLE file = CreateFileNoLink(save + L"IXO_DOWNTASK_1.xml", GENERIC_WRITE, 0, CREATE_NEW,
                                                  FILE_ATTRIBUTE_NORMAL);
             if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
         }},
    };
    for (bool atCall : {false, true}) for (bool above : {false, true}) {
        for (const Call& call : calls) {
            SCOPED_TRACE(testing::Message() << call.name << (above ? ", a level above swapped" : ", folder swapped")
                                            << (atCall ? " at the system call" : " before the call"));
            testsupport::HeldSaveSwap world({L"package.exe", L"package.exe.~P2S"});
            const std::map<std::wstring, std::string> before = world.Foreign();
            RecordingObserver observer;
            ProbeDownloader downloader{&observer};
            dlprobe::RecordedWaits waits;
            // Either while the folder is held and the call is due (after the
            // judgement the program made when it chose the folder), or at the
            // moment the system is asked for the file.
            world.SwapOnce(above, atCall);
            call.run(downloader, world.save);
            EXPECT_TRUE(world.EndSwap());
            EXPECT_EQ(world.Foreign(), before);
        }
    }
}
