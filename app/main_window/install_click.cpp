// From the press of "btn_install" to the download page: the agreement, the
// running product, the installed version and the install folder's checks.
// The folder checks also serve the folder choices, the privacy-mode prepare
// thread, the resumed download and the install confirmation, each on its own
// thread with its boxes there.
#include <vector>

#include "app/dialogs/dialog_analytics.h"
#include "app/dialogs/privacy_box_wnd.h"
#include "app/main_window/ixo_wnd.h"
#include "app/main_window/window_text.h"
#include "foundation/system/disk_cleaner.h"
#include "foundation/system/folders.h"
#include "foundation/system/paths.h"
#include "foundation/system/text_convert.h"
#include "installer/installed_products.h"
#include "installer/running_processes.h"
#include "installer/version_compare.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/edit.h"

// Decides whether a press of the install button turns into a download. OnInstallClick settles the
// agreement, then StartInstall runs its checks in a fixed order, and the first one that refuses
// ends the attempt before WM_DOWNLOAD_START is posted. The folder checks share one piece of state,
// the run configuration's InstallPath: their boxes write a new choice there through
// OnInstallFolderChanged, and CheckInstallPath reads it afresh on each pass. The preparation is
// waited for first because the version check and the folder rule read values the server supplies.
void IxoWnd::OnInstallClick()
{
    // The checks wait and ask, delivering the window's messages meanwhile:
    // a click that arrives then is the same request, taken once.
    if (m_installClickBusy) {
        IxoLog(LOG_INFO, "[INFO] OnClick install, already being handled.");
        return;
    }
    // Holds the flag for the rest of the function and drops it in the destructor, so each way out,
    // the refused agreement included, lets the next click in.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(m_installClickBusy);
    IxoLog(LOG_INFO, "[INFO] OnClick install.");
    WaitForPrepare(5000);
    AnalyticsMgr::GetInstance()->TrackClick("install_init", "install", 0);
    // The order matters: the box is opened as the last resort, once neither the tick nor privacy
    // mode has settled the question. Its result 1 counts as agreement; any other value leaves the
    // start page as it was.
    if (IsAgreementChecked() || m_mgr.IsPrivacyMode() || ShowPrivacyBox() == 1) {
        StartInstall();
    } else {
        IxoLog(LOG_INFO, "[INFO] OnClick install. user not agree privacy and eula");
    }
}

bool IxoWnd::IsAgreementChecked()
{
    // Privacy mode takes the agreement as given and never shows its box:
    // the member-benefit box must not ask for it either.
    if (m_mgr.IsPrivacyMode()) return true;
    bool checked = false;
    // The call fills a local by reference and the next line reads it, so it has to have run before
    // this function goes on; hence the true argument. A skin without the check box counts as not
    // agreed.
    RunOnUi([this, &checked] { checked = m_c.cbxAgree && m_c.cbxAgree->IsChecked(); }, true);
    return checked;
}

