// The window's three worker threads: prepare (server configuration, tasks,
// languages, analytics), download (waits for the preparation, starts the
// downloads and the banner) and install (runs the installers in passes and
// asks for new downloads of what failed). None of them touches a control:
// every change of the window goes through RunOnUi.
#include <process.h>

#include <algorithm>
#include <exception>

#include "app/bridge/bridge_pages.h"
#include "app/main_window/ixo_wnd.h"
#include "app/main_window/window_text.h"
#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "foundation/system/wow64.h"
#include "installer/install_run.h"
#include "installer/installed_products.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/web_browser.h"

namespace {

const char kAnalyticsProject[] = "UA_Ixo_Web";
const char kAnalyticsTid[] = "UA-Ixo-Web";
const wchar_t kInternetSettingsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const wchar_t kSecureProtocols[] = L"SecureProtocols";

// Switches TLS 1.1 and 1.2 on for the banner when neither is; true when the
// value was written.
bool AddTlsSupport(const char* logLine)
{
    const int value = ReadRegDword(kInternetSettingsKey, kSecureProtocols);
    // One of the two bits is enough to leave the user's setting alone.
    if (value & (0x200 | 0x800)) return false;
    IxoLog(LOG_INFO, "%s", logLine);
    // Adding works like setting the bits because both are known to be clear: 0xA0 becomes 0xAA0.
    WriteRegDword(kInternetSettingsKey, kSecureProtocols, value + 0xA00);
    Sleep(300);
    return true;
}

}  // namespace

// _beginthreadex takes no member function, so the window travels as the void pointer and the work
// is done in Prepare. The window must outlive the thread.
unsigned __stdcall IxoWnd::PrepareThreadProc(void* window)
{
    if (window) static_cast<IxoWnd*>(window)->Prepare();
    return 0;
}

unsigned __stdcall IxoWnd::DownloadThreadProc(void* window)
{
    if (window) static_cast<IxoWnd*>(window)->Download();
    return 0;
}

unsigned __stdcall IxoWnd::InstallThreadProc(void* window)
{
    if (!window) return 0;
    // The install thread opens boxes with folder browsers.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static_cast<IxoWnd*>(window)->Install();
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void IxoWnd::Prepare()
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The start's first web request, once per run, ahead of everything the
    // preparation asks and of the downloads, which wait for it. Made here
    // rather than on the UI thread before the window: it took the start
    // some 30 to 40 ms of the first TLS connection, and its answer changes
    // nothing the window shows.
    if (!m_productInfoPosted.exchange(true)) m_mgr.PostProductInfo();
    // From here the preparation runs in order on this thread, while Download polls WaitForPrepare
    // and starts no task until this method has returned.
    m_mgr.PrepareDown();
    if (m_mgr.IsPrivacyMode()) Prepare_PrivacyMode();
    FilterLanglist(m_mgr.GetLanguages());
    m_mgr.InitAnalytics(kAnalyticsProject, kAnalyticsTid);
    // A stopping run skips everything that changes the window or opens a box, but still reaches
    // the CoUninitialize at the end.
    if (!IsStopping()) {
        // Copied into a local and captured by value: RunOnUi does not wait here, so the closure
        // may run after this block has ended.
        const std::wstring licenseUrl = m_mgr.GetLicenseUrl();
        RunOnUi([this, licenseUrl] {
            AllowBridgePage(licenseUrl);
            if (m_c.webLicense) m_c.webLicense->SetHomePage(licenseUrl.c_str());
        });
        const std::wstring installPath = m_mgr.GetRunConfig().InstallPath;
        // A folder in the run configuration wins over the default one.
        setEditInstallFolder(installPath.empty() ? m_mgr.GetDefaultInstallDir() : installPath);
        if (m_mgr.NeedForkInstall()) {
            IxoLog(LOG_INFO, "[INFO] show ext install.");
            const std::wstring offer = GetLumahubOfferText();
            if (!offer.empty()) {
                RunOnUi([this, offer] {
                    if (m_c.cbxExtInstall) m_c.cbxExtInstall->SetText(offer.c_str());
                    if (m_curHeight == 440) ShowExtendAera(1);
                });
            }
        }
        if (!IsWow64() && m_mgr.IsNotSupportX86()) {
            AnalyticsMgr::GetInstance()->TrackPop("error_32bit_incompatible");
            ShowMessageBox(1, m_languages.GetString(L"install_error"), m_languages.GetString(L"not_support_x86"),
                           std::wstring(), std::wstring(), true, 0);
            IxoLog(LOG_INFO, "[INFO] not support x86, exit!");
            AnalyticsMgr::GetInstance()->TrackClick("error_32bit_incompatible", "close", 0);
            EndRun(CLOSETYPE_NOT_SUPPORT_X86);
        }
    }
    // Only a successful CoInitializeEx may be balanced, and on the same thread; this is why each
    // early return in Download repeats this line.
    if (SUCCEEDED(com)) CoUninitialize();
}

