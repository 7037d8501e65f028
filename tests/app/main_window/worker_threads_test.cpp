// The window's worker threads: their changes of the window wait for the UI
// thread, boxes they open work while the UI thread waits for them, a refused
// resume goes back to the start page, the install thread does not take
// unfinished installs for success, and the retry budget holds under
// concurrent failures.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "foundation/system/text_convert.h"
#include "tests/app/main_window/main_window_fixture.h"
#include "tests/support/folder_picker_answer.h"

namespace mainwindowtest {
namespace {

using WorkerThreadsTest = MainWindowTest;

int LogCount(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST_F(WorkerThreadsTest, ThePrepareThreadsChangesWaitForTheUiThread)
{
    WindowOptions options;
    options.waitForPrepare = false;
    OpenWindow(options);
    // The list the prepare thread gets (the server names none, so the
    // configuration's) now differs from the one the window started with.
    mgr->productConfig.Languages = L"Deutsch";
    const std::vector<std::wstring> before = ComboItems(C().cmbLanguage);
    ASSERT_EQ(before.size(), 4u);
    Pump();  // WM_PREPARE_START: the prepare thread runs

    // The UI thread is busy: it delivers nothing. The prepare thread's change
    // of the combo arrives as a message and waits there.
    bool queued = false;
    MSG msg;
    for (int i = 0; i < 3000 && !queued; ++i) {
        Sleep(20);
        queued = PeekMessageW(&msg, Hwnd(), WM_RUN_ON_UI, WM_RUN_ON_UI, PM_NOREMOVE) != FALSE;
    }
    ASSERT_TRUE(queued) << "within 60 s the prepare thread handed nothing to the UI thread";
    Sleep(300);
    EXPECT_EQ(ComboItems(C().cmbLanguage), before);
    EXPECT_EQ(lang->GetCurLangName(), L"English");
    EXPECT_EQ(mgr->GetRunConfig().SelectLang, L"English");

    // Once the UI thread delivers, the window ends as the server said.
    EXPECT_TRUE(PumpUntil([this] { return ComboItems(C().cmbLanguage) == std::vector<std::wstring>{L"Deutsch"}; }));
    EXPECT_TRUE(Window().WaitForPrepare(60000));
    EXPECT_EQ(SelectedItem(C().cmbLanguage), L"Deutsch");
    EXPECT_EQ(lang->GetCurLangName(), L"Deutsch");
    EXPECT_EQ(mgr->GetRunConfig().SelectLang, L"Deutsch");
}

TEST_F(WorkerThreadsTest, ABoxOfThePrepareThreadWorksWhileTheUiThreadWaitsForIt)
{
    // In privacy mode the prepare thread checks the install folder itself:
    // the default one, under Program Files, gets its box there, owned by the
    // window, where administrator folders are not allowed.
    WindowOptions options;
    options.product = {{"PrivacyPost", "1"}, {"IsAllowInstallAdminPath", "0"}};
    options.waitForPrepare = false;
    OpenWindow(options);
    int apartment = -2;
    BoxAnswer box(L"ixo_messagebox", {L"btn_ok"}, [&apartment](HWND boxHwnd) { apartment = ApartmentOf(boxHwnd); });
    Pump();  // WM_PREPARE_START
    // The install click's wait: it must keep the window's messages going,
    // or the box could not even be made.
    EXPECT_TRUE(Window().WaitForPrepare(60000)) << "the wait blocked the prepare thread's box";
    ASSERT_EQ(box.Answered(), 1);
    EXPECT_NE(box.Threads()[0], GetCurrentThreadId());
    EXPECT_EQ(box.Texts()[0], lang->GetString(L"tipmsg_adminpath"));
    // Its boxes can browse for folders, which needs a single-threaded apartment.
    EXPECT_EQ(apartment, APTTYPE_STA);
}

// A resumed run whose install folder cannot be written: the download thread
// asks with the folder row's box before it goes on.
class ResumeTest : public MainWindowTest {
protected:
    void OpenResumed()
    {
        ASSERT_TRUE(testsupport::WriteFileBytes(fileAsFolder, "x"));
        WindowOptions options;
        options.prepareManager = [this](IxoMgr& m) {
            m.resume = true;
            m.UpdateRunConfig([this](RunConfig& config) { config.InstallPath = fileAsFolder; });
            m.WriteRunConfig();
            runConfigPath = m.runConfigPath;
        };
        options.waitForPrepare = false;
        OpenWindow(options);
        ASSERT_NE(GetFileAttributesW(runConfigPath.c_str()), INVALID_FILE_ATTRIBUTES);
    }

    testsupport::ScratchDir other;
    const std::wstring fileAsFolder = other.File(L"a file");
    std::wstring runConfigPath;
};

TEST_F(ResumeTest, ARefusedFolderGoesBackToTheStartPage)
{
    OpenResumed();
    {
        BoxAnswer box(L"ixo_messagebox", {BoxAnswer::kAltF4});
        EXPECT_TRUE(PumpUntil([&box] { return box.Answered() == 1; }));
        EXPECT_NE(box.Threads()[0], GetCurrentThreadId()) << "the folder check runs on the download thread";
        EXPECT_EQ(box.Texts()[0], lang->GetString(L"unavailable_dir_tip"));
    }
    EXPECT_TRUE(PumpUntil([this] { return C().layBefore->IsVisible() && !C().layDownload->IsVisible(); }));
    EXPECT_TRUE(PumpUntil([this] { return GetFileAttributesW(runConfigPath.c_str()) == INVALID_FILE_ATTRIBUTES; }))
        << "the run-config file was kept";
    RECT rc = {};
    GetClientRect(Hwnd(), &rc);
    EXPECT_EQ(rc.bottom, 400);
    EXPECT_EQ(LogSince().find("StartDownTask"), std::string::npos);
}

TEST_F(ResumeTest, TheDownloadThreadsBoxBrowsesForAnotherFolder)
{
    // The folder picker of the box runs on the download thread, which needs
    // a single-threaded apartment for it.
    testsupport::ScratchDir chosen(testsupport::PickerDrive());
    const std::wstring chosenFolder = chosen.Path().substr(0, chosen.Path().size() - 1);
    OpenResumed();
    {
        bool picked = false;
        std::string why;
        int apartment = -2;
        BoxAnswer box(L"ixo_messagebox", {L"btn_ok"}, [&](HWND boxHwnd) {
            apartment = ApartmentOf(boxHwnd);
            testsupport::FolderPickerAnswer picker(chosenFolder);
            ClickIn(boxHwnd, L"btn_browse");
            picked = picker.Answered();
            why = picker.Why();
        });
        EXPECT_TRUE(PumpUntil([&box] { return box.Answered() == 1; }));
        EXPECT_TRUE(picked) << why;
        EXPECT_EQ(apartment, APTTYPE_STA);
        EXPECT_NE(box.Threads()[0], GetCurrentThreadId());
    }
    EXPECT_TRUE(PumpUntil([this] { return LogSince().find("[INFO] IxoWnd Download, create install thread.") !=
                                          std::string::npos; }));
    EXPECT_EQ(mgr->GetRunConfig().InstallPath, chosenFolder + L"\\");
    Pump(100);
    EXPECT_EQ(std::wstring(C().editInstallDir->GetText().GetData()),
              chosenFolder + L"\\Talvenor\\" + mgr->GetStartupProductName() + L"\\");
    EXPECT_TRUE(C().layDownload->IsVisible());
}

// The install click, then the download page with its threads.
class DownloadPageTest : public MainWindowTest {
protected:
    void StartInstalling()
    {
        OpenWindow();
        mgr->UpdateRunConfig([this](RunConfig& config) { config.InstallPath = folder.Path(); });
        Window().setEditInstallFolder(folder.Path());
        Click(L"cbx_agree");
        Click(L"btn_install");
        ASSERT_TRUE(PumpUntil([this] { return C().layDownload->IsVisible(); }));
        ASSERT_TRUE(PumpUntil(
            [this] { return LogSince().find("[INFO] IxoWnd Download, create install thread.") != std::string::npos; }));
    }

    testsupport::ScratchDir folder;
};

TEST_F(DownloadPageTest, InstallsNotYetDownloadedAreNoSuccess)
{
    // No download engine: the product's task never downloads, so every pass
    // of the install thread finds it not done.
    StartInstalling();
    ASSERT_FALSE(mgr->tasks.empty());
    Pump(2500);
    EXPECT_EQ(LogSince().find("[INFO] IxoWnd Install success."), std::string::npos);
    EXPECT_TRUE(C().layDownload->IsVisible());
    EXPECT_FALSE(Window().IsStopping());
    // The prepare handle is gone once the download thread went on; a wait for
    // it now has nothing to wait for.
    EXPECT_TRUE(Window().WaitForPrepare(0));
}

TEST_F(DownloadPageTest, ConcurrentFailuresNeverRetryMoreThanEightTimes)
{
    StartInstalling();
    TaskInfo failed = mgr->tasks.front();
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([this, failed]() mutable {
            for (int j = 0; j < 2; ++j) Window().RetryOrGiveUpDownload(failed);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(PumpUntil([this] { return C().layFailed->IsVisible(); })) << "the last failure showed no failed page";

    const std::string log = LogSince();
    std::vector<int> retries;
    const std::regex retry(R"(IxoWnd OnFinished, retry=\[(\d+)\])");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), retry); it != std::sregex_iterator(); ++it) {
        retries.push_back(std::stoi((*it)[1]));
    }
    std::sort(retries.begin(), retries.end());
    EXPECT_EQ(retries, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(LogCount(log, "last retry failed!"), 32 - 8);
    EXPECT_LE(LogCount(log, "IxoWnd Install, retry down task"), 8);
}

}  // namespace
}  // namespace mainwindowtest
