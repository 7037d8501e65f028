// Privacy mode: a whole run that starts downloading without the start page,
// the folding install area, the close confirmation and the member-benefit
// offer during the download (going on leaves the download running, giving up
// cancels it and ends the run once with its close type), the confirmation
// that closes itself at the install phase, and the locked page from then on.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/main_window/byte_size_text.h"
#include "app/main_window/owned_window_order.h"
#include "foundation/system/text_convert.h"
#include "tests/app/main_window/results_fixture.h"
#include "tests/services/support/web_services.h"
#include "tests/support/wait_until.h"
#include "tests/uiframework/support/window_capture.h"
#include "tools/window_kit/dib_canvas.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/label.h"

namespace mainwindowtest {
namespace {

// The screen's pixels of a rectangle in screen coordinates, as 0xAARRGGBB
// with the alpha byte 0xFF: what the display shows there, whichever window
// lies on top.
std::vector<uint32_t> ScreenPixels(const RECT& rc)
{
    windowkit::DibCanvas canvas(rc.right - rc.left, rc.bottom - rc.top, 0xFF000000u);
    const HDC screen = GetDC(nullptr);
    const bool copied = screen && canvas.IsValid() &&
                        BitBlt(canvas.Dc(), 0, 0, canvas.Width(), canvas.Height(), screen, rc.left, rc.top, SRCCOPY);
    if (screen) ReleaseDC(nullptr, screen);
    return copied ? canvas.Pixels(true) : std::vector<uint32_t>();
}

// How many of the opaque pixels that the mask draws for the control the
// screen shows as drawn, and how many there are.
std::pair<int, int> GlyphShownOnScreen(HWND mask, const skinuitest::WindowPixels& drawn, const RECT& rc)
{
    POINT origin = {rc.left, rc.top};
    ClientToScreen(mask, &origin);
    const RECT onScreen = {origin.x, origin.y, origin.x + rc.right - rc.left, origin.y + rc.bottom - rc.top};
    const std::vector<uint32_t> screen = ScreenPixels(onScreen);
    if (screen.size() != static_cast<size_t>((rc.right - rc.left) * (rc.bottom - rc.top))) return {0, -1};
    int glyph = 0;
    int shown = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            const uint32_t pixel = drawn.At(x, y);
            if ((pixel >> 24) != 0xFF) continue;
            ++glyph;
            const uint32_t seen = screen[static_cast<size_t>(y - rc.top) * (rc.right - rc.left) + (x - rc.left)];
            if ((seen & 0xFFFFFFu) == (pixel & 0xFFFFFFu)) ++shown;
        }
    }
    return {shown, glyph};
}


class PrivacyModeTest : public EngineWindowTest {
protected:
    void OpenPrivacy(WindowOptions options = WindowOptions())
    {
        options.product["PrivacyPost"] = "1";
        OpenWithEngine(options);
        // The download starts by itself.
        ASSERT_TRUE(PumpUntil([this] { return engine->Adds(kProduct) == 1; })) << "no download started";
        mask = FindProcessWindow(L"ixo_mask");
        ASSERT_NE(mask, nullptr) << "no mask window";
    }

    // The close request of the folded page: the mask's close button.
    void RequestClose() { ClickIn(mask, L"btn_close"); }

    int Removals()
    {
        int removals = 0;
        for (const std::string& command : engine->Commands()) removals += command.rfind("remove ", 0) == 0;
        return removals;
    }

    // The run was cancelled by the user: once, with close type 13, the
    // engine's cancels of the removed downloads changing nothing.
    void ExpectCancelledOnce()
    {
        ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }));
        EXPECT_TRUE(engine->RemovalsReturned());
        EXPECT_FALSE(IsWindowVisible(Hwnd()));
        EXPECT_FALSE(IsWindowVisible(mask));
        EXPECT_FALSE(Visible(L"lay_failed"));
        EXPECT_EQ(engine->Adds(kProduct), 1) << "a cancelled download was started again";
        ExpectOneReport(CLOSETYPE_PRIVACY_CANCEL);
    }

    HWND mask = nullptr;
};

