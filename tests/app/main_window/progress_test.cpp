// The download page's progress as the user sees it: the engine's reports and
// the one-second tick turned into the bar, the percentage and the remaining
// time in both modes, the installer's own report for the last tenth, the cap
// while a privacy-mode dialog is open, and the taskbar button and tray tip
// that follow the bar.
#include <gtest/gtest.h>

#include "foundation/system/text_convert.h"
#include "tests/app/main_window/results_fixture.h"
#include "uiframework/controls/progress.h"

namespace mainwindowtest {
namespace {


class ProgressTest : public EngineWindowTest {
protected:
    void OpenDownloading(bool privacy)
    {
        WindowOptions options;
        if (privacy) options.product["PrivacyPost"] = "1";
        OpenWithEngine(options);
        if (!privacy) StartDownloads();
        ASSERT_TRUE(PumpUntil([this] { return engine->Adds(kProduct) == 1; }));
        // The page's seconds are the test's: the real timer, started by the
        // download thread through the UI thread, goes.
        ASSERT_TRUE(PumpUntil([this] { return LogSince().find("create install thread") != std::string::npos; }));
        Pump(100);
        Window().GetPaintManager().KillTimer(Find(L"progress_download"), TIMERID_PROGRESS);
    }

    int Bar() { return static_cast<SkinUI::CProgressUI*>(Find(L"progress_download"))->GetValue(); }

    std::wstring TimeText(bool installing, int seconds)
    {
        wchar_t text[128];
        wsprintfW(text, lang->GetString(installing ? L"new_install_time_tip" : L"new_download_time_tip").c_str(), 0,
                  seconds / 60, seconds % 60);
        return text;
    }
};

TEST_F(ProgressTest, TheBarAndItsTextsFollowTheDownloadInBothModes)
{
    // A package of 300 MiB: the remaining time starts from 100 seconds.
    struct Row {
        int percent;
        int bar;
        const wchar_t* percentage;
        bool installing;
        int secondsLeft;
    };
    struct Mode {
        bool privacy;
        std::vector<Row> rows;
    } const modes[] = {
        // 70 points for the download, eased; never below 1.
        {false,
         {{0, 1, L"1.00%", false, 99},
          {50, 59, L"59.91%", false, 41},
          // From 69 on the install phase, and a creep of 30 / 240 a second.
          {100, 90, L"90.76%", true, 10}}},
        // 80 points up to the threshold of 40 %, not eased, from 0.
        {true,
         {{0, 0, L"0.00%", false, 100},
          {20, 52, L"52.78%", false, 48},
          {70, 85, L"85.00%", true, 15}}},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.privacy ? "privacy mode" : "ordinary mode");
        ShellCallRecorder shell;
        OpenDownloading(mode.privacy);
        for (const Row& row : mode.rows) {
            SCOPED_TRACE(testing::Message() << row.percent << " % downloaded");
            DownloadedThenTick(row.percent);
            EXPECT_EQ(Bar(), row.bar);
            EXPECT_EQ(Text(L"lbl_progress_value"), row.percentage);
            EXPECT_EQ(Text(L"lbl_progress_tip"), TimeText(row.installing, row.secondsLeft));
            EXPECT_FALSE(Visible(L"lbl_wait_for_time_tip"));
            EXPECT_EQ(Window().IsInstallPhase(), row.installing);
            const std::vector<ShellCall> taskbar = shell.Calls("taskbar");
            ASSERT_FALSE(taskbar.empty());
            EXPECT_EQ(taskbar.back().state, TBPF_NORMAL);
            EXPECT_EQ(taskbar.back().value, row.bar);
            EXPECT_EQ(taskbar.back().thread, GetCurrentThreadId());
            if (!mode.privacy && row.percent == 50) SavePicture("main_download_page.png");
        }
        CloseAndForget();
    }
}

TEST_F(ProgressTest, TheInstallersReportFillsTheLastTenth)
{
    OpenDownloading(false);
    DownloadedThenTick(100);
    ASSERT_EQ(Bar(), 90);
    // Only values up to 100 are the installer's.
    SendMessageW(Hwnd(), WM_INSTALL_PROGRESS, 50, 0);
    SendMessageW(Hwnd(), WM_INSTALL_PROGRESS, 101, 0);
    Tick(L"progress_download", TIMERID_PROGRESS);
    EXPECT_EQ(Bar(), 95);
    EXPECT_EQ(Text(L"lbl_progress_value"), L"95.00%");
    // From 93 on the percentage creeps towards 99.99 and never shows 100.
    SendMessageW(Hwnd(), WM_INSTALL_PROGRESS, 100, 0);
    for (int i = 0; i < 600; ++i) Tick(L"progress_download", TIMERID_PROGRESS);
    EXPECT_EQ(Bar(), 100);
    EXPECT_EQ(Text(L"lbl_progress_value"), L"99.99%");
}

TEST_F(ProgressTest, APrivacyDialogHoldsTheBarAtEighty)
{
    OpenDownloading(true);
    DownloadedThenTick(70);
    ASSERT_EQ(Bar(), 85);
    // The install confirmation is open: the bar waits at 80 for the answer.
    mgr->folderDialogOpen = true;
    Tick(L"progress_download", TIMERID_PROGRESS);
    EXPECT_EQ(Bar(), 80);
    mgr->folderDialogOpen = false;
    Tick(L"progress_download", TIMERID_PROGRESS);
    EXPECT_EQ(Bar(), 85);
}

TEST_F(ProgressTest, TheTrayTipFollowsTheBarWhileTheWindowIsInTheTray)
{
    ShellCallRecorder shell;
    OpenDownloading(false);
    DownloadedThenTick(50);
    // The mask's minimise button.
    ClickIn(FindProcessWindow(L"ixo_mask"), L"btn_minimal");
    Pump();
    ASSERT_EQ(shell.Calls("add").size(), 1u);
    DownloadedThenTick(100);
    const std::vector<ShellCall> tips = shell.Calls("modify");
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(std::wstring(tips.back().icon.szTip), L"Quillory is downloading......90%");
    EXPECT_EQ(tips.back().icon.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
}

}  // namespace
}  // namespace mainwindowtest
