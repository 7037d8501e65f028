// The tray icon and the taskbar button, through the window's shell calls:
// the icon's record as the shell gets it, its balloon on each page, the
// messages of the icon and its menu, and the taskbar's blink on the start
// page. Nothing of either shows without a shell; the calls' arguments do.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/system/text_convert.h"
#include "tests/app/main_window/results_fixture.h"
#include "tests/support/wait_until.h"

namespace mainwindowtest {
namespace {


class TrayTaskbarTest : public EngineWindowTest {
protected:
    void Notify(UINT mouseMessage, WPARAM iconId = 101)
    {
        PostMessageW(Hwnd(), WM_TRAY_NOTIFY, iconId, mouseMessage);
        Pump(100);
    }

    // A privacy-mode run, which goes to the download page at once: its mask
    // once the product's download is added, or null.
    HWND OpenPrivacyDownloadPage()
    {
        WindowOptions options;
        options.product["PrivacyPost"] = "1";
        OpenWithEngine(options);
        if (!PumpUntil([this] { return engine->Adds(kProduct) == 1; })) return nullptr;
        return FindProcessWindow(L"ixo_mask");
    }

    ShellCallRecorder shell;
};

TEST_F(TrayTaskbarTest, MinimisingPutsTheIconWithItsBalloonIntoTheTrayOnce)
{
    OpenWithEngine();
    Click(L"btn_minimal");
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    const std::vector<ShellCall> added = shell.Calls("add");
    ASSERT_EQ(added.size(), 1u);
    const NOTIFYICONDATAW& icon = added[0].icon;
    // The structure's own version-3 size for this build: 952 bytes in the
    // 32-bit program, 968 in its 64-bit twin.
    EXPECT_EQ(icon.cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V3_SIZE));
    EXPECT_EQ(icon.cbSize, sizeof(void*) == 8 ? 968u : 952u);
    EXPECT_EQ(icon.hWnd, Hwnd());
    EXPECT_EQ(icon.uID, 101u);
    EXPECT_EQ(icon.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO));
    EXPECT_EQ(icon.uCallbackMessage, WM_TRAY_NOTIFY);
    EXPECT_NE(icon.hIcon, nullptr);
    EXPECT_EQ(icon.uTimeout, 1000u);
    EXPECT_EQ(icon.dwInfoFlags, static_cast<DWORD>(NIIF_NOSOUND));
    EXPECT_EQ(std::wstring(icon.szInfo), L"Quillory is waiting......");
    EXPECT_EQ(std::wstring(icon.szInfoTitle), L"Quillory");
    EXPECT_EQ(added[0].thread, GetCurrentThreadId());

    // Minimising again while in the tray adds nothing.
    PostMessageW(Hwnd(), WM_MASK_MINIMIZE, 0, 0);
    Pump(100);
    EXPECT_EQ(shell.Calls("add").size(), 1u);
}

TEST_F(TrayTaskbarTest, TheBalloonsTextsAreCutToTheirFields)
{
    WindowOptions options;
    options.product["ProductName"] = std::string(100, 'Q');
    options.texts[L"TrayIconTip1"] = std::wstring(300, L'w') + L"%s";
    OpenWithEngine(options);
    Click(L"btn_minimal");
    const std::vector<ShellCall> added = shell.Calls("add");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(std::wstring(added[0].icon.szInfo), std::wstring(254, L'w'));
    EXPECT_EQ(std::wstring(added[0].icon.szInfoTitle), std::wstring(62, L'Q'));
}

TEST_F(TrayTaskbarTest, AnIconTheShellRefusesLeavesTheWindowOnScreen)
{
    OpenWithEngine();
    shell.refuseIcon = true;
    Click(L"btn_minimal");
    EXPECT_TRUE(IsWindowVisible(Hwnd()));
    // Nothing is in the tray: the way back removes nothing.
    PostMessageW(Hwnd(), WM_COMMAND, IDM_TRAY_OPEN, 0);
    Pump(100);
    EXPECT_TRUE(shell.Calls("delete").empty());
}

TEST_F(TrayTaskbarTest, TheIconsClicksBringTheWindowBack)
{
    OpenWithEngine();
    struct Case {
        const char* what;
        UINT message;
        WPARAM iconId;
        bool restores;
    } const cases[] = {
        {"left button up", WM_LBUTTONUP, 101, true},
        {"left double click", WM_LBUTTONDBLCLK, 101, true},
        {"right double click", WM_RBUTTONDBLCLK, 101, true},
        {"balloon click", NIN_BALLOONUSERCLICK, 101, true},
        {"mouse move", WM_MOUSEMOVE, 101, false},
        {"another icon's click", WM_LBUTTONUP, 102, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (IsWindowVisible(Hwnd())) Click(L"btn_minimal");
        ASSERT_FALSE(IsWindowVisible(Hwnd()));
        shell.Clear();
        Notify(c.message, c.iconId);
        EXPECT_EQ(IsWindowVisible(Hwnd()) != FALSE, c.restores);
        EXPECT_EQ(shell.Calls("delete").size(), c.restores ? 1u : 0u);
    }
    // The menu's command does the same.
    shell.Clear();
    PostMessageW(Hwnd(), WM_COMMAND, IDM_TRAY_OPEN, 0);
    Pump(100);
    EXPECT_TRUE(IsWindowVisible(Hwnd()));
    EXPECT_EQ(shell.Calls("delete").size(), 1u);
}

TEST_F(TrayTaskbarTest, TheEndOfTheRunTakesTheIconAway)
{
    OpenWithEngine();
    Click(L"btn_minimal");
    ASSERT_EQ(shell.Calls("add").size(), 1u);
    PostMessageW(Hwnd(), WM_EXIT_APP, 0, 0);
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }));
    const std::vector<ShellCall> deleted = shell.Calls("delete");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].icon.uID, 101u);
    EXPECT_EQ(deleted[0].icon.hWnd, Hwnd());
}