TEST_F(PrivacyModeTest, ARunDownloadsWithoutTheStartPageAndStartsTheProductForItsPrivacyPrompt)
{
    OpenPrivacy();
    EXPECT_FALSE(Visible(L"lay_before"));
    EXPECT_TRUE(Visible(L"lay_download"));
    EXPECT_FALSE(Visible(L"lay_caption")) << "folded in, the caption is the mask's";
    EXPECT_EQ(Window().CurrentHeight(), 400);

    const std::vector<std::wstring> calls = InstallSucceeds();
    EXPECT_FALSE(IsWindowVisible(mask)) << "the mask stays over the started product";
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls[0].find(L"vqapplaunch://"), std::wstring::npos) << WideToUtf8(calls[0]);
    ExpectOneReport(CLOSETYPE_INSTALLED);
}

TEST_F(PrivacyModeTest, AnotherProgramsCloseRequestAsksAsTheCloseButtonDoes)
{
    OpenPrivacy();
    DownloadedThenTick(30);
    BoxAnswer leave(L"ixo_messagebox", {L"btn_gray"});
    PostMessageW(Hwnd(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return leave.Answered() == 1; }));
    EXPECT_NE(leave.Texts()[0].find(Text(L"lbl_progress_value")), std::wstring::npos) << WideToUtf8(leave.Texts()[0]);
    EXPECT_TRUE(IsWindow(Hwnd()));
    ExpectCancelledOnce();
}

// A box of another thread that opens while the close confirmation waits is
// not the confirmation: the progress check neither rewrites its text nor
// closes it at the install phase, and the run's end closes it.
TEST_F(PrivacyModeTest, TheConfirmationIsTrackedApartFromTheBoxesOfOtherThreads)
{
    OpenPrivacy();
    DownloadedThenTick(20);
    const std::wstring workerText = L"a box of a worker thread";
    std::atomic<int> workerResult{-1};
    std::thread worker;
    HWND workerBox = nullptr;
    std::wstring workerTextLater;
    bool workerBoxOpenAfter = false;
    std::atomic<bool> confirmationClosed{false};
    std::thread watcher([&] {
        HWND confirmation = nullptr;
        testsupport::WaitUntil([&] { return (confirmation = FindProcessWindow(L"ixo_messagebox")) != nullptr; },
                               60000);
        if (!confirmation) return;
        worker = std::thread([&] {
            workerResult = Window().ShowMessageBox(1, std::wstring(), workerText, L"OK", std::wstring(), false, 2);
        });
        testsupport::WaitUntil([&] {
            HWND candidate = nullptr;
            while ((candidate = FindWindowExW(nullptr, candidate, L"ixo_messagebox", nullptr)) != nullptr) {
                if (candidate != confirmation && IsWindowVisible(candidate)) workerBox = candidate;
            }
            return workerBox != nullptr;
        });
        if (!workerBox) {
            ClickIn(confirmation, L"btn_gray");
            return;
        }
        // The download passes the threshold while both are open.
        engine->Report([](IxoMgr& m) { m.OnProgress(kProduct, 50 * 1024 * 1024, 100 * 1024 * 1024, 1000); });
        confirmationClosed = testsupport::WaitUntil([confirmation] { return !IsWindow(confirmation); }, 60000);
        if (!confirmationClosed) ClickIn(confirmation, L"btn_gray");
        Sleep(600);  // a further pass of the progress check
        workerBoxOpenAfter = IsWindow(workerBox) && IsWindowVisible(workerBox);
        workerTextLater = ControlText(workerBox, L"edit_content");
    });
    RequestClose();
    watcher.join();
    ASSERT_NE(workerBox, nullptr) << "the worker's box did not open";
    EXPECT_TRUE(confirmationClosed) << "the confirmation did not close at the install phase";
    EXPECT_TRUE(workerBoxOpenAfter) << "the worker's box was closed in the confirmation's place";
    EXPECT_EQ(workerTextLater, workerText);
    EXPECT_FALSE(Window().IsStopping());

    // The run's end closes the box that is still open.
    PostMessageW(Hwnd(), WM_EXIT_APP, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return workerResult != -1; })) << "the worker's box outlived the run";
    if (worker.joinable()) {
        if (workerResult == -1) ClickIn(workerBox, L"btn_ok");
        worker.join();
    }
    EXPECT_FALSE(IsWindow(workerBox));
}

