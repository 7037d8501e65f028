// Privacy mode: the window opens on the download page, the agreement counts
// as given, and a small area under the progress bar offers the install
// folder. Closing during the download asks first; from the install phase on
// the window can no longer be closed and the folder no longer changed.
#include <vector>

#include "app/dialogs/install_confirm_wnd.h"
#include "app/dialogs/message_box_wnd.h"
#include "app/main_window/byte_size_text.h"
#include "app/main_window/ixo_wnd.h"
#include "app/main_window/window_text.h"
#include "foundation/system/folders.h"
#include "foundation/system/text_convert.h"
#include "installer/installed_products.h"
#include "installer/running_processes.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"

namespace {

// Client heights that showInstallArea_PrivacyMode switches between; lay_download gets the same
// value as the window, so the two must change together.
const int kFoldedHeight = 400;
const int kExpandedHeight = 456;

// A control that is missing from the skin is passed over, so callers need no null check of their
// own.
void Show(SkinUI::CControlUI* control, bool show)
{
    if (control) control->SetVisible(show);
}

}  // namespace

// Prepares everything the download needs before it is started: the controls, the default folder
// and the language are set first, and the start message is posted last.
void IxoWnd::InitWindow_PrivacyMode()
{
    IxoLog(LOG_INFO, "[INFO] InitWindow_PrivacyMode");
    Show(m_c.layBefore, false);
    IxoLog(LOG_INFO, "[INFO] InitWindow_PrivacyMode, hide lay_before.");
    Show(m_c.layDownload, true);
    IxoLog(LOG_INFO, "[INFO] InitWindow_PrivacyMode, show lay_download.");
    InitDownloadPageControls_PrivacyMode();
    const std::wstring defaultDir = m_mgr.GetDefaultInstallDir();
    m_mgr.UpdateRunConfig([&defaultDir](RunConfig& config) { config.InstallPath = defaultDir; });
    IxoLog(LOG_INFO, "[INFO] InitWindow_PrivacyMode, default install path=[%s].", WideToUtf8(defaultDir).c_str());
    // A language that was chosen earlier is kept; the current one only fills an empty setting.
    if (m_mgr.GetRunConfig().SelectLang.empty()) {
        const std::wstring current = m_languages.GetCurLangName();
        m_mgr.UpdateRunConfig([&current](RunConfig& config) { config.SelectLang = current; });
    }
    g_isJoinExp = true;
    SetTrackString("isjoinexp", L"1");
    IxoLog(LOG_INFO, "[INFO] InitWindow_PrivacyMode, set default agree privacy.");
    const std::wstring banner = m_mgr.productConfig.BannerImg;
    if (!banner.empty()) {
        IxoLog(LOG_INFO, "[INFO] InitWindow_PrivacyMode, post WM_BANNER_LOAD, url=[%s].", WideToUtf8(banner).c_str());
        PostMessage(WM_BANNER_LOAD);
    }
    // Posted, not called, so the download starts from the message loop after this set-up has
    // returned.
    PostMessage(WM_DOWNLOAD_START);
    IxoLog(LOG_INFO, "[INFO] InitWindow_PrivacyMode, post WM_DOWNLOAD_START.");
}

