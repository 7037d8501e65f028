// The installer's own calls on files of the save folder (the package's
// delete, the run-config file's write and delete), each with the folder or a
// level above it swapped for a link to a foreign folder after the judgement,
// before the call or at the moment the system is asked for the file: nothing
// in the foreign folder is created, deleted, moved or changed. Links are planted with the
// machine's own ln; Wine lets a Unix process move a folder held open.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/system/held_folder.h"
#include "installer/ixo_mgr.h"
#include "tests/support/folder_swap_world.h"

namespace {

// The save folder is held for the run, and let go before the links go.
struct SwapWorld : testsupport::FolderSwapWorld {
    SwapWorld() : FolderSwapWorld({L"package.exe", L"IXO_DOWNTASK_10.xml"}) { KeepHeldFolder(HeldFolder::Hold(save)); }
    ~SwapWorld() { ForgetHeldFolders(); }
};

SwapWorld* g_world = nullptr;
bool g_aboveLevel = false;
bool g_swapped = false;

void SwapOnce(const std::wstring& = std::wstring(), const std::wstring& = std::wstring(),
              HeldFolderCall = HeldFolderCall::kOpen) {
    if (g_swapped || !g_world) return;
    g_swapped = true;
    EXPECT_TRUE(g_world->SwapForLink(g_aboveLevel));
}

}  // namespace

TEST(SaveFolderSwap, NoCallOfTheInstallerReachesAFileOutsideTheSaveFolder) {
    struct Call {
        const char* name;
        void (*run)(IxoMgr& mgr);
    } calls[] = {
        {"the installed package's delete", [](IxoMgr& mgr) { mgr.DeleteInstalledPackages(); }},
        {"the run-config file's write", [](IxoMgr& mgr) { mgr.WriteRunConfig(); }},
        {"the run-config file's delete", [](IxoMgr& mgr) { mgr.DeleteRunConfig(); }},
    };
    for (bool atCall : {false, true}) for (bool above : {false, true}) {
        for (const Call& call : calls) {
            SCOPED_TRACE(testing::Message() << call.name << (above ? ", a level above swapped" : ", folder swapped")
                                            << (atCall ? " at the system call" : " before the call"));
            SwapWorld world;
            const std::map<std::wstring, std::string> before = world.Foreign();
            IxoMgr mgr{DownloadManagerFactory{}};
            mgr.saveFolder = world.save;
            mgr.runConfigPath = world.save + L"IXO_DOWNTASK_10.xml";
            TaskInfo task;
            task.pid = 10;
            task.type = PT_PRODUCT;
            task.installState = INSTALL_INSTALLED;
            task.filePath = world.save + L"package.exe";
            mgr.tasks = {task};
            g_world = &world;
            g_aboveLevel = above;
            g_swapped = false;
            // Either while the folder is held and the call is due (after the
            // judgement the program made when it chose the folder), or at the
            // moment the system is asked for the file.
            if (atCall) {
                SetHeldFolderCallHook(&SwapOnce);
            } else {
                SwapOnce();
            }
            call.run(mgr);
            SetHeldFolderCallHook(nullptr);
            g_world = nullptr;
            EXPECT_TRUE(g_swapped);
            EXPECT_EQ(world.Foreign(), before);
        }
    }
}