TEST_F(PrivacyModeTest, TheInstallAreaFoldsOutAndIn)
{
    OpenPrivacy();
    DownloadedThenTick(25);
    SaveMaskedPicture(Hwnd(), mask, "main_privacy_folded.png");
    EXPECT_FALSE(Visible(L"edit_install_path_download"));

    Click(L"btn_downIconPrivacy");
    EXPECT_EQ(Window().CurrentHeight(), 456);
    RECT client = {};
    GetClientRect(Hwnd(), &client);
    EXPECT_EQ(client.bottom, 456);
    for (const wchar_t* name : {L"lay_caption", L"btn_close", L"btn_upIconPrivacy", L"lbl_install_path_download",
                                L"edit_install_path_download", L"btn_change_path_download", L"lbl_space_info"}) {
        EXPECT_TRUE(Visible(name)) << WideToUtf8(name);
    }
    EXPECT_FALSE(Visible(L"btn_downIconPrivacy"));
    EXPECT_EQ(Text(L"edit_install_path_download"),
              mgr->GetDefaultInstallDir() + L"Talvenor\\" + mgr->GetStartupProductName() + L"\\");
    EXPECT_NE(Text(L"lbl_space_info"), L"");
    SavePicture("main_privacy_unfolded.png");

    Click(L"btn_upIconPrivacy");
    EXPECT_EQ(Window().CurrentHeight(), 400);
    EXPECT_FALSE(Visible(L"lay_caption"));
    EXPECT_FALSE(Visible(L"edit_install_path_download"));
    EXPECT_TRUE(IsWindowVisible(mask));
}

