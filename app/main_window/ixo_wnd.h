#pragma once
// IxoWnd: the installer's main window. A borderless skinned window 600 pixels
// wide ("skin.xml") that shows one of three pages: the start page, the
// download page and the failed page. It owns the prepare, download and
// install threads, receives the installer core's reports through its
// IxoNotifyHandler side, keeps the tray icon and the taskbar button, opens the
// installer's dialogs and runs the closing sequence.
//
// Threads: the window and its controls belong to the UI thread. The worker
// threads and the engine's callbacks never touch a control, a page, a timer
// or the banner themselves: they hand the change to the UI thread through
// RunOnUi (see ui_thread_calls.cpp), and every such hand-over reads
// "RunOnUi(...)". The engine's callbacks only ever post.
//
// The object is created by the start-up with the manager and the language
// table it works on (the program's globals, or a test's), and deletes itself
// when its window is destroyed.
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/dialogs/mask_wnd.h"
#include "app/dialogs/redeem_box_wnd.h"
#include "app/main_window/window_messages.h"
#include "installer/ixo_mgr.h"
#include "installer/lang_table.h"
#include "uiframework/controls/web_browser_events.h"
#include "uiframework/core/window/window_impl_base.h"

namespace SkinUI {
class CButtonUI;
class CCheckBoxUI;
class CComboUI;
class CControlUI;
class CEditUI;
class CLabelUI;
class CProgressUI;
class CWebBrowserUI;
class CRichEditUI;
}  // namespace SkinUI

class CMessageBoxWnd;
class CWebBrowserEventHandlerEx;

// The window's own message that carries a closure to the UI thread (RunOnUi).
const UINT WM_RUN_ON_UI = WM_APP + 300;
// Runs the closure a WM_RUN_ON_UI carries and frees it.
LRESULT RunPostedUiCall(LPARAM lParam);

// Paint-manager timers of the window's controls, and the window's own.
enum IxoTimerId : UINT {
    TIMERID_PROGRESS = 1982,          // "progress_download", 1000 ms
    TIMERID_BANNER = 1988,            // "web_license", 10 ms, one tick
    TIMERID_TASKBAR_BLINK = 1990,     // "btn_run", 500 ms
    TIMERID_CANCEL_CHECK = 1998,      // Win32 timer of the window, 500 ms
};

// The track value "closetype": how the run ended.
enum IxoCloseType : int {
    CLOSETYPE_INSTALLED = 0,
    CLOSETYPE_TRAY_EXIT = 1,
    CLOSETYPE_SYSTEM_CLOSE_FAILED = 2,
    CLOSETYPE_START_PAGE = 3,
    CLOSETYPE_CRASH = 5,
    CLOSETYPE_DOWNLOAD_PAGE_LINK = 8,
    CLOSETYPE_FAILED_PAGE_CLOSE = 9,
    CLOSETYPE_REPORT_SENT = 10,
    CLOSETYPE_USER_CANCELLED = 11,
    CLOSETYPE_NOT_SUPPORT_X86 = 12,
    CLOSETYPE_PRIVACY_CANCEL = 13,
};

// The tray's commands.
enum IxoTrayCommand : UINT {
    IDM_TRAY_EXIT = 520,
    IDM_TRAY_OPEN = 521,
};