// Puts the install area in its folded state: the down icon shows, the up icon and the folder row
// are hidden. The hidden controls already get their texts here, so unfolding mainly has to change
// visibility.
void IxoWnd::InitDownloadPageControls_PrivacyMode()
{
    IxoLog(LOG_INFO, "[INFO] InitDownloadPageControls_PrivacyMode.");
    if (m_c.btnSettingPrivacy) {
        m_c.btnSettingPrivacy->SetText(m_languages.GetString(L"Btn_Modify").c_str());
        m_c.btnSettingPrivacy->SetVisible(true);
    }
    Show(m_c.btnDownIconPrivacy, true);
    Show(m_c.btnUpIconPrivacy, false);
    if (m_c.lblInstallPathDownload) {
        m_c.lblInstallPathDownload->SetVisible(false);
        m_c.lblInstallPathDownload->SetText(m_languages.GetString(L"Lbl_InstallFolder").c_str());
    }
    Show(m_c.lblFolderBkPathDownload, false);
    Show(m_c.editInstallPathDownload, false);
    if (m_c.btnChangePathDownload) {
        m_c.btnChangePathDownload->SetVisible(false);
        // Enabled although still hidden; EnterInstallPhase_PrivacyMode disables it later, and each
        // unfolding sets the state again.
        m_c.btnChangePathDownload->SetEnabled(true);
    }
    Show(m_c.lblSpaceInfo, false);
    setEditInstallPathDownload(m_mgr.GetDefaultInstallDir());
    UpdateSpaceInfo_PrivacyPostpone();
    ShowCaptionButtons();
}

// Lays out the download page for the folded or the expanded area. It does not store the state: the
// caller keeps it, as ShowDownloadPage does by passing m_privacyExpanded.
void IxoWnd::showInstallArea_PrivacyMode(bool expanded)
{
    if (!m_mgr.IsPrivacyMode()) return;
    // Read once, so that the close button, the minimise button and the mask are all decided on the
    // same progress even if it moves on meanwhile.
    const int shown = m_shownProgress;
    IxoLog(LOG_INFO, "[INFO] showInstallArea_PrivacyMode, current state=[%d], current height=[%d].  progress[%d]",
           expanded ? 1 : 0, m_curHeight, shown);
    const int height = expanded ? kExpandedHeight : kFoldedHeight;
    SetClientHeight(height);
    if (m_c.layDownload) m_c.layDownload->SetFixedHeight(height);
    IxoLog(LOG_INFO, "[INFO] showInstallArea_PrivacyMode, set lay_download height=[%d].", height);
    Show(m_c.layCaption, expanded);
    Show(m_c.btnDownIconPrivacy, !expanded);
    Show(m_c.btnUpIconPrivacy, expanded);
    if (expanded) {
        // At progress 79 the close button shows and the minimise button sits at x 536; at 80 the
        // close button goes and the minimise button moves to x 568.
        Show(m_c.btnClose, shown < 80);
        if (m_c.btnMinimal) m_c.btnMinimal->SetFixedXY(SIZE{shown < 80 ? 536 : 568, 4});
    } else if (m_maskCreated) {
        m_mask.ShowWindow(true, true);
        m_mask.ShowCloseButton(shown < 80);
    }
    IxoLog(LOG_INFO, "[INFO] showInstallArea_PrivacyMode, collapse window to height=[%d].", height);
    Show(m_c.lblInstallPathDownload, expanded);
    Show(m_c.lblFolderBkPathDownload, expanded);
    Show(m_c.editInstallPathDownload, expanded);
    Show(m_c.btnChangePathDownload, expanded);
    if (expanded) {
        // Set again at each unfolding, so the button comes up disabled if the install phase began
        // while the area was folded.
        if (m_c.btnChangePathDownload) m_c.btnChangePathDownload->SetEnabled(!IsInstallPhase());
    } else {
        IxoLog(LOG_INFO, "[INFO] showInstallArea_PrivacyMode, btn_change_path_download hidden.");
    }
    Show(m_c.lineChangePathDownload, expanded);
    Show(m_c.lblSpaceInfo, expanded);
    // Free space may have changed while the label was hidden, so it is measured again on each
    // unfolding.
    if (expanded) UpdateSpaceInfo_PrivacyPostpone();
    IxoLog(LOG_INFO, "[INFO] showInstallArea_PrivacyMode, completed, new state=[%d], new height=[%d].",
           expanded ? 1 : 0, m_curHeight);
}

