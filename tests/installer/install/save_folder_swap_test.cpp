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
#include "tests/support/held_save_swap.h"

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
            testsupport::HeldSaveSwap world({L"package.exe", L"IXO_DOWNTASK_10.xml"});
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
            // Either while the folder is held and the call is due (after the
            // judgement the program made when it chose the folder), or at the
            // moment the system is asked for the file.
            world.SwapOnce(above, atCall);
            call.run(mgr);
            EXPECT_TRUE(world.EndSwap());
            EXPECT_EQ(world.Foreign(), before);
        }
    }
}