// The install needs the package 4 times over, 5 times on the save folder's
// drive (the package waits there too); the line is red when the folder's
// drive has less, grey otherwise.
TEST_F(PrivacyModeTest, TheSpaceLineCountsTheSaveFoldersDriveAndTurnsRedWhenShort)
{
    OpenPrivacy();
    Click(L"btn_downIconPrivacy");
    const std::wstring saveDrive = mgr->GetSaveDir().substr(0, 3);
    ASSERT_EQ(saveDrive.substr(1), L":\\") << WideToUtf8(mgr->GetSaveDir());
    const std::wstring otherDrive = _wcsicmp(saveDrive.c_str(), L"C:\\") == 0 ? L"Z:\\" : L"C:\\";
    ULARGE_INTEGER saveFree = {};
    ASSERT_TRUE(GetDiskFreeSpaceExW(saveDrive.c_str(), &saveFree, nullptr, nullptr));
    const uint64_t small = 1 << 20;
    const DWORD kGrey = 0xFF7A7B7F;
    const DWORD kRed = 0xFFFF0000;
    struct Case {
        const char* what;
        std::wstring folder;
        uint64_t package;
        uint64_t needed;
        DWORD colour;
    } const cases[] = {
        {"the save folder's drive", saveDrive, small, 5 * small, kGrey},
        {"another drive", otherDrive, small, 4 * small, kGrey},
        {"too little room", saveDrive, saveFree.QuadPart / 4, saveFree.QuadPart / 4 * 5, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mgr->packageSize = c.package;
        mgr->UpdateRunConfig([&c](RunConfig& config) { config.InstallPath = c.folder; });
        Window().UpdateSpaceInfo_PrivacyPostpone();
        const std::wstring line = Text(L"lbl_space_info");
        EXPECT_NE(line.find(FormatByteSize(c.needed)), std::wstring::npos)
            << WideToUtf8(line) << " lacks " << WideToUtf8(FormatByteSize(c.needed));
        EXPECT_EQ(static_cast<SkinUI::CLabelUI*>(Find(L"lbl_space_info"))->GetTextColor(), c.colour);
    }
}

TEST_F(PrivacyModeTest, CloseAsksGoingOnKeepsTheDownloadAndLeavingCancelsItOnce)
{
    OpenPrivacy();
    DownloadedThenTick(30);
    const std::wstring percentage = Text(L"lbl_progress_value");
    {
        BoxAnswer goOn(L"ixo_messagebox", {L"btn_ok"},
                       [this](HWND box) { SaveBoxPicture(Hwnd(), box, "main_close_confirmation.png"); });
        RequestClose();
        ASSERT_TRUE(PumpUntil([&] { return goOn.Answered() == 1; }));
        Pump(300);
        ASSERT_EQ(goOn.Texts().size(), 1u);
        EXPECT_NE(goOn.Texts()[0].find(percentage), std::wstring::npos)
            << WideToUtf8(goOn.Texts()[0]) << " lacks " << WideToUtf8(percentage);
    }
    EXPECT_FALSE(Window().IsStopping());
    EXPECT_EQ(Removals(), 0);
    EXPECT_TRUE(IsWindowVisible(Hwnd()));
    // The download goes on and reaches the page.
    DownloadedThenTick(35);
    EXPECT_NE(Text(L"lbl_progress_value"), percentage);

    BoxAnswer leave(L"ixo_messagebox", {L"btn_gray"});
    RequestClose();
    ExpectCancelledOnce();
}

TEST_F(PrivacyModeTest, GoingOnWithTheRedeemOfferKeepsTheDownloadToItsInstallAndGivingUpCancelsIt)
{
    // The substitute offers free member benefits (type 2).
    std::unique_ptr<SubstituteApi> api;
    WindowOptions options;
    options.prepareManager = [this, &api](IxoMgr&) {
        api.reset();
        api = std::make_unique<SubstituteApi>(token);
    };
    OpenPrivacy(options);
    ASSERT_EQ(mgr->redeemClient.GetOfferType(), 2);
    {
        // In privacy mode the agreement counts as given: no privacy box.
        BoxAnswer consent(L"ixo_privacybox", {L"btn_agree_install"});
        BoxAnswer redeem(L"ixo_redeembox", {L"btn_ok"}, [this](HWND box) {
            EXPECT_TRUE(TypeIn(box, L"edit_email", L"user@example.com"));
            SaveBoxPicture(Hwnd(), box, "main_redeem_box.png");
        });
        RequestClose();
        ASSERT_TRUE(PumpUntil([&] { return redeem.Answered() == 1; }));
        Pump(300);
        EXPECT_EQ(consent.Answered(), 0);
    }
    EXPECT_FALSE(Window().IsStopping());
    EXPECT_EQ(Removals(), 0);
    Pump(2000);  // a pass of the install thread
    EXPECT_EQ(engine->Adds(kProduct), 1) << "the running download was started again";
    // The claim reaches the substitute from its own thread.
    const std::string claim = "apply offer=9007199254740993 email=user@example.com";
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        for (const testsupport::JournalEntry& entry : testsupport::ApiJournal(token, "https_primary"))
            if (entry.HasNote(claim)) return true;
        return false;
    }));

    // The download goes on to the install.
    const std::vector<std::wstring> calls = InstallSucceeds();
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls[0].find(L"vqapplaunch://"), std::wstring::npos);
    EXPECT_EQ(engine->Adds(kProduct), 1);
    ExpectOneReport(CLOSETYPE_INSTALLED);

    // Giving the offer up in a new run cancels the download.
    OpenPrivacy(options);
    BoxAnswer giveUp(L"ixo_redeembox", {L"btn_cancel"});
    RequestClose();
    ExpectCancelledOnce();
}