int IxoWnd::ShowPrivacyBox()
{
    CPrivacyBoxWnd box(m_mgr, m_languages, GetHWND(), m_languages.GetString(L"privacy_wnd_title"),
                       m_languages.GetString(L"privacy_wnd_tip"), m_languages.GetString(L"privacy_wnd_agree_install"),
                       0, m_languages.GetString(L"privacy_wnd_not_agree"), ProgramDialogAnalytics());
    box.CenterWindow();
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros meaningless: the call changes the stacking
    // order and leaves the centred position alone.
    if (m_page == kPageDownload) SetWindowPos(box.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const int result = static_cast<int>(box.ShowModal());
    // Agreeing in the box also ticks the check box, so IsAgreementChecked answers true on a later
    // click and the box is not asked again.
    if (result == 1) {
        RunOnUi([this] {
            if (m_c.cbxAgree) m_c.cbxAgree->SetChecked(true);
        });
    }
    return result;
}

// Runs the checks from the cheapest to undo to the one that may change the folder, and writes the
// final path back before the download is posted. A return anywhere before the last line leaves the
// page where it is, ready for another click.
void IxoWnd::StartInstall()
{
    RunOnUi([this] {
        if (m_c.btnRun) m_pm.KillTimer(m_c.btnRun, TIMERID_TASKBAR_BLINK);
    });
    WaitForPrepare(5000);
    // The setting "1" short-circuits the test, so the running product is not even looked up. Any
    // other value, empty included, makes the check run; its true means "stop", the opposite of the
    // two checks below.
    if (m_mgr.productConfig.AllowRunTimeInstall != L"1" && CheckRunningProduct()) return;
    if (!CheckInstalledVersion()) return;
    // Recorded in three places once the version question is settled but before the folder is
    // checked, so a refused folder leaves the record set.
    g_isJoinExp = true;
    SetTrackString("isjoinexp", L"1");
    m_mgr.UpdateRunConfig([](RunConfig& config) { config.JoinExp = L"1"; });
    if (!CheckInstallPath()) return;

    // Read again after CheckInstallPath, because its boxes may have replaced the path. The run
    // configuration then holds it in the form WithBackslash gives, for example "D:\Apps" as
    // "D:\Apps\".
    const std::wstring base = WithBackslash(m_mgr.GetRunConfig().InstallPath);
    IxoLog(LOG_INFO, "[INFO] install base path=[%s].", UnicodeToAnsi(m_mgr.GetRunConfig().InstallPath).c_str());
    m_mgr.UpdateRunConfig([&base](RunConfig& config) { config.InstallPath = base; });

    std::wstring display;
    // Waits for the text, since display is a local filled by reference. Without an edit in the
    // skin it stays empty and the folder creation below is skipped.
    RunOnUi([this, &display] {
        if (m_c.editInstallDir) display = m_c.editInstallDir->GetText().GetData();
    }, true);
    IxoLog(LOG_INFO, "[INFO] install display path=[%s].", WideToUtf8(display).c_str());
    // The folder shown to the user is created here, ahead of the download, so that a path which
    // cannot exist is reported now and not after the package has arrived.
    if (!display.empty() && !CreateDirectories(display)) {
        IxoLog(LOG_WARN, "[WARN] install path no exist.");
        ShowMessageBox(2, std::wstring(), m_languages.GetString(L"errmsg_pathnoexist"), m_languages.GetString(L"ok"),
                       std::wstring(), false, 2);
        return;
    }
    // Posted, not called: the page change and the download thread start from the message handler,
    // after this click has returned and its busy flag is cleared.
    PostMessage(WM_DOWNLOAD_START);
}

namespace {

// The installed product's executable: its recorded name, else its path.
std::wstring InstalledProductExe(const IxoMgr& mgr)
{
    // _wtoi gives 0 for an empty or non-numeric ID, and the lookups then run with 0.
    const int pid = _wtoi(mgr.productConfig.ProductID.c_str());
    std::wstring exe = GetInstalledProductName(mgr.productConfig.ProductBrand, pid);
    if (exe.empty()) exe = GetInstalledProductPath(mgr.productConfig.ProductBrand, pid);
    return exe;
}

// Takes its argument by value because it rewrites the slashes in place. "C:/Apps/demo.exe" becomes
// "C:\Apps\demo.exe" and yields "demo.exe"; a text without a slash comes back whole.
std::wstring ExeFileName(std::wstring path)
{
    for (wchar_t& ch : path) {
        if (ch == L'/') ch = L'\\';
    }
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Returns true when the install has to stop. No known executable or no running process gives false
// without a box, as does the user's choice to have the processes ended.
bool IxoWnd::CheckRunningProduct()
{
    const std::wstring exe = InstalledProductExe(m_mgr);
    if (exe.empty()) return false;
    std::vector<DWORD> running;
    if (!GetRunningProcesses(exe, running) || running.empty()) return false;
    const std::wstring name = ExeFileName(exe);
    IxoLog(LOG_INFO, "[INFO] show product running tip, product=[%s], running process count=[%d].",
           UnicodeToAnsi(name).c_str(), static_cast<int>(running.size()));
    AnalyticsMgr::GetInstance()->TrackPop("process_detected");
    const std::wstring text = FormatPattern(256, m_languages.GetString(L"product_is_running_tip"), name.c_str());
    const int result = ShowMessageBox(1, std::wstring(), text, m_languages.GetString(L"privacy_running_close"),
                                      m_languages.GetString(L"privacy_running_continue"), false, 2);
    IxoLog(LOG_INFO, "[INFO] show product running tip, ret=[%d].", result);
    // Only the explicit button ends the user's product: a box closed any
    // other way (Alt+F4 gives 0) stops the install as "cancel" does.
    if (result != 1) {
        IxoLog(LOG_INFO, "[INFO] CheckRunning: user claimed process closed, will re-check.");
        AnalyticsMgr::GetInstance()->TrackClick("process_detected", "manual_close", 0);
        return true;
    }
    AnalyticsMgr::GetInstance()->TrackClick("process_detected", "auto_close", 0);
    IxoLog(LOG_INFO, "[INFO] CheckRunning: terminating [%d] processes.", static_cast<int>(running.size()));
    TerminateAllRunningProcesses(running);
    return false;
}

// Returns true to go on. A comparison of 1, server against installed, or an empty installed
// version passes silently; results such as 0 or -1 ask first, and then 1 from the box is the one
// answer that continues.
bool IxoWnd::CheckInstalledVersion()
{
    const std::wstring installed = GetInstalledProductVersion(m_productBrand, m_productId);
    const std::wstring& server = m_mgr.serverConfig.version;
    const int cmp = CompareVersions(server, installed);
    IxoLog(LOG_INFO, "[INFO] server_ver=[%s], installed_ver=[%s], cmp=[%d]", UnicodeToAnsi(server).c_str(),
           UnicodeToAnsi(installed).c_str(), cmp);
    if (cmp == 1 || installed.empty()) return true;
    IxoLog(LOG_INFO, "[INFO] installed.");
    AnalyticsMgr::GetInstance()->TrackPop("downloader_cover");
    const int result = ShowMessageBox(1, std::wstring(), m_languages.GetString(L"tipmsg_installed"),
                                      m_languages.GetString(L"ok"), m_languages.GetString(L"cancel"), false, 2);
    if (result == 1) {
        IxoLog(LOG_INFO, "[INFO] installed tipmsg btn_ok.");
        AnalyticsMgr::GetInstance()->TrackCoverClick(WideToUtf8(installed), "downloader_cover_yes");
        return true;
    }
    IxoLog(LOG_INFO, "[INFO] installed tipmsg btn_cancel.");
    AnalyticsMgr::GetInstance()->TrackCoverClick(WideToUtf8(installed), "downloader_cover_no");
    return false;
}

bool IxoWnd::CheckAdminPath(const std::wstring& folder)
{
    // The server's rule wins whenever it is set; the product's own value is the fallback. Just "0"
    // forbids such folders, so a rule that is empty in both places allows them.
    const std::wstring rule = m_mgr.serverConfig.is_allow_install_admin_path.empty()
                                  ? m_mgr.productConfig.IsAllowInstallAdminPath
                                  : m_mgr.serverConfig.is_allow_install_admin_path;
    if (rule != L"0" || !IsAdminPath(folder)) return true;
    // The box's answer is not read: whichever button closes it, the folder is refused and the
    // caller has to stop.
    ShowMessageBox(1, std::wstring(), m_languages.GetString(L"tipmsg_adminpath"), m_languages.GetString(L"ok"),
                   m_languages.GetString(L"cancel"), false, 2);
    return false;
}

// The callback both boxes of CheckInstallPath receive; popName tells the click statistics which
// box it came from. Storing the folder in the run configuration is what carries the choice back to
// the loop, while the two edits and the space line are brought into step with it.
void IxoWnd::OnInstallFolderChanged(const std::string& popName, const std::wstring& folder)
{
    AnalyticsMgr::GetInstance()->TrackClick(popName, "installation_folder_changed", 0);
    m_mgr.UpdateRunConfig([&folder](RunConfig& config) { config.InstallPath = folder; });
    setEditInstallPathDownload(folder);
    setEditInstallFolder(folder);
    UpdateSpaceInfo_PrivacyPostpone();
    m_mgr.UpdateInstallerStorageFolder();
}

// Loops until the folder passes or the user gives up. Each pass tests the admin rule, then write
// access, then free space, and starts over after a box that may have changed something, so a newly
// chosen folder goes through all three tests again.
bool IxoWnd::CheckInstallPath()
{
    IxoLog(LOG_INFO, "[INFO] check install path, begin.");
    // Each part brings its own backslash and vanishes when empty: brand "Brand" and name "Demo"
    // give "Brand\Demo\", a missing brand gives "Demo\".
    const std::wstring suffix =
        (m_productBrand.empty() ? std::wstring() : m_productBrand + L"\\") +
        (m_mgr.GetStartupProductName().empty() ? std::wstring() : m_mgr.GetStartupProductName() + L"\\");
    bool usable = false;
    for (;;) {
        // Two forms of the same path: the trimmed one is tested, the stored one is handed to the
        // boxes and compared afterwards to see whether the user picked another folder.
        const std::wstring before = m_mgr.GetRunConfig().InstallPath;
        const std::wstring dir = TrimBlanks(before);
        if (!CheckAdminPath(dir)) break;
        if (!IsFolderWritable(dir)) {
            IxoLog(LOG_WARN, "[WARN] check dir=[%s] no write access.", UnicodeToAnsi(dir).c_str());
            AnalyticsMgr::GetInstance()->TrackPop("invalid_installation_path");
            const int result = ShowMessageBox(
                1, m_languages.GetString(L"instal_adminpath"), m_languages.GetString(L"unavailable_dir_tip"),
                m_languages.GetString(L"continue_to_install"), std::wstring(), false, 3, std::wstring(), before,
                suffix, [this](const std::wstring& folder) { OnInstallFolderChanged("invalid_installation_path", folder); });
            if (result != 1) {
                IxoLog(LOG_INFO, "[INFO] unavailable dir, close.");
                break;
            }
            AnalyticsMgr::GetInstance()->TrackClick("invalid_installation_path", "install", 0);
            const std::wstring now = m_mgr.GetRunConfig().InstallPath;
            if (now != before) IxoLog(LOG_INFO, "[INFO] unavailable dir, user changed path to=[%s].", UnicodeToAnsi(now).c_str());
            // Result 1 alone proves nothing about the folder, since the user may have pressed on
            // without changing it. The next pass checks it again and shows the box again if need
            // be.
            continue;
        }
        if (m_mgr.CheckInstallSpace(dir, true)) {
            usable = true;
            break;
        }
        AnalyticsMgr::GetInstance()->TrackPop("error_full_disk");
        // Unfolds the install area in privacy mode before the box asks about the folder.
        if (m_mgr.IsPrivacyMode()) RunOnUi([this] { showInstallArea_PrivacyMode(true); });
        IxoLog(LOG_INFO, "[INFO] show not enough disk space tip.");
        const std::wstring text =
            m_languages.GetString(L"not_enough_disk_space") + L" " + m_languages.GetString(L"change_dir_or_clean_disk");
        const int result = ShowMessageBox(
            4, m_languages.GetString(L"Lbl_DiskFull"), text, m_languages.GetString(L"continue_to_install"),
            m_languages.GetString(L"clean_disk"), false, 3, std::wstring(), before, suffix,
            [this](const std::wstring& folder) { OnInstallFolderChanged("error_full_disk", folder); });
        IxoLog(LOG_INFO, "[INFO] show not enough disk space tip, ret=[%d].", result);
        if (result == 1) {
            AnalyticsMgr::GetInstance()->TrackClick("error_full_disk", "install", 0);
            const std::wstring now = m_mgr.GetRunConfig().InstallPath;
            if (now != before) IxoLog(LOG_INFO, "[INFO] disk space, user changed path to=[%s].", UnicodeToAnsi(now).c_str());
            continue;
        }
        if (result == 2) {
            IxoLog(LOG_INFO, "[INFO] call clean_mgr.");
            AnalyticsMgr::GetInstance()->TrackClick("error_full_disk", "clean_disk", 0);
            // Cleaning changes the free space, not the path, so the same folder is tested again on
            // the next pass whatever the cleaner returned.
            const int ret = RunDiskCleaner(dir);
            IxoLog(LOG_INFO, "[INFO] call clean_mgr, ret=[%d].", ret);
            m_mgr.UpdateSaveFolder();
            continue;
        }
        IxoLog(LOG_WARN, "[WARN] close not enough disk space tip.");
        AnalyticsMgr::GetInstance()->TrackClick("error_full_disk", "install_error_close", 0);
        // Closing the box is not yet a refusal. The space is tested once more with false in place
        // of true, and the install goes on if that passes; the log line below names the package
        // size as what was missing otherwise.
        usable = m_mgr.CheckInstallSpace(dir, false);
        if (!usable) IxoLog(LOG_ERROR, "[ERROR] disk space less then package size.");
        break;
    }
    IxoLog(LOG_INFO, "[INFO] check install path, end ret=[%d].", usable ? 1 : 0);
    return usable;
}