TEST_F(TrayTaskbarTest, TheRightButtonOpensTheMenuWhoseOneItemOpensTheWindow)
{
    OpenWithEngine();
    Click(L"btn_minimal");
    ASSERT_FALSE(IsWindowVisible(Hwnd()));
    std::wstring itemText;
    UINT itemId = 0;
    int itemCount = -1;
    std::thread user([&] {
        HWND menu = nullptr;
        testsupport::WaitUntil([&] { return (menu = FindProcessWindow(L"#32768")) != nullptr; }, 60000);
        if (!menu) return;
        HMENU items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
        itemCount = GetMenuItemCount(items);
        wchar_t text[64] = {};
        GetMenuStringW(items, 0, text, 64, MF_BYPOSITION);
        itemText = text;
        itemId = GetMenuItemID(items, 0);
        // The user picks it with the keyboard.
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    });
    Notify(WM_RBUTTONUP);
    user.join();
    EXPECT_EQ(itemCount, 1);
    EXPECT_EQ(itemText, lang->GetString(L"TrayMenuOpenTxt"));
    EXPECT_EQ(itemId, static_cast<UINT>(IDM_TRAY_OPEN));
    EXPECT_TRUE(PumpUntil([this] { return IsWindowVisible(Hwnd()) != FALSE; }, 60000));
}

TEST_F(TrayTaskbarTest, TheDownloadPagesBalloonKeepsTheHighestPercentage)
{
    const HWND mask = OpenPrivacyDownloadPage();
    ASSERT_NE(mask, nullptr) << "no download page with its mask";
    DownloadedThenTick(23);  // shown progress 57
    ClickIn(mask, L"btn_minimal");
    Pump(100);
    ASSERT_EQ(shell.Calls("add").size(), 1u);
    EXPECT_EQ(std::wstring(shell.Calls("add")[0].icon.szInfo), L"Quillory is downloading......57%");
    EXPECT_FALSE(IsWindowVisible(mask));

    // The download starts over; the balloon does not go back.
    PostMessageW(Hwnd(), WM_COMMAND, IDM_TRAY_OPEN, 0);
    Pump(100);
    EXPECT_TRUE(IsWindowVisible(mask));
    DownloadedThenTick(5);
    ClickIn(mask, L"btn_minimal");
    Pump(100);
    ASSERT_EQ(shell.Calls("add").size(), 2u);
    EXPECT_EQ(std::wstring(shell.Calls("add")[1].icon.szInfo), L"Quillory is downloading......57%");
}

// While the folder dialog is busy the bar stays below the install's part,
// and so does the balloon: it shows at most 90.
TEST_F(TrayTaskbarTest, TheBalloonIsHeldAt90WhileTheFolderDialogIsBusy)
{
    const HWND mask = OpenPrivacyDownloadPage();
    ASSERT_NE(mask, nullptr) << "no download page with its mask";
    mgr->installTimeEstimate = 1;  // the creep after the download takes its whole step at once
    DownloadedThenTick(100);       // shown progress 99
    struct Case {
        bool dialogBusy;
        const wchar_t* balloon;
    } const cases[] = {
        {true, L"Quillory is downloading......90%"},
        {false, L"Quillory is downloading......99%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogBusy ? "folder dialog busy" : "folder dialog idle");
        shell.Clear();
        mgr->folderDialogOpen = c.dialogBusy;
        ClickIn(mask, L"btn_minimal");
        Pump(100);
        ASSERT_EQ(shell.Calls("add").size(), 1u);
        EXPECT_EQ(std::wstring(shell.Calls("add")[0].icon.szInfo), c.balloon);
        PostMessageW(Hwnd(), WM_COMMAND, IDM_TRAY_OPEN, 0);
        Pump(100);
    }
    mgr->folderDialogOpen = false;
}

TEST_F(TrayTaskbarTest, TheStartPageBlinksTheTaskbarButtonWhileTheWindowHasNoFocus)
{
    OpenWithEngine();
    SetFocus(nullptr);
    shell.Clear();
    std::vector<int> values;
    for (int tick = 1; tick <= 13; ++tick) Tick(L"btn_run", TIMERID_TASKBAR_BLINK);
    for (const ShellCall& call : shell.Calls("taskbar")) {
        EXPECT_EQ(call.state, TBPF_NORMAL);
        EXPECT_EQ(call.thread, GetCurrentThreadId());
        values.push_back(call.value);
    }
    // Nothing for five ticks, then full and empty by turns up to the
    // twelfth, which starts the cycle again.
    EXPECT_EQ(values, (std::vector<int>{100, 0, 100, 0, 100, 0, 100}));

    // With the focus the button is empty at every tick.
    SetFocus(Hwnd());
    shell.Clear();
    for (int tick = 1; tick <= 8; ++tick) Tick(L"btn_run", TIMERID_TASKBAR_BLINK);
    values.clear();
    for (const ShellCall& call : shell.Calls("taskbar")) values.push_back(call.value);
    EXPECT_EQ(values, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace mainwindowtest