// The value offer (a message box with the offer's title and content): going
// on leaves the running download as it is; nothing is started again.
TEST_F(PrivacyModeTest, GoingOnWithTheValueOfferKeepsTheRunningDownload)
{
    std::unique_ptr<SubstituteApi> api;
    WindowOptions options;
    options.prepareManager = [this, &api](IxoMgr&) {
        api.reset();
        api = std::make_unique<SubstituteApi>(token);
        EXPECT_TRUE(testsupport::ScriptReply(token, "/v1/product/downloader/recovery",
                                             "{\"code\":0,\"msg\":\"ok\",\"data\":{\"id\":7,\"type\":1,\"tips\":"
                                             "{\"title\":\"Nearly there\",\"content\":\"Stay for the last part.\"}}}"));
    };
    OpenPrivacy(options);
    ASSERT_EQ(mgr->redeemClient.GetOfferType(), 1);
    DownloadedThenTick(30);
    {
        BoxAnswer goOn(L"ixo_messagebox", {L"btn_ok"});
        RequestClose();
        ASSERT_TRUE(PumpUntil([&] { return goOn.Answered() == 1; }));
        Pump(300);
        EXPECT_EQ(goOn.Texts(), std::vector<std::wstring>{L"Stay for the last part."});
    }
    Pump(1000);  // room for a start of the install
    EXPECT_FALSE(Window().IsStopping());
    EXPECT_EQ(Removals(), 0);
    EXPECT_EQ(engine->Adds(kProduct), 1);
    const std::string log = LogSince();
    EXPECT_NE(log.find("[INFO] OnClose_PrivacyMode_Download, user chose to continue."), std::string::npos) << log;
    EXPECT_EQ(log.find("[INFO] install base path="), std::string::npos) << "the install was started again";
    EXPECT_EQ(log.find("WM_DOWNLOAD_START refused"), std::string::npos) << "the downloads were started again";
}

TEST_F(PrivacyModeTest, TheConfirmationClosesItselfAtTheInstallPhaseAndTheRunGoesOn)
{
    OpenPrivacy();
    DownloadedThenTick(20);
    std::atomic<bool> closedByItself{false};
    std::thread watcher([&] {
        HWND box = nullptr;
        testsupport::WaitUntil([&] { return (box = FindProcessWindow(L"ixo_messagebox")) != nullptr; }, 60000);
        if (!box) return;
        // The download passes the threshold while the user thinks.
        engine->Report([](IxoMgr& m) { m.OnProgress(kProduct, 50 * 1024 * 1024, 100 * 1024 * 1024, 1000); });
        closedByItself = testsupport::WaitUntil([box] { return !IsWindow(box); }, 60000);
        if (!closedByItself) ClickIn(box, L"btn_gray");
    });
    RequestClose();
    watcher.join();
    EXPECT_TRUE(closedByItself);
    Pump(300);
    EXPECT_FALSE(Window().IsStopping());
    EXPECT_EQ(Removals(), 0);
    EXPECT_NE(LogSince().find("[INFO] OnClose_PrivacyMode_Download, user cancelled exit (no redeem)."),
              std::string::npos);
}