class IxoWnd : public SkinUI::WindowImplBase,
               public SkinUI::CWebBrowserEventHandler,
               public IxoNotifyHandler,
               public IRedeemBoxOwner {
    SKINUI_DECLARE_MESSAGE_MAP()

public:
    IxoWnd(HINSTANCE instance, IxoMgr& mgr, LangTable& languages);
    ~IxoWnd() override;

    // ---- SkinUI::WindowImplBase -----------------------------------------
    const wchar_t* GetWndClassName() const override { return L"IXO"; }
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroyed(HWND hwnd) override;
    void InitWindow() override;
    void OnClick(SkinUI::TNotifyMsg& msg) override;
    SkinUI::CUIString GetSkinSource() override { return L"skin.xml"; }
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void Notify(SkinUI::TNotifyMsg& msg) override;
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    SkinUI::CControlUI* CreateControl(const wchar_t* className) override;

    // ---- SkinUI::CWebBrowserEventHandler (the banner page) -----------------
    void NavigateError(SkinUI::CWebBrowserUI* webBrowser, IDispatch* dispatch, VARIANT* url, VARIANT* frame,
                       VARIANT* statusCode, VARIANT_BOOL* cancel) override;
    void DocumentComplete(SkinUI::CWebBrowserUI* webBrowser, IDispatch* dispatch, VARIANT* url) override;
    HRESULT GetHostInfo(SkinUI::CWebBrowserUI* webBrowser, DOCHOSTUIINFO* info) override;

    // ---- IxoNotifyHandler --------------------------------------------------
    void OnFinished(TaskInfo& task, int result) override;
    void OnProgress(int64_t total, int64_t downloaded, int taskCount, int activeCount) override;
    void OnInstall(TaskInfo& task, int result) override;

    // ---- IRedeemBoxOwner ---------------------------------------------------
    bool IsAgreementChecked() override;
    int ShowPrivacyBox() override;

    // ---- pages and boxes (pages.cpp) -------------------------------------
    void ShowBeforePage();
    void ShowDownloadPage();
    void ShowFailedPage();
    // Shows and enables the caption's close and minimise buttons.
    void ShowCaptionButtons();
    // Puts the mask of the download page back on top of the window, where
    // an activation of the window has covered it.
    void RaiseMask();
    // The installer's message box: kind 0 information, 1 warning, 2 error,
    // 3 no icon, 4 disk full; design 0 narrow, 2 wide, 3 wide with the folder
    // row. Texts come from the language table already. The close code: 1 main
    // button, 2 cancel, 7 grey, 8 close, 0 otherwise. May run on any thread
    // but an engine callback's.
    int ShowMessageBox(int kind, const std::wstring& title, const std::wstring& text, const std::wstring& okText,
                       const std::wstring& cancelText, bool showClose, int design,
                       const std::wstring& greyText = std::wstring(), const std::wstring& folder = std::wstring(),
                       const std::wstring& folderSuffix = std::wstring(),
                       std::function<void(const std::wstring&)> pathCallback = nullptr);
    void ShowBannerContent();

    // ---- start page (start_page.cpp) -------------------------------------
    void ApplyLanguageTexts();
    void FilterLanglist(const std::wstring& allowed);
    void OnItemSelect(SkinUI::TNotifyMsg& msg);
    void LayoutAgreementRow();
    void ShowExtendAera(int kind);
    int GetExtendHeight();
    std::wstring GetLumahubOfferText();
    void setEditInstallFolder(const std::wstring& base);
    void OnSelectFolder();
    void OnPolicyLink(const std::wstring& url, int kind, const char* button);

    // ---- install click and folder checks (install_click.cpp) --------------
    void OnInstallClick();
    void StartInstall();
    bool CheckRunningProduct();
    bool CheckInstalledVersion();
    bool CheckAdminPath(const std::wstring& folder);
    bool CheckInstallPath();
    // The folder row's callback of the boxes that let the user pick another
    // install folder.
    void OnInstallFolderChanged(const std::string& popName, const std::wstring& folder);

    // The window's boxes open on several threads: each is recorded with the
    // thread that runs it while it is open, so that the run's end can close
    // every one of them.
    bool AnyBoxOpen();
    void CloseOpenBoxes();

    // ---- worker threads (worker_threads.cpp) ------------------------------
    static unsigned __stdcall PrepareThreadProc(void* window);
    static unsigned __stdcall DownloadThreadProc(void* window);
    static unsigned __stdcall InstallThreadProc(void* window);
    void Prepare();
    void Download();
    void Install();

    // ---- progress (progress.cpp) -------------------------------------------
    bool IsInstallPhase() const;
    void OnProgressTick();

    // ---- results, retries and the failed page (results.cpp) ---------------
    void WaitRunningProductClosed();
    // A failed download: tried again while the budget lasts, else the run
    // gives up. Any thread.
    void RetryOrGiveUpDownload(TaskInfo& task);
    void GiveUp();
    static unsigned __stdcall AskDiskFullThread(void* param);
    void OnTextChanged(SkinUI::TNotifyMsg& msg);
    void OnDownloadPackageClick();
    void OnHelpClick();
    void SendErrorReport();

    // ---- tray icon and taskbar button (tray_taskbar.cpp) -------------------
    bool ShowTrayIcon(HICON icon, const std::wstring& text, const std::wstring& title);
    bool RemoveTrayIcon();
    bool UpdateTrayTip(const std::wstring& text);
    LRESULT OnTrayNotify(LPARAM message);
    void ShowTrayMenu(int x, int y);
    void MinimizeToTray();
    void RestoreFromTray();
    void SetTaskbarProgress(bool show, int value);
    void SetTaskbarBlink(bool on);
    void OnTaskbarBlinkTick();

    // ---- finishing and closing (closing.cpp) -------------------------------
    void OnInstallSuccess();
    void ExecuteRunProduct();
    void OnCloseClick();
    void OnSystemClose();
    // A close request from outside (WM_CLOSE): the road of the close button
    // of the page that shows, or of the system close where the page has none.
    void OnCloseRequest();
    // Hides the window and its mask together, as every ending does.
    void HideWithMask();
    void OnTrayExit();
    int ShowRedeem();
    int ShowRedeemBox(const std::string& contentUtf8);
    static unsigned __stdcall RedeemApplyThread(void* param);
    void OnApplyFinish();
    void CloseIXO();
    void OnExitApp();
    // Sets closetype and posts WM_EXIT_APP once; later endings of the same
    // run change nothing, so the close type the user caused is reported.
    void EndRun(int closeType);
    // The run's ending has begun: close requests are ignored from then on.
    bool IsEnding() const;

    // ---- privacy mode (privacy_mode.cpp) ------------------------------------
    void InitWindow_PrivacyMode();
    void InitDownloadPageControls_PrivacyMode();
    void showInstallArea_PrivacyMode(bool expanded);
    void EnterInstallPhase_PrivacyMode();
    void setEditInstallPathDownload(const std::wstring& base);
    void UpdateSpaceInfo_PrivacyPostpone();
    void OnChangePathDownload_PrivacyMode();
    void BrowseInstallPath_PrivacyMode();
    void OnClose_PrivacyMode_Download();
    static void CALLBACK ProgressCheckTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
    void Prepare_PrivacyMode();
    bool CheckAndHandleRunningProcess_PrivacyMode(const std::wstring& exePath, bool silent);
    bool ShowInstallConfirmationDlg();

    // ---- hand-over to the UI thread (ui_thread_calls.cpp) -------------------
    // Runs work on the UI thread: at once when called there; otherwise posted,
    // and with wait the caller blocks until it ran (or the run stops). The
    // engine's callbacks never wait.
    void RunOnUi(std::function<void()> work, bool wait = false);
    bool IsUiThread() const { return GetCurrentThreadId() == m_uiThreadId; }
    // Waits for a handle while pumping the calling thread's messages, so
    // boxes that worker threads open on this window keep working; false on
    // time-out.
    static bool WaitPumping(HANDLE handle, DWORD timeoutMs);
    // Waits up to timeoutMs for the prepare thread to end.
    bool WaitForPrepare(DWORD timeoutMs);
    // Once the run stops: waits (pumping on the UI thread) up to timeoutMs in
    // all for the prepare, download and install threads to end, so that the
    // window can go away without a thread still using it.
    bool WaitForWorkerThreads(DWORD timeoutMs);
    bool IsStopping() const { return m_stop.load() != 0; }

    // Test access.
    IxoMgr& Manager() { return m_mgr; }
    LangTable& Languages() { return m_languages; }
    int CurrentHeight() const { return m_curHeight; }

    // Every control of the skin the window uses; a name the skin lacks leaves
    // null, and every use tests for it.
    struct Controls {
        SkinUI::CControlUI* layCaption = nullptr;
        SkinUI::CButtonUI* btnClose = nullptr;
        SkinUI::CButtonUI* btnMinimal = nullptr;
        SkinUI::CControlUI* layBefore = nullptr;
        SkinUI::CButtonUI* btnInstall = nullptr;
        SkinUI::CCheckBoxUI* cbxAgree = nullptr;
        SkinUI::CLabelUI* lblAgree = nullptr;
        SkinUI::CButtonUI* btnPrivacy = nullptr;
        SkinUI::CLabelUI* lblAnd = nullptr;
        SkinUI::CButtonUI* btnEula = nullptr;
        SkinUI::CLabelUI* lblTail = nullptr;
        SkinUI::CLabelUI* lblTail2 = nullptr;
        SkinUI::CButtonUI* btnSettings = nullptr;
        SkinUI::CButtonUI* btnDownIcon = nullptr;
        SkinUI::CButtonUI* btnUpIcon = nullptr;
        SkinUI::CCheckBoxUI* cbxExtInstall = nullptr;
        SkinUI::CLabelUI* lblInstallDir = nullptr;
        SkinUI::CLabelUI* lblFolderBk = nullptr;
        SkinUI::CEditUI* editInstallDir = nullptr;
        SkinUI::CButtonUI* btnSelectDir = nullptr;
        SkinUI::CLabelUI* lblLanguage = nullptr;
        SkinUI::CComboUI* cmbLanguage = nullptr;
        SkinUI::CControlUI* layLicense = nullptr;
        SkinUI::CWebBrowserUI* webLicense = nullptr;
        SkinUI::CControlUI* layDownload = nullptr;
        SkinUI::CWebBrowserUI* webBanner = nullptr;
        SkinUI::CProgressUI* progressDownload = nullptr;
        SkinUI::CLabelUI* lblProgressTip = nullptr;
        SkinUI::CLabelUI* lblProgressValue = nullptr;
        SkinUI::CLabelUI* lblWaitForTimeTip = nullptr;
        SkinUI::CControlUI* layFailed = nullptr;
        SkinUI::CLabelUI* lblTitle = nullptr;
        SkinUI::CLabelUI* lblInstallFailed = nullptr;
        SkinUI::CLabelUI* lblTip[4] = {};
        SkinUI::CButtonUI* btnDownloadPkg = nullptr;
        SkinUI::CLabelUI* lblContact = nullptr;
        SkinUI::CEditUI* editContact = nullptr;
        SkinUI::CRichEditUI* editRemark = nullptr;
        SkinUI::CButtonUI* btnHelp = nullptr;
        SkinUI::CButtonUI* btnSendReport = nullptr;
        SkinUI::CControlUI* layAfter = nullptr;
        SkinUI::CButtonUI* btnRun = nullptr;
        SkinUI::CControlUI* editPackage = nullptr;
        SkinUI::CControlUI* extLayout = nullptr;
        // The download page's privacy-mode install area.
        SkinUI::CButtonUI* btnSettingPrivacy = nullptr;
        SkinUI::CButtonUI* btnDownIconPrivacy = nullptr;
        SkinUI::CButtonUI* btnUpIconPrivacy = nullptr;
        SkinUI::CLabelUI* lblInstallPathDownload = nullptr;
        SkinUI::CLabelUI* lblFolderBkPathDownload = nullptr;
        SkinUI::CEditUI* editInstallPathDownload = nullptr;
        SkinUI::CLabelUI* lineChangePathDownload = nullptr;
        SkinUI::CButtonUI* btnChangePathDownload = nullptr;
        SkinUI::CLabelUI* lblSpaceInfo = nullptr;
    };
    const Controls& GetControls() const { return m_c; }

private:
    void FindControls();
    bool IsVisible(const SkinUI::CControlUI* control) const;
    void SetClientHeight(int height);
    void StartBannerLoad();
    void NavigateBanner(const std::wstring& url);
    void ApplyTlsSupport(const char* logLine);
    // Starts the preparation thread; UI thread.
    void BeginPreparation();
    void StartPrepareThread();
    void StartDownloadThread();
    // The tasks went to the engine, or a download thread is about to hand
    // them over: a second start would hand them over again.
    bool DownloadsUnderWay();
    // Keeps a thread the window started besides its three, so that the run's
    // end waits for it too.
    void KeepSideThread(HANDLE thread);
    void RegisterBox(HWND box);
    void ForgetBox(HWND box);
    void StartProgressTimer();
    void KillProgressTimer();

    // Links.
    HINSTANCE m_instance;
    IxoMgr& m_mgr;
    LangTable& m_languages;
    DWORD m_uiThreadId = 0;
    Controls m_c;
    std::unique_ptr<CWebBrowserEventHandlerEx> m_licenseHandler;
    CMaskWnd m_mask;
    bool m_maskCreated = false;

    // Copies of the product configuration.
    int m_productId = 0;
    std::wstring m_productBrand;
    std::wstring m_productName;
    bool m_privacyExpanded = false;

    // Texts of the language table.
    std::wstring m_trayTip[3];
    std::wstring m_initialLangName;

    // The page shown, for the other threads (the controls are the UI thread's).
    enum Page { kPageStart, kPageDownload, kPageFailed };
    std::atomic<int> m_page{kPageStart};

    // Geometry.
    RECT m_windowRect = {};
    int m_curHeight = 400;
    int m_extendKind = 0;

    // Progress (progress.cpp).
    std::atomic<uint16_t> m_reportedProgress{0};
    std::atomic<double> m_exactProgress{0.0};
    float m_creep = 0.0f;
    std::atomic<uint16_t> m_shownProgress{0};
    double m_textProgress = 0.0;
    std::atomic<int> m_installerProgress{0};
    uint16_t m_maxShownProgress = 0;

    // Threads.
    std::mutex m_threadLock;  // the three handles
    std::shared_ptr<void> m_prepareThread;  // a handle that lives as long as any waiter holds it
    HANDLE m_downloadThread = nullptr;
    HANDLE m_installThread = nullptr;
    std::vector<HANDLE> m_sideThreads;  // the disk-full question's, the redeem claim's
    std::atomic<bool> m_tasksHanded{false};
    std::atomic<bool> m_confirmationShown{false};  // the install confirmation, once a run (install thread)
    bool m_installClickBusy = false;  // the install click's checks run (UI thread)
    std::atomic<bool> m_reportStarted{false};
    std::atomic<int> m_stop{0};
    std::atomic<bool> m_bannerStarted{false};
    std::atomic<bool> m_bannerDone{false};
    std::atomic<bool> m_bannerFailed{false};
    std::atomic<bool> m_exitPosted{false};
    bool m_closed = false;  // the closing sequence ran
    bool m_initialised = false;  // the window was set up: a run began
    bool m_firstPaintMarked = false;  // the first WM_PAINT was marked (MarkStart)
    bool m_prepareAfterPaint = false;  // WM_PREPARE_START waits for the next paint
    std::atomic<bool> m_productInfoPosted{false};  // the start's product series request was made

    // Retries.
    std::mutex m_retryLock;
    std::vector<int> m_retryList;
    int m_totalRetries = 0;

    // Modal state. The open boxes of every thread, and on its own the
    // privacy-mode close confirmation, whose text the progress check keeps
    // current and which it closes at the install phase (UI thread only).
    std::mutex m_boxLock;
    std::vector<HWND> m_openBoxes;
    bool m_confirmOpening = false;
    CMessageBoxWnd* m_confirmBox = nullptr;
    HWND m_confirmBoxHwnd = nullptr;
    UINT_PTR m_cancelCheckTimer = 0;
    std::atomic<bool> m_privacyFolderDialogOpen{false};

    // Tray and taskbar.
    NOTIFYICONDATAW m_notifyIcon = {};
    HICON m_trayIcon = nullptr;
    bool m_trayShown = false;
    std::atomic<bool> m_trayExit{false};
    int m_blinkCounter = 0;
    uint16_t m_maxTrayPercent = 0;
};
