// How a run ends: the success with the product start, the close requests of
// every page, the member-benefit offer, and the closing sequence that
// WM_EXIT_APP runs once.
#include <process.h>

#include "app/dialogs/redeem_box_wnd.h"
#include "app/main_window/ixo_wnd.h"
#include "app/main_window/window_text.h"
#include "foundation/system/shortcut.h"
#include "foundation/system/text_convert.h"
#include "installer/installed_products.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "services/track/track_report.h"
#include "uiframework/controls/button.h"

namespace {

const DWORD kAnalyticsFlushMs = 10000;
const int kRedeemAlreadyClaimed = 366001;

// Handed from ShowRedeem to RedeemApplyThread, which owns and frees it once started. The address
// is a copy, while the window and the manager are plain pointers that must outlive the thread.
struct RedeemRequest {
    IxoWnd* window;
    IxoMgr* mgr;
    std::string email;
};

}  // namespace

bool IxoWnd::IsEnding() const
{
    // A close request that arrives once the run ends (queued behind the
    // ending, or answered from a box) would ask the user again after the
    // report went out.
    return m_exitPosted || IsStopping();
}

void IxoWnd::EndRun(int closeType)
{
    // The exchange lets only the first caller through, so the first close type stands and
    // WM_EXIT_APP is posted from here once.
    if (m_exitPosted.exchange(true)) return;
    // Set before the message is posted, because the closing sequence sends the report. Posting
    // instead of calling lets the current handler return first.
    SetTrackInt("closetype", closeType);
    PostMessage(WM_EXIT_APP);
}

// Every branch ends the run: a fork instance at once, privacy mode after starting the product, and
// a plain run through ExecuteRunProduct.
void IxoWnd::OnInstallSuccess()
{
    // Only the exact value "0" deletes the packages; any other value, an empty one included, keeps
    // them.
    if (m_mgr.productConfig.IsDelInstaller == L"0") {
        IxoLog(LOG_INFO, "[INFO] Install success: delete");
        m_mgr.DeleteInstalledPackages();
    } else {
        IxoLog(LOG_INFO, "[INFO] Install success: skip delete");
    }
    if (m_mgr.isForkInstance) {
        if (m_mgr.IsLhbForkInstall()) {
            wchar_t className[256] = {};
            const HWND host = m_mgr.hostHwnd;
            // A window handle can be reused once its window is gone, so the class name is compared
            // as well. Without a live host this instance starts the program itself.
            const bool hostAlive = host && IsWindow(host) && GetClassNameW(host, className, 256) > 0 &&
                                   std::wstring(className) == L"IXO";
            if (!hostAlive) m_mgr.StartupLhb();
        }
        EndRun(CLOSETYPE_INSTALLED);
        return;
    }
    if (m_mgr.IsPrivacyMode()) {
        RemoveTrayIcon();
        SetTaskbarProgress(true, 100);
        HideWithMask();
        // The finish pages open only if the product started; the close type is the same either
        // way.
        if (m_mgr.StartupProduct()) {
            IxoLog(LOG_INFO, "[INFO] privacy mode auto run, open product page.");
            m_mgr.OpenFinishPages();
        }
        EndRun(CLOSETYPE_INSTALLED);
        return;
    }
    RemoveTrayIcon();
    SetTaskbarProgress(true, 100);
    ExecuteRunProduct();
}

void IxoWnd::ExecuteRunProduct()
{
    IxoLog(LOG_INFO, "[INFO] ExecuteRunProduct: starting product execution.");
    if (m_c.btnRun) m_pm.KillTimer(m_c.btnRun, TIMERID_TASKBAR_BLINK);
    AnalyticsMgr::GetInstance()->TrackClick("downloader_finish", "start_product", 0);
    // A disabled button takes no second click that could start the product again.
    if (m_c.btnRun) m_c.btnRun->SetEnabled(false);
    HideWithMask();
    RemoveTrayIcon();
    if (m_mgr.StartupProduct()) {
        IxoLog(LOG_INFO, "[INFO] OnClick run, open product page.");
        m_mgr.OpenFinishPages();
    }
    // The product gets a moment to show its window before the run closes.
    WaitPumping(GetCurrentProcess(), 1000);
    // The process's own handle is not signalled while it runs, so the handle cannot cut the wait
    // above short.
    EndRun(CLOSETYPE_INSTALLED);
}

