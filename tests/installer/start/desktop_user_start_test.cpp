#include "installer/desktop_user_start.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/system/text_convert.h"
#include "installer/shell_execute.h"
#include "tests/installer/start/support/launch_world.h"
#include "tests/services/support/web_services.h"
#include "tests/support/open_access.h"

using starttest::AdministratorsOnlyFolders;
using starttest::ElevationAs;
using starttest::Recorders;
using starttest::ShellCall;
using starttest::ShellGuard;

namespace {

// Where no desktop shell answers, an elevated run starts a program that
// passed the judgement by CreateProcessW, the judged file itself: the shell
// would look up how to open even a program in the classes view that merges
// the user's own classes, which the user's unelevated programs write. The
// program gets its quoted path and the arguments as they were given; the
// shell is never reached. A run that is not elevated still hands it to its
// own shell.
TEST(StartAsDesktopUser, WithoutADesktopShellAnElevatedRunCreatesTheJudgedProgramItselfAndUsesNoAssociation)
{
    Recorders recorders;
    const std::wstring product = recorders.Install(L"Quillory.exe");
    const std::wstring folder = recorders.Folder();
    AdministratorsOnlyFolders kept({folder});
    struct Case {
        const char* name;
        bool elevated;
        std::wstring params;
    };
    const Case cases[] = {
        {"elevated, arguments with a quoted blank", true, L"-from \"two words\" x"},
        {"elevated, no arguments", true, L""},
        {"not elevated", false, L"-from installer"},
    };
    size_t started = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElevationAs elevation(c.elevated);
        ShellGuard shell(folder);
        shell.WithoutDesktopShell();

        const int result = StartAsDesktopUser(product, c.params, folder, SW_SHOWMINNOACTIVE);

        const std::vector<ShellCall> calls = shell.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[0].desktop);
        EXPECT_FALSE(calls[1].desktop);
        EXPECT_EQ(calls[1].process, c.elevated) << "an elevated run reached the shell's associations";
        EXPECT_EQ(calls[1].file, product);
        EXPECT_EQ(calls[1].directory, folder);
        EXPECT_EQ(calls[1].show, SW_SHOWMINNOACTIVE);
        if (c.elevated) {
            EXPECT_EQ(result, kStartedByInstaller);
            EXPECT_EQ(calls[1].params, L"\"" + product + L"\"" + (c.params.empty() ? L"" : L" " + c.params));
        } else {
            EXPECT_GT(result, 32);
            EXPECT_EQ(calls[1].params, c.params);
        }
        // Each start is waited for, so that the recorded lines keep the
        // cases' order.
        ASSERT_EQ(recorders.WaitForCalls(product, ++started).size(), started);
    }
    // The created program received exactly the command line it was built
    // with, in the folder it was given, as the installer's child.
    const std::vector<std::wstring> lines = recorders.WaitForCalls(product, started);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"\"" + product + L"\" -from \"two words\" x");
    EXPECT_EQ(lines[1], L"\"" + product + L"\"");
    const std::vector<starttest::RecordedStart> starts = Recorders::Starts(product);
    ASSERT_EQ(starts.size(), 3u);
    for (const starttest::RecordedStart& start : starts) {
        EXPECT_EQ(start.parentProcessId, GetCurrentProcessId());
        EXPECT_EQ(start.workingFolder + L"\\", folder);
    }
}

// A refusal names what may change the program: in an elevated run a folder
// of the user's own is changeable by the user's unelevated programs (no other
// account is involved); a folder open to everyone by another account, run
// elevated or not. Nothing starts, through the shell or otherwise.
TEST(StartAsDesktopUser, ARefusalNamesWhoMayChangeTheProgram)
{
    Recorders own;
    const std::wstring ownProduct = own.Install(L"Quillory.exe");
    Recorders open;
    const std::wstring openProduct = open.Install(L"Quillory.exe");
    ASSERT_TRUE(testsupport::OpenToEveryone(open.Folder()));
    struct Case {
        const char* name;
        bool elevated;
        std::wstring product;
        std::wstring folder;
        std::string logged;
    };
    const Case cases[] = {
        {"elevated, the user's own folder", true, ownProduct, own.Folder(),
         "program folder=[" + UnicodeToAnsi(own.Folder()) +
             "] is the current user's own, changeable by the user's unelevated programs"},
        {"elevated, a folder open to everyone", true, openProduct, open.Folder(),
         "may be changed by another account"},
        {"not elevated, a folder open to everyone", false, openProduct, open.Folder(),
         "may be changed by another account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElevationAs elevation(c.elevated);
        ShellGuard shell(c.folder);
        shell.WithoutDesktopShell();
        testsupport::CapturedLog log;

        EXPECT_EQ(StartAsDesktopUser(c.product, L"-x", c.folder), SE_ERR_ACCESSDENIED);

        EXPECT_EQ(shell.Calls().size(), 1u) << "started after a refusal";
        EXPECT_TRUE(log.Contains("[ERROR] StartAsDesktopUser, no desktop shell; not started!")) << log.Text();
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_EQ(log.Contains("another account"), c.folder == open.Folder()) << log.Text();
    }
    EXPECT_TRUE(Recorders::Starts(ownProduct).empty());
    EXPECT_TRUE(Recorders::Starts(openProduct).empty());
}

}  // namespace