// Takes away the ways to close the window or change the folder once the install phase has begun.
// Before that it does nothing, and calling it again in the phase gives the same layout.
void IxoWnd::EnterInstallPhase_PrivacyMode()
{
    if (!IsInstallPhase()) return;
    if (m_c.btnChangePathDownload && m_c.btnChangePathDownload->IsEnabled()) m_c.btnChangePathDownload->SetEnabled(false);
    if (m_c.btnClose && m_c.btnClose->IsEnabled()) m_c.btnClose->SetVisible(false);
    // The same place showInstallArea_PrivacyMode uses from progress 80 on; keep the two in step,
    // or the button jumps when the area is unfolded.
    if (m_c.btnMinimal) m_c.btnMinimal->SetFixedXY(SIZE{568, 4});
    if (m_maskCreated) m_mask.ShowCloseButton(false);
}

// Shows the final folder, not the chosen one: for base D:\Apps, brand X and product Y the edit
// reads D:\Apps\X\Y\. InstallPath in the run config keeps the base alone, so this text must not be
// stored back there.
void IxoWnd::setEditInstallPathDownload(const std::wstring& base)
{
    const std::wstring product = m_mgr.GetStartupProductName();
    const std::wstring display = WithBackslash(base) + m_productBrand + L"\\" + product + L"\\";
    IxoLog(LOG_INFO, "[INFO] setEditInstallPathDownload, base=[%s], brand=[%s], startup_product=[%s], display=[%s].",
           WideToUtf8(base).c_str(), WideToUtf8(m_productBrand).c_str(), WideToUtf8(product).c_str(),
           WideToUtf8(display).c_str());
    // The text is captured by value because the change may be posted to the UI thread and run
    // after this method has returned.
    RunOnUi([this, display] {
        if (m_c.editInstallPathDownload) m_c.editInstallPathDownload->SetText(display.c_str());
    });
}

// Works out the needed and the free space for InstallPath from the run config, not from the edit's
// text. Callers that change the folder must therefore store it first. The result is only shown;
// nothing here stops an install.
void IxoWnd::UpdateSpaceInfo_PrivacyPostpone()
{
    if (!m_c.lblSpaceInfo || !m_c.editInstallPathDownload || !m_mgr.IsPrivacyMode()) return;
    const std::wstring dir = m_mgr.GetRunConfig().InstallPath;
    if (dir.empty()) {
        // With no folder chosen there is no drive to measure, so an older text is cleared.
        RunOnUi([this] { m_c.lblSpaceInfo->SetText(L""); });
        return;
    }
    uint64_t needed = 4 * m_mgr.packageSize;
    const std::wstring saveDir = m_mgr.GetSaveDir();
    // The first three characters, such as C:\, are compared without regard to case to see whether
    // the install and save folders share a drive. For a package of 200 MB, saving on C: and
    // installing to D: needs 800 MB, while installing to c: needs 1000 MB.
    if (saveDir.size() >= 3 && _wcsnicmp(dir.c_str(), saveDir.c_str(), 3) == 0) needed = 5 * m_mgr.packageSize;
    // This first output is the space available to the calling user, which a disk quota can make
    // smaller than the drive's total free space.
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(dir.c_str(), &available, nullptr, nullptr)) {
        IxoLog(LOG_ERROR, "[ERROR] UpdateSpaceInfo_PrivacyPostpone, GetDiskFreeSpaceEx failed, path=[%s].",
               WideToUtf8(dir).c_str());
        // The label keeps its former text and colour when the drive cannot be queried.
        return;
    }
    const uint64_t freeBytes = available.QuadPart;
    // Free space exactly equal to the need counts as enough.
    const DWORD colour = freeBytes >= needed ? 0xFF7A7B7F : 0xFFFF0000;
    const std::wstring text = FormatPattern(256, m_languages.GetString(L"privacy_spaceinfo"),
                                            FormatByteSize(needed).c_str(), FormatByteSize(freeBytes).c_str());
    RunOnUi([this, colour, text] {
        m_c.lblSpaceInfo->SetTextColor(colour);
        m_c.lblSpaceInfo->SetText(text.c_str());
    });
}