// The page decides: download is handled only in privacy mode, the start page makes the offer and
// may ask for confirmation, and the failed page ends the run without a question. On other pages
// the click has no effect.
void IxoWnd::OnCloseClick()
{
    if (IsEnding()) return;
    if (m_mgr.IsPrivacyMode() && m_page == kPageDownload) {
        OnClose_PrivacyMode_Download();
        return;
    }
    if (m_page == kPageStart) {
        IxoLog(LOG_INFO, "[INFO] OnClick close, page before.");
        AnalyticsMgr::GetInstance()->TrackClick("install_init", "close", 0);
        const int offer = ShowRedeem();
        // 1 means the installation goes on, so the close is dropped. -1 means that no offer was
        // made, and the cancel question is asked instead. 2 means the user has already given up
        // and is not asked again.
        if (offer == 1) return;
        if (offer == -1) {
            IxoLog(LOG_WARN, "[WARN] OnClick close, get product installed failed!");
            AnalyticsMgr::GetInstance()->TrackPop("stop_downloading");
            const int result =
                ShowMessageBox(1, m_languages.GetString(L"cancel_title"),
                               m_languages.GetString(L"cancel_download_not_started"),
                               m_languages.GetString(L"continue_to_install"), std::wstring(), false, 2,
                               m_languages.GetString(L"TrayMenuTxt"));
            // Continuing goes through OnInstallClick, as if the install button had been pressed.
            if (result == 1) {
                IxoLog(LOG_INFO, "[INFO] OnClick close, tipmsg1 btn continue, start install.");
                AnalyticsMgr::GetInstance()->TrackClick("stop_downloading", "stop_downloading_no", 0);
                OnInstallClick();
                return;
            }
        }
        AnalyticsMgr::GetInstance()->TrackClick("stop_downloading", "stop_downloading_yes", 0);
        WaitForPrepare(500);
        HideWithMask();
        EndRun(CLOSETYPE_START_PAGE);
        return;
    }
    if (m_page == kPageFailed) {
        IxoLog(LOG_INFO, "[INFO] OnClick close, page failed.");
        AnalyticsMgr::GetInstance()->TrackClick("error_installation", "close_error_tips", 0);
        HideWithMask();
        EndRun(CLOSETYPE_FAILED_PAGE_CLOSE);
    }
}

void IxoWnd::OnSystemClose()
{
    if (IsEnding()) return;
    if (m_page == kPageDownload) {
        // Outside privacy mode, or once the install phase has begun, a download cannot be closed;
        // the window only goes to the tray.
        if (!m_mgr.IsPrivacyMode() || IsInstallPhase()) {
            MinimizeToTray();
            return;
        }
        // An open box goes first, as its close button would close it.
        std::vector<HWND> boxes;
        {
            // The handles are copied so that the lock is free during the sends below. SendMessage
            // waits for the box's thread, which would hang if that thread needed the lock.
            std::lock_guard<std::mutex> guard(m_boxLock);
            boxes = m_openBoxes;
        }
        for (HWND box : boxes) {
            // A box may have gone since the copy was made, hence the IsWindow check.
            if (IsWindow(box)) ::SendMessageW(box, WM_CLOSE, 0, 0);
        }
        OnClose_PrivacyMode_Download();
        return;
    }
    if (m_page == kPageStart) {
        AnalyticsMgr::GetInstance()->TrackClick("install_init", "close", 0);
        const int offer = ShowRedeem();
        if (offer == 1) return;
        if (offer == -1) {
            IxoLog(LOG_WARN, "[WARN] OnClick close, get product installed failed!");
            const int result = ShowMessageBox(1, std::wstring(), m_languages.GetString(L"tipmsg_close"),
                                              m_languages.GetString(L"cancel"), std::wstring(), false, 2,
                                              m_languages.GetString(L"ok"));
            // 1 leaves the start page open and starts nothing, whereas the same answer in
            // OnCloseClick starts the installation.
            if (result == 1) {
                IxoLog(LOG_INFO, "[INFO] OnClick close, tipmsg1 btn ok.");
                return;
            }
        }
        WaitForPrepare(500);
        HideWithMask();
        EndRun(CLOSETYPE_START_PAGE);
        return;
    }
    HideWithMask();
    EndRun(CLOSETYPE_SYSTEM_CLOSE_FAILED);
}