TEST_F(PrivacyModeTest, FromTheInstallPhaseOnThePageCanNeitherBeClosedNorChangeItsFolder)
{
    OpenPrivacy();
    Click(L"btn_downIconPrivacy");
    DownloadedThenTick(30);
    const auto minimalX = [this] { return Find(L"btn_minimal")->GetFixedXY().cx; };
    EXPECT_TRUE(Visible(L"btn_close"));
    EXPECT_EQ(minimalX(), 536);
    EXPECT_TRUE(Find(L"btn_change_path_download")->IsEnabled());

    DownloadedThenTick(50);  // reported progress 80
    EXPECT_TRUE(Window().IsInstallPhase());
    EXPECT_FALSE(Visible(L"btn_close"));
    EXPECT_EQ(minimalX(), 568);
    EXPECT_FALSE(Find(L"btn_change_path_download")->IsEnabled());

    // Neither the mask's close, nor Alt+F4, nor the tray ends the run now.
    ShellCallRecorder shell;
    BoxAnswer none(L"ixo_messagebox", {L"btn_gray"});
    PostMessageW(Hwnd(), WM_MASK_CLOSE, 0, 0);
    PostAltF4(Hwnd());
    Pump(300);
    EXPECT_FALSE(IsWindowVisible(Hwnd())) << "Alt+F4 hides the window to the tray";
    PostMessageW(Hwnd(), WM_COMMAND, IDM_TRAY_EXIT, 0);
    Pump(300);
    EXPECT_TRUE(IsWindowVisible(Hwnd())) << "the tray's exit brings it back";
    EXPECT_EQ(none.Answered(), 0);
    EXPECT_FALSE(Window().IsStopping());
    EXPECT_EQ(Removals(), 0);
}

// The run ends while the install thread's confirmation of the install
// folder shows: the run's end closes it, which confirms nothing, and the
// install thread takes over no folder and builds no install parameters.
TEST_F(PrivacyModeTest, TheRunsEndClosesTheInstallConfirmationWithoutConfirmingIt)
{
    WindowOptions options;
    options.product["InstallationConfirmation"] = "1";
    OpenPrivacy(options);
    DownloadedThenTick(50);  // the install phase: the install thread asks
    HWND dialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (dialog = FindProcessWindow(L"ixo_installconfirm")) != nullptr; }, 30000))
        << "no install confirmation";
    const std::wstring folder = mgr->GetRunConfig().InstallPath;
    PostMessageW(Hwnd(), WM_EXIT_APP, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 30000)) << "the run's end left the confirmation open";
    EXPECT_TRUE(Window().WaitForWorkerThreads(30000));
    const std::string log = LogSince();
    EXPECT_NE(log.find("[INFO] ShowInstallConfirmationDlg: end, confirmed=[0]."), std::string::npos) << log;
    EXPECT_EQ(log.find("ShowInstallConfirmationDlg: confirmed path="), std::string::npos) << log;
    EXPECT_EQ(mgr->GetRunConfig().InstallPath, folder);
    CloseAndForget();
}

// The download page hid its close button at the install phase; the failed
// page that follows is closed as in every mode, each way with its own close
// type.
TEST_F(PrivacyModeTest, TheFailedPageAfterTheInstallPhaseClosesAsInEveryMode)
{
    const struct {
        const char* what;
        std::function<void(HWND)> request;
        int closeType;
    } cases[] = {
        {"close button", [](HWND hwnd) { ClickIn(hwnd, L"btn_close"); }, CLOSETYPE_FAILED_PAGE_CLOSE},
        {"WM_CLOSE", [](HWND hwnd) { PostMessageW(hwnd, WM_CLOSE, 0, 0); }, CLOSETYPE_FAILED_PAGE_CLOSE},
        {"Alt+F4", [](HWND hwnd) { PostAltF4(hwnd); }, CLOSETYPE_SYSTEM_CLOSE_FAILED},
        {"tray exit", [](HWND hwnd) { PostMessageW(hwnd, WM_COMMAND, IDM_TRAY_EXIT, 0); }, CLOSETYPE_TRAY_EXIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenPrivacy();
        DownloadedThenTick(50);  // reported progress 80
        ASSERT_TRUE(Window().IsInstallPhase());
        ASSERT_FALSE(Visible(L"btn_close"));
        // The installer is cancelled twice: the category's one retry is used up.
        engine->CompleteWith(kProduct, "exit=2");
        ASSERT_TRUE(engine->Download(kProduct));
        ASSERT_TRUE(PumpUntil([this] { return Visible(L"lay_failed"); }, 30000));
        EXPECT_TRUE(Visible(L"lay_caption"));
        EXPECT_TRUE(Visible(L"btn_close"));
        EXPECT_TRUE(Find(L"btn_close")->IsEnabled());
        EXPECT_TRUE(Visible(L"btn_minimal"));
        EXPECT_EQ(Find(L"btn_minimal")->GetFixedXY().cx, 536) << "the minimise button beside the close button";
        {
            BoxAnswer none(L"ixo_messagebox", {L"btn_gray"});
            c.request(Hwnd());
            ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }, 30000)) << "the run goes on";
            EXPECT_EQ(none.Answered(), 0);
        }
        ExpectOneReport(c.closeType);
    }
}