// The phase is checked here as well as by disabling the button, so a click that arrives late still
// cannot change the folder of a running install.
void IxoWnd::OnChangePathDownload_PrivacyMode()
{
    const int shown = m_shownProgress;
    IxoLog(LOG_INFO, "[INFO] OnChangePathDownload_PrivacyMode, progress=[%d]", shown);
    if (IsInstallPhase()) {
        IxoLog(LOG_WARN, "[WARN] OnChangePathDownload_PrivacyMode, cannot change path during installation, progress=[%d]",
               shown);
        return;
    }
    BrowseInstallPath_PrivacyMode();
}

// Lets the user pick a folder and carries it into the run config, the edit and the space label. A
// cancelled or refused choice leaves all three as they were.
void IxoWnd::BrowseInstallPath_PrivacyMode()
{
    // Both open flags are raised before the modal dialog, since messages are still handled while
    // it is up. installFolderConfirmed is not among the flags cleared below: it stays set even
    // after a cancel.
    m_mgr.folderDialogOpen = true;
    m_mgr.installFolderConfirmed = true;
    m_privacyFolderDialogOpen = true;
    // Each way out after this point has to call this, or the dialog would count as open for good.
    const auto clearFlags = [this] {
        m_mgr.folderDialogOpen = false;
        m_privacyFolderDialogOpen = false;
    };
    // A result of blanks alone is trimmed to nothing and so treated like a cancel.
    std::wstring path = TrimBlanks(BrowseForFolder(GetHWND(), m_languages.GetString(L"SelectFolderTip")));
    if (path.empty()) {
        IxoLog(LOG_INFO, "[INFO] OnChangePathDownload_PrivacyMode, user cancelled.");
        clearFlags();
        return;
    }
    if (!CheckAdminPath(path)) {
        IxoLog(LOG_WARN, "[WARN] OnChangePathDownload_PrivacyMode, admin path not allowed, path=[%s].",
               WideToUtf8(path).c_str());
        clearFlags();
        return;
    }
    path = WithBackslash(path);
    IxoLog(LOG_INFO, "[INFO] OnChangePathDownload_PrivacyMode, new path=[%s].", WideToUtf8(path).c_str());
    // Must come before UpdateSpaceInfo_PrivacyPostpone, which reads the folder back from the run
    // config.
    m_mgr.UpdateRunConfig([&path](RunConfig& config) { config.InstallPath = path; });
    setEditInstallPathDownload(path);
    UpdateSpaceInfo_PrivacyPostpone();
    CheckInstallPath();
    // Cleared only after the new folder is stored, so whoever sees the flags down also finds the
    // new path.
    clearFlags();
    m_mgr.BuildInstallPara(m_languages.GetLangCode(m_languages.GetCurLangName()));
    AnalyticsMgr::GetInstance()->TrackClick("downloading", "installation_folder_changed", 0);
}