LRESULT IxoWnd::OnClose(UINT, WPARAM, LPARAM, bool& handled)
{
    // Another program's close request (taskkill without /F, a script) never
    // destroys the window under its run.
    handled = true;
    IxoLog(LOG_INFO, "[INFO] WM_CLOSE, page=[%d].", static_cast<int>(m_page));
    OnCloseRequest();
    return 0;
}

void IxoWnd::OnCloseRequest()
{
    if (IsEnding()) return;
    // The download page has a close button only in privacy mode before the
    // install phase; elsewhere it goes as the system close goes, to the tray.
    if (m_page == kPageDownload && (!m_mgr.IsPrivacyMode() || IsInstallPhase())) {
        OnSystemClose();
        return;
    }
    OnCloseClick();
}

// Only hides the windows: the main window must live on to receive WM_EXIT_APP.
void IxoWnd::HideWithMask()
{
    if (m_maskCreated && m_mask.GetHWND()) m_mask.ShowWindow(false, false);
    ShowWindow(false, false);
}

void IxoWnd::OnTrayExit()
{
    IxoLog(LOG_INFO, "[INFO] HandleCustomMessage exit.");
    if (IsEnding()) return;
    const bool privacy = m_mgr.IsPrivacyMode();
    // While the download or installation may not be stopped, the exit command brings the window
    // back instead.
    if (m_page == kPageDownload && (!privacy || IsInstallPhase())) {
        IxoLog(LOG_INFO, "[INFO] HandleCustomMessage exit blocked, restore from tray.");
        RestoreFromTray();
        return;
    }
    m_trayExit = true;
    if (m_page == kPageDownload) {
        // In privacy mode before the install phase, the icon and the window go but EndRun is not
        // called: m_trayExit is set and the function returns.
        RemoveTrayIcon();
        HideWithMask();
        const TaskInfo* product = m_mgr.FindStartupTask();
        // Without a startup task the click is reported as "downloading".
        const bool installing = product && product->installState != INSTALL_NOT_INSTALLED;
        AnalyticsMgr::GetInstance()->TrackClick("tray_exit", installing ? "installing" : "downloading", 0);
        return;
    }
    if (m_page == kPageStart) {
        AnalyticsMgr::GetInstance()->TrackClick("tray_exit", "install_init", 0);
        // The question is asked only while the product is not installed; otherwise the run ends
        // without one.
        if (!IsProductInstalled(m_productBrand, m_productId)) {
            IxoLog(LOG_WARN, "[WARN] HandleCustomMessage exit, get product installed failed.");
            const int result = ShowMessageBox(1, std::wstring(), m_languages.GetString(L"tipmsg_close"),
                                              m_languages.GetString(L"cancel"), std::wstring(), false, 2,
                                              m_languages.GetString(L"ok"));
            if (result == 1) return;
        }
    }
    IxoLog(LOG_INFO, "[INFO] HandleCustomMessage exit!");
    EndRun(CLOSETYPE_TRAY_EXIT);
}