TEST_F(PrivacyModeTest, AfterTheTraysExitAFinalFailureEndsTheRunQuietly)
{
    ShellCallRecorder shell;
    OpenPrivacy();
    PostMessageW(Hwnd(), WM_COMMAND, IDM_TRAY_EXIT, 0);
    Pump(300);
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    EXPECT_FALSE(Window().IsStopping()) << "the run goes on without window";

    // The installer is cancelled twice: the category's one retry is used up.
    engine->CompleteWith(kProduct, "exit=2");
    ASSERT_TRUE(engine->Download(kProduct));
    ASSERT_TRUE(PumpUntil([this] { return Window().IsStopping(); }, 30000));
    EXPECT_EQ(engine->Adds(kProduct), 2);
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
    EXPECT_FALSE(Visible(L"lay_failed"));
    EXPECT_TRUE(shell.Calls("add").empty()) << "no tray icon came back";
    ExpectOneReport(CLOSETYPE_TRAY_EXIT);
}

// The folded page's caption buttons are the mask's: the screen shows each
// button's glyph as the mask draws it, and the windows' order puts the mask
// under it, as an owned window lies above its owner on Windows. So it must be
// whether the window shows at once (as the program starts, the page coming
// after) or only once the page is ready, after the window is activated again
// (a click on its lower part, which the mask leaves to it) and after it is
// dragged; a click on minimise then hides the window to the tray.
class FoldedPageTest : public PrivacyModeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FoldedPageTest, ShowsTheMasksButtonsAboveTheWindow)
{
    const bool shownAtOnce = GetParam();
    ShellCallRecorder shell;
    WindowOptions options;
    options.product["PrivacyPost"] = "1";
    options.show = shownAtOnce;
    OpenWithEngine(options);
    ASSERT_TRUE(PumpUntil([this] { return engine->Adds(kProduct) == 1; })) << "no download started";
    EXPECT_TRUE(Visible(L"lay_download"));
    if (!shownAtOnce) Window().ShowWindow(true, true);
    HWND mask = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (mask = FindProcessWindow(L"ixo_mask")) != nullptr && IsWindowVisible(mask); },
                          10000))
        << "the mask did not come with the window";
    UpdateWindow(Hwnd());
    UpdateWindow(mask);

    SkinUI::WindowImplBase* maskWindow = WindowObject(mask);
    ASSERT_NE(maskWindow, nullptr);
    const skinuitest::WindowPixels drawn = skinuitest::CaptureClient(mask, 0, false);
    ASSERT_TRUE(drawn.IsValid());
    // Whether the screen shows the buttons' glyphs, and (where asked) whether
    // the windows' order puts the mask under them as well.
    const auto expectButtonsOnTop = [&](bool hitTest) {
        for (const wchar_t* name : {L"btn_minimal", L"btn_close"}) {
            SCOPED_TRACE(WideToUtf8(name));
            SkinUI::CControlUI* button = maskWindow->GetPaintManager().FindControl(name);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->IsVisible());
            const RECT rc = button->GetPos();
            std::pair<int, int> seen;
            // The display catches up with the windows' drawing in its own time.
            PumpUntil([&] { return (seen = GlyphShownOnScreen(mask, drawn, rc)).first == seen.second; }, 10000);
            EXPECT_GE(seen.second, 8) << "the button draws no glyph";
            EXPECT_EQ(seen.first, seen.second) << "the window lies over the mask's button";
            if (!hitTest) continue;
            POINT centre = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
            ClientToScreen(mask, &centre);
            EXPECT_EQ(WindowFromPoint(centre), mask) << "a click there lands on the window under the mask";
        }
    };
    expectButtonsOnTop(true);
    {
        SCOPED_TRACE("after the window was activated again");
        SetActiveWindow(mask);
        SetActiveWindow(Hwnd());
        ASSERT_EQ(GetActiveWindow(), Hwnd());
        expectButtonsOnTop(true);
    }

    // Dragged by its lower part, the page keeps them on the screen, where
    // the display sends a person's click; the mask follows the window.
    // (Wine's own order of the windows, which only WindowFromPoint reads,
    // then has the window above the mask.)
    RECT before = {};
    GetWindowRect(Hwnd(), &before);
    SetWindowPos(Hwnd(), nullptr, before.left + 40, before.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] {
        RECT now = {};
        GetWindowRect(mask, &now);
        return now.left == before.left + 40 && now.top == before.top + 30;
    })) << "the mask did not follow the window";
    {
        SCOPED_TRACE("after a drag");
        expectButtonsOnTop(false);
    }

    ClickIn(mask, L"btn_minimal");
    EXPECT_TRUE(PumpUntil([this] { return !IsWindowVisible(Hwnd()); }, 10000));
    EXPECT_FALSE(IsWindowVisible(mask));
    EXPECT_EQ(shell.Calls("add").size(), 1u);
    EXPECT_FALSE(Window().IsStopping());
}