// Asks whether to stop the download and, if so, ends the run. ShowRedeem is tried first; when it
// gives neither 1 nor 2, the plain confirmation box decides. A run that is already ending, or is
// in the install phase, is left alone.
void IxoWnd::OnClose_PrivacyMode_Download()
{
    if (IsEnding()) return;
    const int shown = m_shownProgress;
    IxoLog(LOG_INFO, "[INFO] OnClose_PrivacyMode_Download, progress=[%d]", shown);
    if (IsInstallPhase()) {
        IxoLog(LOG_WARN, "[WARN] OnClose_PrivacyMode_Download, cannot close during installation, progress=[%d]", shown);
        return;
    }
    AnalyticsMgr::GetInstance()->TrackClick("install_init", "close", 0);
    const int offer = ShowRedeem();
    bool cancel = false;
    if (offer == 2) {
        IxoLog(LOG_INFO, "[INFO] OnClose_PrivacyMode_Download, user confirmed exit.");
        cancel = true;
    } else if (offer == 1) {
        IxoLog(LOG_INFO, "[INFO] OnClose_PrivacyMode_Download, user chose to continue.");
        return;
    } else {
        IxoLog(LOG_INFO, "[INFO] OnClose_PrivacyMode_Download, no redeem dialog, show confirm dialog.");
        AnalyticsMgr::GetInstance()->TrackPop("stop_downloading");
        // Started before the box because ShowMessageBox does not return until the box is closed;
        // the box's message loop delivers the ticks, each of which refreshes the percentage.
        m_cancelCheckTimer = SetTimer(GetHWND(), TIMERID_CANCEL_CHECK, 500, &IxoWnd::ProgressCheckTimerProc);
        // Announces the next box as the close confirmation; ShowMessageBox then publishes it in
        // m_confirmBox and m_confirmBoxHwnd for the timer.
        m_confirmOpening = true;
        // A progress of 42.5 is shown as 42.50%, in the same form ProgressCheckTimerProc uses for
        // its updates.
        const std::wstring text =
            FormatPattern(256, m_languages.GetString(L"cancel_download_in_progress"),
                          FormatPattern(32, L"%.2f%%", m_textProgress).c_str());
        const int result = ShowMessageBox(1, m_languages.GetString(L"cancel_title"), text,
                                          m_languages.GetString(L"continue_to_install"), std::wstring(), false, 2,
                                          m_languages.GetString(L"TrayMenuTxt"));
        // Only 7 means leaving. Every other result continues the download, including the 0 that
        // ShowMessageBox returns without opening a box when the run is stopping.
        if (result == 7) {
            IxoLog(LOG_INFO, "[INFO] OnClose_PrivacyMode_Download, user confirmed exit (no redeem).");
            cancel = true;
        } else {
            m_mgr.ReportClick("stop_downloading", "stop_downloading_no", m_shownProgress);
            IxoLog(LOG_INFO, "[INFO] OnClose_PrivacyMode_Download, user cancelled exit (no redeem).");
        }
        // ShowMessageBox takes the announcement back itself, but not when it returns early on a
        // stopping run; left set, it would make a later box pass for this one.
        m_confirmOpening = false;
        // Zero here means that ProgressCheckTimerProc has already stopped the timer.
        if (m_cancelCheckTimer) {
            KillTimer(GetHWND(), TIMERID_CANCEL_CHECK);
            m_cancelCheckTimer = 0;
        }
    }
    if (!cancel) return;
    // The user's cancel is the run's ending: the result handlers return at
    // once from here on, so the engine's reports of the removed tasks change
    // neither the close type nor the page.
    m_mgr.privacyCancel = true;
    SetTrackInt("closetype", CLOSETYPE_PRIVACY_CANCEL);
    m_exitPosted = true;
    m_mgr.ReportClick("stop_downloading", "stop_downloading_yes", m_shownProgress);
    IxoLog(LOG_INFO, "[INFO] OnClose_PrivacyMode_Download, cancelling download task...");
    // The tasks are removed before the wait below, so the download thread is not waited for while
    // its work is still queued.
    m_mgr.RemoveAllDownTasks();
    HANDLE download = nullptr;
    {
        // The lock covers just the copy of the handle; holding it during the wait would block
        // anyone else who needs it.
        std::lock_guard<std::mutex> guard(m_threadLock);
        download = m_downloadThread;
    }
    WaitPumping(download, 500);
    HideWithMask();
    PostMessage(WM_EXIT_APP);
}