// Returns -1 when no offer was shown, so that the caller asks its own question, 1 when the
// installation goes on, and 2 when the user gave up. Type 1 is a message box and type 2 the e-mail
// box; an unknown type counts as no offer.
int IxoWnd::ShowRedeem()
{
    const int type = m_mgr.redeemClient.GetOfferType();
    if (type == 0) {
        IxoLog(LOG_INFO, "[INFO] ShowRedeem nRedeemType = 0 , no need show redeem");
        return -1;
    }
    IxoLog(LOG_INFO, "[INFO] OnClick close, show redeem type=[%d].", type);
    if (type == 1) {
        const std::wstring title = m_mgr.GetRedeemTitle();
        const std::wstring content = m_mgr.GetRedeemContent();
        // Without both texts nothing is shown. Type 2 differs: it logs an empty content and still
        // opens its box.
        if (title.empty() || content.empty()) return -1;
        AnalyticsMgr::GetInstance()->TrackPop("recover_value");
        const int result = ShowMessageBox(3, title, content, m_languages.GetString(L"continue_to_install"),
                                          m_languages.GetString(L"give_up"), false, 2);
        if (result != 1) {
            IxoLog(LOG_INFO, "[INFO] OnClick close, btn give up.");
            AnalyticsMgr::GetInstance()->TrackClick("recover_value", "give_up", 0);
            return 2;
        }
        IxoLog(LOG_INFO, "[INFO] OnClick close, btn continue install.");
        AnalyticsMgr::GetInstance()->TrackClick("recover_value", "continue", 0);
        // The terms must be agreed to before the installation starts. The privacy box opens only
        // if neither the agreement box nor privacy mode settles it, and a refusal counts as giving
        // up.
        if (IsAgreementChecked() || m_mgr.IsPrivacyMode() || ShowPrivacyBox() == 1) {
            // A download under way goes on: it is never started again.
            if (m_page != kPageDownload) StartInstall();
            return 1;
        }
        return 2;
    }
    if (type == 2) {
        const std::string content = WideToUtf8(m_mgr.GetRedeemContent());
        if (content.empty()) IxoLog(LOG_ERROR, "[ERROR] strContent is empty");
        AnalyticsMgr::GetInstance()->TrackPop("recover_benifits");
        // The box returns 1 only with the terms agreed and the address stored, so neither is
        // checked again below. Its other results, 2, 8 and 0, all count as giving up.
        if (ShowRedeemBox(content) != 1) {
            IxoLog(LOG_INFO, "[INFO] OnClick close, benefits, btn give up.");
            AnalyticsMgr::GetInstance()->TrackClick("recover_benifits", "give_up", 0);
            return 2;
        }
        IxoLog(LOG_INFO, "[INFO] OnClick close, benefits, btn continue install.");
        AnalyticsMgr::GetInstance()->TrackClick("recover_benifits", "continue", 0);
        if (m_page != kPageDownload) StartInstall();
        // The request runs on a thread of its own so that the window stays responsive.
        // _beginthreadex returns 0 on failure, and the request is then freed here as no thread
        // took it over.
        auto* request = new RedeemRequest{this, &m_mgr, m_mgr.redeemEmail};
        HANDLE thread =
            reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &IxoWnd::RedeemApplyThread, request, 0, nullptr));
        if (thread) {
            KeepSideThread(thread);
        } else {
            delete request;
        }
        return 1;
    }
    return -1;
}