// How often the mask was told to hide (WM_SHOWWINDOW with FALSE) while the
// hook below is set on the window's thread.
HWND g_watchedMask = nullptr;
int g_maskHides = 0;

LRESULT CALLBACK CountMaskHides(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->hwnd == g_watchedMask && sent->message == WM_SHOWWINDOW && !sent->wParam)
        ++g_maskHides;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool MaskLiesAboveWindow(HWND mask, HWND window)
{
    for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        if (above == mask) return true;
    }
    return false;
}

// Lets the system answer ScreenFollowsWindowOrder again when it ends.
struct ScreenOrderAnswer {
    explicit ScreenOrderAnswer(bool follows) { SetScreenFollowsWindowOrderForTest(follows ? 1 : 0); }
    ~ScreenOrderAnswer() { SetScreenFollowsWindowOrderForTest(-1); }
};

// Each activation of the window asks for its mask to be put back above it.
// Where the screen shows the windows' order (on Windows) a mask that lies
// above its window in that order, as an owned window always does, is left
// alone: hiding and showing it again would make it flicker. Where the order
// cannot tell what the screen shows (Wine, whose order keeps the mask above
// while the screen may show the window over it), the mask is shown again.
TEST_F(PrivacyModeTest, AnActivationShowsTheMaskAgainOnlyWhereTheOrderCannotTell)
{
    OpenPrivacy();
    ASSERT_TRUE(PumpUntil([this] { return IsWindowVisible(mask) && IsWindowVisible(Hwnd()); }, 10000));
    struct Case {
        const char* name;
        bool screenFollowsOrder;
        int hides;
    };
    const Case cases[] = {
        {"the screen shows the order", true, 0},
        {"the order cannot tell", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenOrderAnswer answer(c.screenFollowsOrder);
        ASSERT_TRUE(MaskLiesAboveWindow(mask, Hwnd()));
        g_watchedMask = mask;
        g_maskHides = 0;
        HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CountMaskHides, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        // What the window's activation posts, handled here and now.
        SendMessageW(Hwnd(), WM_MASK_RAISE, 0, 0);
        UnhookWindowsHookEx(hook);
        g_watchedMask = nullptr;
        EXPECT_EQ(g_maskHides, c.hides);
        EXPECT_TRUE(IsWindowVisible(mask));
        EXPECT_TRUE(MaskLiesAboveWindow(mask, Hwnd()));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShown, FoldedPageTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AtOnce" : "OnceThePageIsReady";
                         });

}  // namespace
}  // namespace mainwindowtest