// Runs every 500 ms while the close confirmation is up. It keeps the box's percentage current and,
// once the install phase begins, closes the box because leaving is no longer possible.
void CALLBACK IxoWnd::ProgressCheckTimerProc(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    // The stored pointer is read as the base class and then cast down with a check; reading it
    // directly as IxoWnd would rely on both having the same address. Empty user data also ends up
    // as null.
    auto* base = reinterpret_cast<SkinUI::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto* window = dynamic_cast<IxoWnd*>(base);
    if (!window) {
        IxoLog(LOG_WARN, "[WARN] ProgressCheckTimerProc, failed to get IxoWnd instance");
        return;
    }
    // Null before ShowMessageBox has made the box and after it has closed; the pointer refers to a
    // local object there, so it must not be kept beyond this call.
    if (window->m_confirmBox) {
        const std::wstring text =
            FormatPattern(256, window->m_languages.GetString(L"cancel_download_in_progress"),
                          FormatPattern(32, L"%.2f%%", window->m_textProgress).c_str());
        window->m_confirmBox->SetContentText(text);
    }
    if (!window->IsInstallPhase()) return;
    IxoLog(LOG_INFO, "[INFO] ProgressCheckTimerProc, progress reached 80%%, auto-closing message box, progress=[%d]",
           static_cast<int>(window->m_shownProgress));
    HWND box = window->m_confirmBoxHwnd;
    // Closing is posted, so the box ends from its own loop after this callback has returned.
    if (box && IsWindow(box)) {
        ::PostMessageW(box, WM_CLOSE, 0, 0);
        IxoLog(LOG_INFO, "[INFO] ProgressCheckTimerProc, sent WM_CLOSE to message box, hwnd=[0x%p]", box);
    } else {
        IxoLog(LOG_WARN, "[WARN] ProgressCheckTimerProc, message box window is invalid, hwnd=[0x%p]", box);
    }
    KillTimer(hwnd, id);
    // Tells OnClose_PrivacyMode_Download that there is no timer left to kill. The timer stops even
    // if no valid box was found.
    window->m_cancelCheckTimer = 0;
    IxoLog(LOG_INFO, "[INFO] ProgressCheckTimerProc, timer stopped, id=[%d]", static_cast<int>(id));
}

// Waits until an installed product no longer stands in the way, then checks the folder and the
// space. It blocks in Sleep and would freeze the window if called on the UI thread.
void IxoWnd::Prepare_PrivacyMode()
{
    IxoLog(LOG_INFO, "[INFO] Prepare_PrivacyMode");
    std::wstring exe = GetInstalledProductName(m_productBrand, m_productId);
    // The path is the fallback when no name is found; if both are empty, no process check is made.
    if (exe.empty()) exe = GetInstalledProductPath(m_productBrand, m_productId);
    if (!exe.empty()) {
        for (int retry = 1; !IsStopping(); ++retry) {
            IxoLog(LOG_INFO, "[INFO] Prepare_PrivacyMode: checking running process, retry=[%d].", retry);
            if (CheckAndHandleRunningProcess_PrivacyMode(exe, false)) {
                IxoLog(LOG_INFO, "[INFO] Prepare_PrivacyMode: process check completed, continue execution. ");
                break;
            }
            IxoLog(LOG_INFO, "[INFO] Prepare_PrivacyMode: waiting 2000ms before re-check...");
            // The two seconds are slept in 20 slices of 100 ms so that a stopping run is noticed
            // soon.
            for (int waited = 0; waited < 2000 && !IsStopping(); waited += 100) Sleep(100);
        }
    }
    CheckInstallPath();
    UpdateSpaceInfo_PrivacyPostpone();
}