void IxoWnd::Download()
{
    // Boxes of the resumed run's folder check may browse for folders.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IxoLog(LOG_INFO, "[INFO] IxoWnd Download");
    // Asked before the tasks and the install thread start, since an install made by this run would
    // change the answer.
    SetTrackString("preinstalled", IsProductInstalled(m_productBrand, m_productId) ? L"1" : L"0");

    // Waits for the preparation in slices of 100 ms. Between slices it looks for a banner address,
    // so the banner can start loading before the preparation is over, and for the stop flag, so
    // that closing is not held up.
    for (;;) {
        const std::wstring bannerUrl = m_mgr.GetBannerUrl();
        if (!m_bannerStarted && !bannerUrl.empty()) {
            m_bannerStarted = true;
            IxoLog(LOG_INFO, "[INFO] IxoWnd Download, early banner url=[%s].", UnicodeToAnsi(bannerUrl).c_str());
            AddTlsSupport("[INFO] early banner, add support tls1.1 & tls1.2.");
            // Both flags are reset before the navigation is handed over; a result set by the load
            // would otherwise be overwritten, and the wait for the banner further down would not
            // end.
            m_bannerFailed = false;
            m_bannerDone = false;
            RunOnUi([this, bannerUrl] { NavigateBanner(bannerUrl); });
        }
        // Also true when there is no prepare thread, so the loop cannot hang on a missing one.
        if (WaitForPrepare(100)) break;
        if (IsStopping()) {
            IxoLog(LOG_WARN, "[WARN] IxoWnd Download, stop.");
            if (SUCCEEDED(com)) CoUninitialize();
            return;
        }
    }
    IxoLog(LOG_INFO, "[INFO] IxoWnd Download, call ixo mgr.");
    {
        // Waiters keep their own reference: the handle closes with the last.
        std::lock_guard<std::mutex> guard(m_threadLock);
        // Once the handle is gone, later WaitForPrepare calls find nothing to wait for and return
        // true at once.
        m_prepareThread.reset();
    }
    if (IsStopping()) {
        if (SUCCEEDED(com)) CoUninitialize();
        return;
    }

    // A resumed run skipped the folder choice of a fresh one, so its folder is checked here. On
    // refusal the start page comes back, the saved configuration is deleted and no task is
    // started.
    if (m_mgr.resume && !CheckInstallPath()) {
        IxoLog(LOG_WARN, "[WARN] IxoWnd Download, stop resume.");
        RunOnUi([this] { ShowBeforePage(); });
        m_mgr.DeleteRunConfig();
        if (SUCCEEDED(com)) CoUninitialize();
        return;
    }
    if (m_mgr.NeedForkInstall()) {
        bool agreed = false;
        RunOnUi([this, &agreed] { agreed = m_c.cbxExtInstall && m_c.cbxExtInstall->IsChecked(); }, true);
        m_mgr.UpdateRunConfig([agreed](RunConfig& config) { config.AgreeExtInstall = agreed ? L"1" : L""; });
    }

    const std::wstring name = m_languages.GetCurLangName();
    const std::wstring code = m_languages.GetLangCode(name);
    IxoLog(LOG_INFO, "[INFO] lang_name=[%s], lang_code=[%s]", UnicodeToAnsi(name).c_str(), UnicodeToAnsi(code).c_str());
    // Prepare has already set the analytics up; a language other than the initial one sets them up
    // again before the event is tracked.
    if (name != m_initialLangName) {
        m_mgr.InitAnalytics(kAnalyticsProject, kAnalyticsTid);
        AnalyticsMgr::GetInstance()->Track("language_changed", std::string(), std::string());
    }
    const std::wstring installPath = m_mgr.GetRunConfig().InstallPath;
    const std::wstring defaultDir = m_mgr.GetDefaultInstallDir();
    // The second comparison keeps a mere trailing backslash from counting as a change: "C:\Apps\"
    // equals the default "C:\Apps". Case does count.
    if (installPath != defaultDir && installPath != defaultDir + L"\\") {
        IxoLog(LOG_INFO, "[INFO] install folder changed 1.");
        AnalyticsMgr::GetInstance()->Track("installation_folder_changed", std::string(), std::string());
    }

    m_mgr.BuildInstallPara(code);
    m_tasksHanded = true;
    m_mgr.StartDownTask(PT_DOTNET);
    m_mgr.StartDownTask(PT_DEPENDENT);
    m_mgr.StartDownTask(PT_PRODUCT);
    m_mgr.WriteRunConfig();
    StartProgressTimer();
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        // Test, creation and storing share one lock, so a second download thread finds the handle
        // and starts no other install thread. A failed creation leaves null, and
        // WaitForWorkerThreads then has nothing to wait for.
        if (!m_installThread) {
            IxoLog(LOG_INFO, "[INFO] IxoWnd Download, create install thread.");
            m_installThread =
                reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &IxoWnd::InstallThreadProc, this, 0, nullptr));
        }
    }

    const std::wstring url = m_mgr.GetBannerUrl();
    IxoLog(LOG_INFO, "[INFO] IxoWnd Download, banner url=[%s], early_started=[%d].", UnicodeToAnsi(url).c_str(),
           m_bannerStarted ? 1 : 0);
    bool tlsWritten = false;
    // Reached without a started banner when no address was seen in the polling loop; the address
    // is read once more above, as the preparation may have supplied it last.
    if (!m_bannerStarted) {
        if (!url.empty()) {
            m_bannerFailed = false;
            m_bannerDone = false;
            tlsWritten = AddTlsSupport("[INFO] add support tls1.1 & tls1.2.");
            m_bannerStarted = true;
            RunOnUi([this, url] { NavigateBanner(url); });
        } else {
            // No address counts as a finished, failed load, so the wait below ends at once and
            // nothing is shown.
            m_bannerFailed = true;
            m_bannerDone = true;
        }
    }
    while (!IsStopping() && !m_bannerDone) Sleep(10);
    if (!IsStopping() && m_bannerDone && !m_bannerFailed) {
        RunOnUi([this] {
            // Page and failure flag are tested on the UI thread, because both may have changed
            // between posting this closure and running it.
            if (m_page == kPageDownload && m_c.webBanner && !m_bannerFailed) {
                PostMessage(WM_BANNER_SHOW);
                m_c.webBanner->SetVisible(true);
            }
        });
    }
    if (tlsWritten) IxoLog(LOG_INFO, "[INFO] recover tls.");
    if (SUCCEEDED(com)) CoUninitialize();
}

