// The shell's door refuses a call that names no full working folder: what it
// starts would otherwise work in the installer's own folder.
#include "installer/shell_execute.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/system/system_programs.h"
#include "tests/installer/start/support/launch_world.h"

using starttest::ShellGuard;

namespace {

TEST(ShellExecuteCall, RefusesAWorkingFolderThatIsNotAFullPath)
{
    // The system folder stands for a full path that exists on the machine, so the second half of
    // the test differs from the refused cases in the folder alone.
    const std::wstring system = SystemFolder();
    // Besides null and the empty text, these are a plain relative name, a path relative to drive
    // C's current folder, a path on whichever drive is current, and a network share.
    const wchar_t* const refused[] = {nullptr, L"", L"Downloads", L"C:Downloads", L"\\Windows", L"\\\\host\\share\\"};
    for (const wchar_t* folder : refused) {
        SCOPED_TRACE(folder ? std::string(folder, folder + wcslen(folder)) : std::string("null"));
        // A new guard for each folder starts with no recorded calls, so the emptiness check below
        // speaks for this folder alone and shows the refusal came before the guard was reached.
        ShellGuard shell(L"Z:\\nothing-runs\\");
        EXPECT_EQ(ShellExecuteCall(L"Open", L"https://pages.test/", nullptr, folder, SW_SHOWNORMAL),
                  SE_ERR_ACCESSDENIED);
        EXPECT_EQ(DesktopShellExecuteCall(L"C:\\Programs\\Quillory.exe", L"-x", folder, SW_SHOWNORMAL),
                  DesktopShellStart::Failed);
        EXPECT_TRUE(shell.Calls().empty());
    }
    ShellGuard shell(L"Z:\\nothing-runs\\");
    // 42 is the guard's default answer for a file outside its allowed folder. It lies above 32, so
    // the desktop call below reads as Started, though nothing opens.
    EXPECT_EQ(ShellExecuteCall(L"Open", L"https://pages.test/", nullptr, system.c_str(), SW_SHOWNORMAL), 42);
    EXPECT_EQ(DesktopShellExecuteCall(L"C:\\Programs\\Quillory.exe", L"-x", system.c_str(), SW_SHOWNORMAL),
              DesktopShellStart::Started);
    ASSERT_EQ(shell.Calls().size(), 2u);
    EXPECT_EQ(shell.Calls()[0].directory, system);
    EXPECT_EQ(shell.Calls()[1].directory, system);
}

}  // namespace