int IxoWnd::ShowRedeemBox(const std::string& contentUtf8)
{
    CRedeemBoxWnd box(m_mgr, *this, GetHWND(), std::wstring(), Utf8ToWide(contentUtf8),
                      m_languages.GetString(L"continue_to_install"), m_languages.GetString(L"give_up"));
    box.SetTexts(m_languages.GetString(L"please_input_email"), m_languages.GetString(L"please_input_correct_email"),
                 m_languages.GetString(L"email_long_than_50"), m_languages.GetString(L"email_address"),
                 m_languages.GetString(L"redeem_tip"));
    box.CenterWindow();
    if (m_page == kPageDownload) SetWindowPos(box.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return static_cast<int>(box.ShowModal());
}

unsigned __stdcall IxoWnd::RedeemApplyThread(void* param)
{
    std::unique_ptr<RedeemRequest> request(static_cast<RedeemRequest*>(param));
    if (!request) return 0;
    // The result is stored before the message is posted, so OnApplyFinish reads a finished value.
    // The thread leaves all display to that handler.
    request->mgr->redeemApplyResult = request->mgr->redeemClient.ApplyRedeem(request->email);
    ::PostMessageW(request->window->GetHWND(), WM_APPLY_FINISH, 0, 0);
    return 0;
}

void IxoWnd::OnApplyFinish()
{
    const int result = m_mgr.redeemApplyResult;
    IxoLog(LOG_INFO, "[INFO] WM_APPLY_FINISH nErr = %d", result);
    // Success shows nothing; only a failure is tracked and gets a tip.
    if (result == 0) return;
    AnalyticsMgr::GetInstance()->TrackRedeemFailed("free_membership_benefits", result);
    // A result of 366001 picks the "not again" text, any other failure the general one.
    const std::string tip =
        WideToUtf8(m_languages.GetString(result == kRedeemAlreadyClaimed ? L"redeem_tip_not_again" : L"redeem_tip_fail"));
    if (m_maskCreated) m_mask.PopRedeemTips(tip);
    IxoLog(LOG_INFO, "[INFO] WM_APPLY_FINISH tipsText = %s", tip.c_str());
}

void IxoWnd::OnExitApp()
{
    m_stop = 1;
    // Also covers a WM_EXIT_APP that did not come from EndRun: IsEnding is true from here on and a
    // later EndRun returns at once.
    m_exitPosted = true;
    // The boxes of the worker threads end with the run: their threads then
    // see the stop flag.
    CloseOpenBoxes();
    CloseIXO();
    RemoveTrayIcon();
    // Comes last, so the message loop ends only after the closing sequence is done.
    PostQuitMessage(0);
}

void IxoWnd::CloseIXO()
{
    // A second call does nothing, so the report goes out at most once.
    if (m_closed) return;
    m_closed = true;
    const bool privacy = m_mgr.IsPrivacyMode();
    IxoLog(LOG_INFO, "[INFO] IxoWnd CloseIXO, page_visible=[%d][%d][%d][%d][%d].", IsVisible(m_c.layBefore) ? 1 : 0,
           IsVisible(m_c.layDownload) ? 1 : 0, IsVisible(m_c.layAfter) ? 1 : 0, IsVisible(m_c.layFailed) ? 1 : 0,
           privacy ? 1 : 0);
    // A run that ends on the download page or in privacy mode removes the shortcut. Other runs
    // create one to this executable, except for a fork instance, which leaves the desktop alone.
    if (m_page == kPageDownload || privacy) {
        DeleteDesktopShortcut();
    } else if (!m_mgr.isForkInstance) {
        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        // A path that does not fit returns MAX_PATH and a failed call returns 0. Both give an
        // empty string, no backslash is found and no shortcut is made.
        const std::wstring exe(path, length < MAX_PATH ? length : 0);
        const size_t slash = exe.rfind(L'\\');
        // "C:\Temp\setup.exe" is split into "setup.exe" and "C:\Temp".
        if (slash != std::wstring::npos) CreateDesktopShortcut(exe.substr(slash + 1), exe.substr(0, slash));
    }
    m_mgr.RemoveAllDownTasks();
    // Recorded before ReportTrack, so that the report can carry the language.
    SetTrackString("selectlang", m_languages.GetLangCode(m_mgr.GetRunConfig().SelectLang));
    if (m_mgr.ReportRunStatistics()) ReportTrack(privacy);
    // Stopped after all other steps, with 10 seconds as its limit.
    AnalyticsMgr::GetInstance()->Stop(kAnalyticsFlushMs);
}