// Works in passes until the run stops, the failed page shows or all three task groups are
// installed. A pass may ask for confirmation, tries the installs, hands failed downloads back to
// the manager and sleeps. An exception ends only its pass, since the try block lies inside the
// loop.
void IxoWnd::Install()
{
    for (;;) {
        try {
            if (IsStopping() || m_page == kPageFailed) {
                KillProgressTimer();
                return;
            }
            const bool dialogOpen = !m_mgr.IsFolderDialogIdle();
            // An open folder dialog holds the whole pass once progress is far enough. With 50
            // reported and 60 shown the pass goes on, so retries are still served, though the
            // installs below wait for an idle dialog.
            if (dialogOpen && (m_reportedProgress >= 68 || m_shownProgress >= 88)) {
                Sleep(100);
                continue;
            }
            if (!m_privacyFolderDialogOpen) {
                // The exchange must stay last in this chain: it marks the confirmation as shown,
                // and the short circuit keeps that from happening while another condition fails.
                if (m_mgr.IsPrivacyMode() && m_mgr.productConfig.InstallationConfirmation == L"1" &&
                    !m_mgr.installFolderConfirmed && m_mgr.IsFolderDialogIdle() && IsInstallPhase() &&
                    !m_confirmationShown.exchange(true)) {
                    IxoLog(LOG_INFO, "[INFO] Install: showing installation confirmation dialog.");
                    m_mgr.folderDialogOpen = true;
                    const bool confirmed = ShowInstallConfirmationDlg();
                    m_mgr.folderDialogOpen = false;
                    IxoLog(LOG_INFO, "[INFO] Install: installation confirmation dialog closed.");
                    // Not confirmed: the run ends, and the next pass returns.
                    if (!confirmed) continue;
                }
                // Tested anew, as the confirmation above may have kept the thread for long. The
                // order of the calls is the install order: InstallTask for PT_DEPENDENT is not
                // reached before PT_DOTNET is all done, nor PT_PRODUCT before PT_DEPENDENT.
                if (!m_privacyFolderDialogOpen && m_mgr.IsFolderDialogIdle() &&
                    InstallResultAllDone(m_mgr.InstallTask(PT_DOTNET)) &&
                    InstallResultAllDone(m_mgr.InstallTask(PT_DEPENDENT)) &&
                    InstallResultAllDone(m_mgr.InstallTask(PT_PRODUCT))) {
                    IxoLog(LOG_INFO, "[INFO] IxoWnd Install success.");
                    // The configuration Download wrote is removed on success, so it is not left
                    // behind for a later start.
                    m_mgr.DeleteRunConfig();
                    PostMessage(WM_INSTALL_SUCCESS);
                    KillProgressTimer();
                    return;
                }
            }
            // Goes back to the top, where the progress timer is killed and the thread returns.
            if (IsStopping()) continue;
            std::vector<int> retries;
            int total = 0;
            {
                std::lock_guard<std::mutex> guard(m_retryLock);
                // Swapping empties the shared list under the lock, and the restarts run outside
                // it. Ids added meanwhile wait for the next pass.
                retries.swap(m_retryList);
                total = m_totalRetries;
            }
            for (int id : retries) {
                IxoLog(LOG_WARN, "[WARN] IxoWnd Install, retry down task, task_id=[%d]", id);
                m_mgr.RestartDownTask(id);
            }
            // The pause grows with the retries so far: 0 gives 1000 ms, 10 gives 3000 ms, and from
            // 20 on it stays at 5000 ms.
            Sleep(static_cast<DWORD>(std::min((total + 5) * 200, 5000)));
        } catch (const std::exception& error) {
            IxoLog(LOG_ERROR, "[ERROR] IxoWnd Install, exception=[%s].", error.what());
        } catch (...) {
            IxoLog(LOG_ERROR, "[ERROR] IxoWnd Install, unknown exception.");
        }
    }
}