// True means the install may go on, false that the caller should check again later. With silent
// set, the running processes are ended without a question.
bool IxoWnd::CheckAndHandleRunningProcess_PrivacyMode(const std::wstring& exePath, bool silent)
{
    IxoLog(LOG_INFO, "[INFO] CheckAndHandleRunningProcess_PrivacyMode  wstrExePath=[%s]", WideToUtf8(exePath).c_str());
    std::vector<DWORD> running;
    // A failed query counts like an empty list, so it does not hold up the install; a setting of 1
    // allows installing beside the running product.
    if (!GetRunningProcesses(exePath, running) || running.empty() || m_mgr.productConfig.AllowRunTimeInstall == L"1") {
        IxoLog(LOG_INFO, "[INFO] CheckAndHandleRunningProcess_PrivacyMode return true");
        return true;
    }
    // Reduces the path to its last part for the message: C:/Apps/tool.exe becomes tool.exe, and a
    // bare name stays as it is.
    std::wstring name = exePath;
    for (wchar_t& ch : name) {
        if (ch == L'/') ch = L'\\';
    }
    const size_t slash = name.rfind(L'\\');
    if (slash != std::wstring::npos) name = name.substr(slash + 1);
    IxoLog(LOG_INFO, "[INFO] show product running tip, product=[%s], running process count=[%d].",
           WideToUtf8(name).c_str(), static_cast<int>(running.size()));
    AnalyticsMgr::GetInstance()->TrackPop("process_detected");
    if (!silent) {
        const std::wstring text = FormatPattern(256, m_languages.GetString(L"product_is_running_tip"), name.c_str());
        const int result = ShowMessageBox(1, std::wstring(), text, m_languages.GetString(L"privacy_running_close"),
                                          m_languages.GetString(L"privacy_running_continue"), false, 2);
        IxoLog(LOG_INFO, "[INFO] show product running tip, user choice=[%d], IDOK=[%d], IDCANCEL=[%d].", result, 1, 2);
        // Only the explicit button lets the installer end the user's
        // product; a box closed any other way asks again.
        if (result != 1) {
            IxoLog(LOG_INFO, "[INFO] Prepare_PrivacyMode: user claimed process closed, will re-check.");
            AnalyticsMgr::GetInstance()->TrackClick("process_detected", "manual_close", 0);
            return false;
        }
    }
    IxoLog(LOG_INFO, "[INFO] Prepare_PrivacyMode: user chose auto close, terminating [%d] processes.",
           static_cast<int>(running.size()));
    AnalyticsMgr::GetInstance()->TrackClick("process_detected", "auto_close", 0);
    // The list dates from before the box was shown, so processes started since then are not in it.
    TerminateAllRunningProcesses(running);
    return true;
}

// Lets the user confirm the install folder in a modal dialog. Without a confirmation it returns
// false and the run config keeps its folder.
bool IxoWnd::ShowInstallConfirmationDlg()
{
    IxoLog(LOG_INFO, "[INFO] ShowInstallConfirmationDlg: begin.");
    m_mgr.installFolderConfirmed = true;
    if (IsStopping()) return false;
    CInstallConfirmWnd dialog(m_mgr, m_languages, GetHWND());
    // Registered before the second stop check: an ending that comes earlier is caught by that
    // check, and a later one finds the dialog in the list. In the other order an ending in between
    // could miss it.
    RegisterBox(dialog.GetHWND());
    dialog.CenterWindow();
    SetWindowPos(dialog.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The message waits in the queue until ShowModal runs its loop, which then closes the dialog.
    if (IsStopping()) ::PostMessageW(dialog.GetHWND(), WM_CLOSE, 0, 0);
    dialog.ShowModal();
    // Taken off the list while the dialog object still exists, so no close is later sent to a
    // handle that may have been reused.
    ForgetBox(dialog.GetHWND());
    // The run's end closes the dialog as it closes every box (CloseOpenBoxes):
    // that is no confirmation, and nothing of the install goes on.
    const bool confirmed = dialog.IsConfirmed() && !IsStopping();
    if (confirmed) {
        const std::wstring path = WithBackslash(dialog.GetInstallPath());
        // Stored first for the same reason as in BrowseInstallPath_PrivacyMode: the space label is
        // worked out from the run config.
        m_mgr.UpdateRunConfig([&path](RunConfig& config) { config.InstallPath = path; });
        IxoLog(LOG_INFO, "[INFO] ShowInstallConfirmationDlg: confirmed path=[%s].", WideToUtf8(path).c_str());
        setEditInstallPathDownload(path);
        UpdateSpaceInfo_PrivacyPostpone();
        CheckInstallPath();
        m_mgr.BuildInstallPara(m_languages.GetLangCode(m_languages.GetCurLangName()));
    }
    IxoLog(LOG_INFO, "[INFO] ShowInstallConfirmationDlg: end, confirmed=[%d].", confirmed ? 1 : 0);
    return confirmed;
}
