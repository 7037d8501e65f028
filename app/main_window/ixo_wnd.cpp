// The main window's set-up, its window-level overrides, its message tables
// and the banner page.
#include "app/main_window/ixo_wnd.h"

#include <process.h>
#include <shellapi.h>

#include "app/bridge/bridge_pages.h"
#include "app/bridge/page_show_content.h"
#include "app/bridge/web_browser_event_handler_ex.h"
#include "app/bridge/web_browser_ex.h"
#include "app/main_window/window_text.h"
#include "app/startup/start_marks.h"
#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "installer/browsers.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "services/track/track_remarks.h"
#include "services/track/track_report.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/combo.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/progress.h"
#include "uiframework/controls/rich_edit.h"
#include "uiframework/controls/web_browser.h"

using SkinUI::CControlUI;
using SkinUI::TNotifyMsg;

// Sets the window up from its skin and turns its messages into page changes and worker threads.
// InitWindow collects the controls, applies the language and the configuration, and posts
// WM_PREPARE_START, followed by WM_DOWNLOAD_START in a fork or resumed run. HandleCustomMessage
// receives these and starts the threads, whose stored handles are set and polled under
// m_threadLock. Control events enter through Notify, which keeps three timers for itself and
// routes the rest to handlers such as OnClick. The banner page reports through the browser
// callbacks, whose flags decide when it may be shown. OnDestroyed ends the object once its threads
// have ended.
SKINUI_BEGIN_MESSAGE_MAP(IxoWnd, SkinUI::WindowImplBase)
SKINUI_ON_NOTIFY(L"click", L"", &IxoWnd::OnClick)
SKINUI_ON_NOTIFY(L"itemselect", L"", &IxoWnd::OnItemSelect)
SKINUI_ON_NOTIFY(L"textchanged", L"", &IxoWnd::OnTextChanged)
SKINUI_END_MESSAGE_MAP()

namespace {

const wchar_t kInternetSettingsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const wchar_t kSecureProtocols[] = L"SecureProtocols";
// Bits within the SecureProtocols value. Together they make 0xA00, the amount ApplyTlsSupport
// adds.
const int kTls11 = 0x200;
const int kTls12 = 0x800;
// How long a destroyed window waits for its threads before it gives up its
// object to them: longer than the install thread's longest pause.
const DWORD kThreadsEndMs = 8000;

// The page backgrounds by which the window is dragged.
const wchar_t* const kDragLayouts[] = {L"lay_main", L"lay_caption", L"lay_before", L"lay_downloading",
                                       L"lay_after", L"lay_failed", L"ExtLayout"};

// Gives null both for a name the skin lacks and for a control that does not offer the interface,
// so users of the result test it first. The cast itself is unchecked: T has to be the class that
// interfaceName stands for.
template <class T>
T* FindAs(SkinUI::CPaintManagerUI& pm, const wchar_t* name, const wchar_t* interfaceName)
{
    CControlUI* control = pm.FindControl(name);
    return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

}  // namespace

// Has to run on the thread that will own the window, because that thread's ID is kept as the UI
// thread. The product's values are copied here, so a later change to productConfig does not reach
// these members.
IxoWnd::IxoWnd(HINSTANCE instance, IxoMgr& mgr, LangTable& languages)
    : m_instance(instance), m_mgr(mgr), m_languages(languages), m_uiThreadId(GetCurrentThreadId()),
      m_licenseHandler(std::make_unique<CWebBrowserEventHandlerEx>())
{
    m_mgr.notifyHandler = this;
    // The structure's own size for this build: the shell reads the record by it.
    m_notifyIcon.cbSize = NOTIFYICONDATAW_V3_SIZE;
    const ProductConfig& config = m_mgr.productConfig;
    m_productId = _wtoi(config.ProductID.c_str());
    m_productBrand = config.ProductBrand;
    m_productName = config.ProductName;
    // Privacy mode's install area starts unfolded when FoldBottom is "0"; InitWindow reads the
    // same setting for the normal page.
    m_privacyExpanded = config.FoldBottom == L"0";
}

// Closing a thread handle does not end the thread, so the wait in OnDestroyed has to come before
// this. The preparation's handle is absent here because its shared pointer closes it.
IxoWnd::~IxoWnd()
{
    // Withdrawn only while it still points to this window, so that a handler registered later by
    // someone else is left in place.
    if (m_mgr.notifyHandler == this) m_mgr.notifyHandler = nullptr;
    if (m_trayIcon) DestroyIcon(m_trayIcon);
    if (m_downloadThread) CloseHandle(m_downloadThread);
    if (m_installThread) CloseHandle(m_installThread);
    for (HANDLE thread : m_sideThreads) CloseHandle(thread);
}

void IxoWnd::OnDestroyed(HWND hwnd)
{
    SkinUI::WindowImplBase::OnDestroyed(hwnd);
    // A window destroyed under a running run ends it: the message loop that
    // waits for the run ends too. The object goes only once no thread of the
    // window can use it any more; one that cannot end keeps it.
    m_stop = 1;
    // The exchange makes the quit message go out once even if another path has already claimed it.
    // A window that never reached InitWindow posts none.
    if (m_initialised && !m_exitPosted.exchange(true)) PostQuitMessage(0);
    if (!WaitForWorkerThreads(kThreadsEndMs)) {
        IxoLog(LOG_WARN, "[WARN] IxoWnd destroyed, worker threads still running: the window object stays.");
        return;
    }
    // Has to stay the last statement, as no member may be touched after it. It also means the
    // window must be created with new.
    delete this;
}

// Fills m_c once, so the rest of the class works with pointers instead of name lookups. A control
// missing from the skin leaves a null pointer, which is why the code tests the pointers before
// use. It has to run before anything that reads m_c.
void IxoWnd::FindControls()
{
    SkinUI::CPaintManagerUI& pm = m_pm;
    Controls& c = m_c;
    c.layCaption = pm.FindControl(L"lay_caption");
    c.btnClose = FindAs<SkinUI::CButtonUI>(pm, L"btn_close", L"Button");
    c.btnMinimal = FindAs<SkinUI::CButtonUI>(pm, L"btn_minimal", L"Button");
    c.layBefore = pm.FindControl(L"lay_before");
    c.btnInstall = FindAs<SkinUI::CButtonUI>(pm, L"btn_install", L"Button");
    c.cbxAgree = FindAs<SkinUI::CCheckBoxUI>(pm, L"cbx_agree", L"CheckBox");
    c.lblAgree = FindAs<SkinUI::CLabelUI>(pm, L"lbl_agree", L"Label");
    c.btnPrivacy = FindAs<SkinUI::CButtonUI>(pm, L"btn_privacy", L"Button");
    c.lblAnd = FindAs<SkinUI::CLabelUI>(pm, L"lbl_and", L"Label");
    c.btnEula = FindAs<SkinUI::CButtonUI>(pm, L"btn_eula", L"Button");
    c.lblTail = FindAs<SkinUI::CLabelUI>(pm, L"lbl_tail", L"Label");
    c.lblTail2 = FindAs<SkinUI::CLabelUI>(pm, L"lbl_tail2", L"Label");
    c.btnSettings = FindAs<SkinUI::CButtonUI>(pm, L"btn_settings", L"Button");
    c.btnDownIcon = FindAs<SkinUI::CButtonUI>(pm, L"btn_downIcon", L"Button");
    c.btnUpIcon = FindAs<SkinUI::CButtonUI>(pm, L"btn_upIcon", L"Button");
    c.cbxExtInstall = FindAs<SkinUI::CCheckBoxUI>(pm, L"cbx_ext_install", L"CheckBox");
    c.lblInstallDir = FindAs<SkinUI::CLabelUI>(pm, L"lbl_install_dir", L"Label");
    c.lblFolderBk = FindAs<SkinUI::CLabelUI>(pm, L"lbl_folder_bk", L"Label");
    c.editInstallDir = FindAs<SkinUI::CEditUI>(pm, L"edit_install_dir", L"Edit");
    c.btnSelectDir = FindAs<SkinUI::CButtonUI>(pm, L"btn_select_dir", L"Button");
    c.lblLanguage = FindAs<SkinUI::CLabelUI>(pm, L"lbl_language", L"Label");
    c.cmbLanguage = FindAs<SkinUI::CComboUI>(pm, L"cmb_language", L"Combo");
    c.layLicense = pm.FindControl(L"lay_license");
    c.webLicense = FindAs<SkinUI::CWebBrowserUI>(pm, L"web_license", L"WebBrowser");
    c.layDownload = pm.FindControl(L"lay_download");
    c.webBanner = FindAs<SkinUI::CWebBrowserUI>(pm, L"web_banner", L"WebBrowser");
    c.progressDownload = FindAs<SkinUI::CProgressUI>(pm, L"progress_download", L"Progress");
    c.lblProgressTip = FindAs<SkinUI::CLabelUI>(pm, L"lbl_progress_tip", L"Label");
    c.lblProgressValue = FindAs<SkinUI::CLabelUI>(pm, L"lbl_progress_value", L"Label");
    c.lblWaitForTimeTip = FindAs<SkinUI::CLabelUI>(pm, L"lbl_wait_for_time_tip", L"Label");
    c.layFailed = pm.FindControl(L"lay_failed");
    c.lblTitle = FindAs<SkinUI::CLabelUI>(pm, L"lbl_title", L"Label");
    c.lblInstallFailed = FindAs<SkinUI::CLabelUI>(pm, L"lbl_install_failed", L"Label");
    const wchar_t* const tips[4] = {L"lbl_tip1", L"lbl_tip2", L"lbl_tip3", L"lbl_tip4"};
    for (int i = 0; i < 4; ++i) c.lblTip[i] = FindAs<SkinUI::CLabelUI>(pm, tips[i], L"Label");
    c.btnDownloadPkg = FindAs<SkinUI::CButtonUI>(pm, L"btn_download_pkg", L"Button");
    c.lblContact = FindAs<SkinUI::CLabelUI>(pm, L"lbl_contact", L"Label");
    c.editContact = FindAs<SkinUI::CEditUI>(pm, L"edit_contact", L"Edit");
    c.editRemark = FindAs<SkinUI::CRichEditUI>(pm, L"edit_remark", L"RichEdit");
    c.btnHelp = FindAs<SkinUI::CButtonUI>(pm, L"btn_help", L"Button");
    c.btnSendReport = FindAs<SkinUI::CButtonUI>(pm, L"btn_send_report", L"Button");
    c.layAfter = pm.FindControl(L"lay_after");
    c.btnRun = FindAs<SkinUI::CButtonUI>(pm, L"btn_run", L"Button");
    c.editPackage = pm.FindControl(L"edit_package");
    c.extLayout = pm.FindControl(L"ExtLayout");
    c.btnSettingPrivacy = FindAs<SkinUI::CButtonUI>(pm, L"btn_settingPrivacy", L"Button");
    c.btnDownIconPrivacy = FindAs<SkinUI::CButtonUI>(pm, L"btn_downIconPrivacy", L"Button");
    c.btnUpIconPrivacy = FindAs<SkinUI::CButtonUI>(pm, L"btn_upIconPrivacy", L"Button");
    c.lblInstallPathDownload = FindAs<SkinUI::CLabelUI>(pm, L"lbl_install_path_download", L"Label");
    c.lblFolderBkPathDownload = FindAs<SkinUI::CLabelUI>(pm, L"lbl_folder_bk_path_download", L"Label");
    c.editInstallPathDownload = FindAs<SkinUI::CEditUI>(pm, L"edit_install_path_download", L"Edit");
    c.lineChangePathDownload = FindAs<SkinUI::CLabelUI>(pm, L"line_change_path_download", L"Label");
    c.btnChangePathDownload = FindAs<SkinUI::CButtonUI>(pm, L"btn_change_path_download", L"Button");
    c.lblSpaceInfo = FindAs<SkinUI::CLabelUI>(pm, L"lbl_space_info", L"Label");
}

// Takes null as "not visible", so callers can pass a member of m_c without testing it first.
bool IxoWnd::IsVisible(const CControlUI* control) const
{
    return control && control->IsVisible();
}

// Changes the height and keeps the width from m_windowRect, so InitWindow has to fill that
// rectangle first. m_curHeight keeps the value asked for, and the click handlers compare it to
// learn which area is folded out.
void IxoWnd::SetClientHeight(int height)
{
    ResizeClient(m_windowRect.right - m_windowRect.left, height);
    m_curHeight = height;
}

// Works in dependent steps: the window rectangle and the controls come first, then the language,
// then the page and the path. The last part splits by run mode: privacy mode leaves through its
// own set-up, a fork or resumed run goes straight to the download, and a normal run stays on the
// start page.
void IxoWnd::InitWindow()
{
    MarkStart("skin built");
    m_initialised = true;
    GetWindowRect(GetHWND(), &m_windowRect);
    FindControls();

    // Without a chosen language the current one is recorded, so SelectLang is filled before the
    // next line applies it.
    if (m_mgr.GetRunConfig().SelectLang.empty()) {
        const std::wstring current = m_languages.GetCurLangName();
        m_mgr.UpdateRunConfig([&current](RunConfig& config) { config.SelectLang = current; });
    }
    m_languages.SetCurLangName(m_mgr.GetRunConfig().SelectLang);
    FilterLanglist(m_mgr.productConfig.Languages);
    if (m_c.cmbLanguage) {
        // The drop-down is as high as its entries: 32 for each plus 2, so five languages give 162.
        // It is sized after the list has been filtered.
        const SIZE dropBox = {m_c.cmbLanguage->GetFixedWidth(), m_c.cmbLanguage->GetCount() * 32 + 2};
        m_c.cmbLanguage->SetDropBoxSize(dropBox);
        m_c.cmbLanguage->SetSelectedItemBkColor(0xFF1398F0);
        m_c.cmbLanguage->SetHotItemBkColor(0xFFAFDCFA);
    }
    ApplyLanguageTexts();

    if (m_c.webBanner) {
        // The window itself handles the banner's browser events, while the licence page gets a
        // separate handler below, so its events do not arrive in DocumentComplete here.
        m_c.webBanner->SetWebBrowserEventHandler(this);
        m_c.webBanner->Navigate2(L"about:blank");
    }
    // Done before the licence browser is touched and before any real page is loaded, so that the
    // protocols are on when the first secure connection is made.
    ApplyTlsSupport("[INFO] InitWindow, pre-init tls1.1 & tls1.2 support.");
    if (m_c.webLicense) {
        m_c.webLicense->SetWebBrowserEventHandler(m_licenseHandler.get());
        m_c.webLicense->Navigate2(L"about:blank");
    }
    m_trayIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(101));
    if (m_c.btnInstall) m_c.btnInstall->SetEnabled(true);
    ShowBeforePage();

    // An empty path is replaced by the default and stored as well, so the edit and the run
    // configuration start out with the same folder.
    std::wstring installPath = m_mgr.GetRunConfig().InstallPath;
    if (installPath.empty()) {
        installPath = m_mgr.GetDefaultInstallDir();
        m_mgr.UpdateRunConfig([&installPath](RunConfig& config) { config.InstallPath = installPath; });
    }
    setEditInstallFolder(installPath);
    if (m_c.cbxExtInstall && !m_mgr.GetRunConfig().AgreeExtInstall.empty()) m_c.cbxExtInstall->SetSelected(true, true);
    // Posted ahead of any WM_DOWNLOAD_START from below. Messages posted to one window keep their
    // order, so the preparation is asked for before the download that waits for it.
    PostMessage(WM_PREPARE_START);

    if (m_mgr.IsPrivacyMode()) {
        IxoLog(LOG_INFO, "[INFO] InitWindow, PRIVACYMode");
        InitWindow_PrivacyMode();
        return;
    }
    g_isJoinExp = true;
    // The fork case is tested first, so a run with both flags set is treated as a fork and not
    // marked as resumed.
    if (m_mgr.isForkInstance) {
        g_isBindReport = true;
        SetTrackString("isjoinexp", L"1");
        PostMessage(WM_DOWNLOAD_START);
    } else if (m_mgr.resume) {
        SetTrackString("resumedown", L"1");
        PostMessage(WM_DOWNLOAD_START);
    } else {
        AnalyticsMgr::GetInstance()->TrackPop("install_init");
        // Puts off loading the licence page until the message loop runs; Notify loads it at the
        // first tick and stops the timer. The branches above start a download and skip this.
        if (m_c.webLicense) m_pm.SetTimer(m_c.webLicense, TIMERID_BANNER, 10);
    }
    if (m_mgr.productConfig.FoldBottom == L"0") ShowExtendAera(1);
    LayoutAgreementRow();
    MarkStart("window initialised");
}

// Web pages of old systems need TLS 1.1 and 1.2 switched on for the current
// user; the value is left as it is at the end of the run.
void IxoWnd::ApplyTlsSupport(const char* logLine)
{
    const int value = ReadRegDword(kInternetSettingsKey, kSecureProtocols);
    // One of the two bits is enough to leave the user's setting alone. The value is changed only
    // when both are off.
    if (value & (kTls11 | kTls12)) return;
    IxoLog(LOG_INFO, "%s", logLine);
    // Both bits are known to be clear here, so adding 0xA00 sets them without a carry into others:
    // 0xA0 becomes 0xAA0. Without the test above, an addition to a bit already set would corrupt
    // the value.
    WriteRegDword(kInternetSettingsKey, kSecureProtocols, value + 0xA00);
}

// Handles the few messages that must act before or instead of the framework. Those answered with a
// plain 0 do not reach the base class; the activation and paint cases pass through it as well.
LRESULT IxoWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOVE:
        if (m_maskCreated && m_mask.GetHWND()) {
            RECT rc;
            GetWindowRect(GetHWND(), &rc);
            // The mask is a window of its own and does not move with this one, so it is carried
            // along here. Its size stays, and SWP_NOACTIVATE keeps the move from taking the focus.
            SetWindowPos(m_mask.GetHWND(), GetHWND(), rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return 0;
    case WM_ACTIVATE:
        // Windows keeps an owned window above its owner, also as the owner
        // is activated; Wine puts the activated window on top of the screen's
        // stack, over its mask. The mask is shown again once the activation
        // is done (RaiseMask looks whether a mask shows then).
        if (LOWORD(wParam) != WA_INACTIVE && m_maskCreated) PostMessage(WM_MASK_RAISE);
        return SkinUI::WindowImplBase::ProcessMessage(message, wParam, lParam);
    // OnNcHitTest reports large parts of the page as caption, and by default a double click on a
    // caption maximises or restores the window. Swallowing the message prevents that.
    case WM_NCLBUTTONDBLCLK:
    case 0x8001:
        return 0;
    case WM_PAINT: {
        if (!m_firstPaintMarked) MarkStart("first paint begins");
        const LRESULT result = SkinUI::WindowImplBase::ProcessMessage(message, wParam, lParam);
        if (!m_firstPaintMarked) MarkStart("first paint");
        m_firstPaintMarked = true;
        // Runs after the base class has painted, so the start page is on screen before the
        // preparation takes the CPU. BeginPreparation clears the flag, and later paints pass by.
        if (m_prepareAfterPaint) BeginPreparation();
        return result;
    }
    default:
        return SkinUI::WindowImplBase::ProcessMessage(message, wParam, lParam);
    }
}

// Takes Escape before the base class sees it, so the key cannot close the window. Other messages
// go on unchanged.
LRESULT IxoWnd::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        handled = true;
        return 1;
    }
    return SkinUI::WindowImplBase::MessageHandler(message, wParam, lParam, handled);
}

// Answers for the whole window and marks the message handled, so the base class does not give its
// own answer. A background named in kDragLayouts drags the window; any other point is judged by
// the caption rectangle.
LRESULT IxoWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool& handled)
{
    handled = true;
    // The casts to short keep the sign: on a monitor left of the primary one, x arrives as 0xFFF6
    // and has to become -10, not 65526.
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ScreenToClient(GetHWND(), &pt);
    CControlUI* control = m_pm.FindControl(pt);
    if (control) {
        for (const wchar_t* name : kDragLayouts) {
            // Compares the name of the control directly under the pointer, so a button lying on
            // "lay_main" does not match and falls through to the caption test.
            if (control->GetName() == name) return HTCAPTION;
        }
    }
    const RECT caption = m_pm.GetCaptionRect();
    // Right and bottom are the tested edges. With a caption ending at 600 by 40, the point (100,
    // 20) drags the window and (100, 50) belongs to the client area.
    if (pt.x >= caption.right || pt.y >= caption.bottom) return HTCLIENT;
    return HTCAPTION;
}

// Over a visible "ie" control the wheel goes to the window's previous procedure; elsewhere handled
// stays false and the usual processing continues. Wheel messages carry screen coordinates, hence
// the conversion before the test.
LRESULT IxoWnd::OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    CControlUI* ie = m_pm.FindControl(L"ie");
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ScreenToClient(GetHWND(), &pt);
    if (ie && ie->IsVisible() && PtInRect(&ie->GetPos(), pt)) {
        return CallWindowProcW(m_oldWndProc, GetHWND(), message, wParam, lParam);
    }
    handled = false;
    return 0;
}

LRESULT IxoWnd::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // the comparison: 0xF063 has to match SC_CLOSE, 0xF060, as well.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        handled = true;
        OnSystemClose();
        return 0;
    }
    return SkinUI::WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
}

// Dispatches the window's own messages. handled starts as false, and a case sets it when the
// message ends here; cases that leave it false have acted but let the message travel on.
LRESULT IxoWnd::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = false;
    switch (message) {
    case WM_RUN_ON_UI:
        handled = true;
        return RunPostedUiCall(lParam);
    case WM_COPYDATA: {
        // A page event of an installer. The text comes from another process:
        // only the bytes it declares are read, and only a whole wide text.
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // Empty, null and odd-sized data is refused: 8 bytes are four wide characters, 7 would end
        // in the middle of one.
        if (data && data->lpData && data->cbData >= sizeof(wchar_t) && data->cbData % sizeof(wchar_t) == 0) {
            const auto* text = static_cast<const wchar_t*>(data->lpData);
            // The length comes from the declared size, not from a terminator, because the sender
            // need not include one. Zeros at the end are cut off, and a text made of nothing else
            // adds no event.
            size_t length = data->cbData / sizeof(wchar_t);
            while (length > 0 && text[length - 1] == L'\0') --length;
            if (length > 0) AddPageEvent(std::wstring(text, length));
        } else {
            IxoLog(LOG_WARN, "[WARN] HandleCustomMessage, copy data refused.");
        }
        return 0;
    }
    case WM_COMMAND:
        // Only the tray's commands are the window's own. The others are the
        // native edits' notifications, which the paint manager hands back to
        // their controls: taken here, a typed contact address would never
        // reach "edit_contact" and the report could never be sent.
        if (lParam != 0) return 0;
        if (wParam == IDM_TRAY_OPEN) {
            handled = true;
            IxoLog(LOG_INFO, "[INFO] HandleCustomMessage open.");
            RestoreFromTray();
        } else if (wParam == IDM_TRAY_EXIT) {
            handled = true;
            OnTrayExit();
        }
        return 0;
    case WM_INSTALL_PROGRESS:
        IxoLog(LOG_INFO, "[INFO] receive install progress = %d.", static_cast<int>(wParam));
        // wParam is unsigned, so one upper limit also rejects negative values: -1 arrives as a
        // huge number. A rejected report leaves the last good progress in place.
        if (wParam <= 100) m_installerProgress = static_cast<int>(wParam);
        return 0;
    case WM_PREPARE_START:
        handled = true;
        // The preparation (the product series request, the server's
        // configuration, the package's size, their first TLS connections)
        // takes the CPU for a while, and nothing it brings can be shown
        // before the start page is: it begins once the window that is about
        // to paint has painted. A window with nothing to paint (the hidden
        // companion, a window painted already) begins at once.
        if (IsWindowVisible(GetHWND()) && GetUpdateRect(GetHWND(), nullptr, FALSE)) {
            // Leaves the start to the paint handler or, if it comes sooner, to WM_DOWNLOAD_START.
            m_prepareAfterPaint = true;
            return 0;
        }
        BeginPreparation();
        return 0;
    case WM_DOWNLOAD_START:
        handled = true;
        // The downloads wait for the preparation: one that waits for the
        // paint begins now (a resumed or privacy-mode run downloads at once).
        if (m_prepareAfterPaint) BeginPreparation();
        // Keeps a second request from starting a parallel download. It is tested before the page
        // changes, so a refused message leaves the display untouched.
        if (DownloadsUnderWay()) {
            IxoLog(LOG_WARN, "[WARN] WM_DOWNLOAD_START refused: the downloads are under way.");
            return 0;
        }
        ShowDownloadPage();
        StartDownloadThread();
        return 0;
    case WM_INSTALL_SUCCESS:
        handled = true;
        OnInstallSuccess();
        return 0;
    case WM_PREPARE_AND_DOWNLOAD:
        handled = true;
        // Sends the pair in the order InitWindow uses, so the preparation is asked for first. A
        // preparation already started is not repeated, as StartPrepareThread ignores the second
        // call.
        PostMessage(WM_PREPARE_START);
        PostMessage(WM_DOWNLOAD_START);
        return 0;
    case WM_BANNER_SHOW:
        handled = true;
        ShowBannerContent();
        return 0;
    case WM_MASK_RAISE:
        RaiseMask();
        handled = true;
        return 0;
    case WM_MASK_MINIMIZE:
        // Minimising is ignored while a box or the privacy folder dialog is open, so that the
        // window does not vanish beneath a question still waiting for its answer.
        if (!AnyBoxOpen() && !m_privacyFolderDialogOpen) MinimizeToTray();
        return 0;
    case WM_APPLY_FINISH:
        OnApplyFinish();
        return 0;
    case WM_MASK_CLOSE:
        OnClose_PrivacyMode_Download();
        return 0;
    case WM_BANNER_LOAD:
        handled = true;
        StartBannerLoad();
        return 0;
    case WM_EXIT_APP:
        handled = true;
        OnExitApp();
        return 0;
    case WM_TRAY_NOTIFY:
        handled = true;
        if (wParam == 101) return OnTrayNotify(lParam);
        return 0;
    default:
        return 0;
    }
}

// Timers are told apart by control and ID together. The sender is tested for null first because a
// control missing from the skin is a null member of m_c and would otherwise equal a null sender. A
// timer that matches none of the three is routed on like any other event.
void IxoWnd::Notify(TNotifyMsg& msg)
{
    if (msg.type == L"timer") {
        if (msg.sender && msg.sender == m_c.progressDownload && msg.wParam == TIMERID_PROGRESS) {
            OnProgressTick();
            return;
        }
        if (msg.sender && msg.sender == m_c.webLicense && msg.wParam == TIMERID_BANNER) {
            // Loads the licence page at the first tick and then stops its timer, which makes it a
            // one-time delay.
            m_c.webLicense->SetHomePage(m_mgr.productConfig.Url_License.c_str());
            m_c.webLicense->Refresh();
            m_pm.KillTimer(m_c.webLicense, TIMERID_BANNER);
            return;
        }
        if (msg.sender && msg.sender == m_c.btnRun && msg.wParam == TIMERID_TASKBAR_BLINK) {
            OnTaskbarBlinkTick();
            return;
        }
    }
    RouteNotify(msg);
}

// Called for class names the skin builder cannot make itself; the comparison ignores case. The new
// control is handed to the caller, and null says the name is not known here either.
CControlUI* IxoWnd::CreateControl(const wchar_t* className)
{
    if (className && _wcsicmp(className, L"WebBrowserEx") == 0) return new CWebBrowserExUI();
    return nullptr;
}

// Tells the buttons apart by control name, as the message table sends clicks from any control
// here. Most branches change the page first and then wait briefly for the preparation before the
// click is counted, so the user sees the reaction without delay.
void IxoWnd::OnClick(TNotifyMsg& msg)
{
    CControlUI* sender = msg.sender;
    if (!sender) return;
    const SkinUI::CUIString& name = sender->GetName();
    if (name == L"btn_install") {
        OnInstallClick();
    } else if (name == L"btn_close") {
        OnCloseClick();
    } else if (name == L"btn_minimal") {
        IxoLog(LOG_INFO, "[INFO] OnClick minmal.");
        MinimizeToTray();
    } else if (name == L"btn_settings" || name == L"btn_downIcon" || name == L"btn_upIcon") {
        IxoLog(LOG_INFO, "[INFO] OnClick ext_btn.");
        // The current height serves as the state: at the extended height the area folds in with 0,
        // at any other it opens as kind 1.
        ShowExtendAera(m_curHeight == GetExtendHeight() ? 0 : 1);
        WaitForPrepare(500);
        AnalyticsMgr::GetInstance()->TrackClick("install_init", "settings", 0);
    } else if (name == L"btn_eula") {
        IxoLog(LOG_INFO, "[INFO] OnClick license.");
        OnPolicyLink(m_mgr.GetUserAgreementUrl(), 2, "eula");
    } else if (name == L"btn_privacy") {
        IxoLog(LOG_INFO, "[INFO] OnClick privacy.");
        OnPolicyLink(m_mgr.GetPrivacyAgreementUrl(), 3, "privacy_policy");
    } else if (name == L"btn_select_dir") {
        IxoLog(LOG_INFO, "[INFO] OnClick slect folder.");
        OnSelectFolder();
        AnalyticsMgr::GetInstance()->TrackClick("install_init", "change_install_location", 0);
    } else if (name == L"btn_download_pkg") {
        OnDownloadPackageClick();
    } else if (name == L"btn_help") {
        OnHelpClick();
    } else if (name == L"btn_send_report") {
        SendErrorReport();
    } else if (name == L"btn_settingPrivacy" || name == L"btn_downIconPrivacy" || name == L"btn_upIconPrivacy") {
        // The settings button flips the remembered state, while the arrow buttons state their wish
        // directly: down unfolds the area and up folds it in.
        const bool toggle = name == L"btn_settingPrivacy";
        const bool down = name == L"btn_downIconPrivacy";
        IxoLog(LOG_INFO, toggle ? "[INFO] OnClick btn_settingPrivacy, privacyMode."
                                : down ? "[INFO] OnClick btn_downIconPrivacy, privacyMode."
                                       : "[INFO] OnClick btn_upIconPrivacy, privacyMode.");
        WaitForPrepare(500);
        if (toggle) {
            m_privacyExpanded = !m_privacyExpanded;
            showInstallArea_PrivacyMode(m_privacyExpanded);
        } else {
            showInstallArea_PrivacyMode(down);
        }
    } else if (name == L"btn_change_path_download") {
        IxoLog(LOG_INFO, "[INFO] OnClick, btn_change_path_download clicked.");
        // Outside privacy mode the click is logged and has no further effect.
        if (m_mgr.IsPrivacyMode()) {
            IxoLog(LOG_INFO, "[INFO] OnClick,privacyMode, calling OnChangePathDownload_PrivacyPostpone.");
            OnChangePathDownload_PrivacyMode();
        }
    }
}

// A policy link of the agreement row: the configured page in the browser,
// or else the licence area folded out at the link's anchor (or in again).
void IxoWnd::OnPolicyLink(const std::wstring& url, int kind, const char* button)
{
    if (!url.empty()) {
        OpenUrlInBrowser(url, false);
    } else {
        // Folding in needs both the open height and the same kind. With the licence area open for
        // kind 2, a second click on that link passes 0 and closes it, while a click on the kind 3
        // link passes 3 and moves there.
        ShowExtendAera(m_curHeight == 536 && m_extendKind == kind ? 0 : kind);
    }
    WaitForPrepare(500);
    AnalyticsMgr::GetInstance()->TrackClick("install_init", button, 0);
}

// ---- the banner page ------------------------------------------------------

void IxoWnd::NavigateBanner(const std::wstring& url)
{
    if (!m_c.webBanner) return;
    // The address is allowed as a bridge page before the browser is sent to it, so the permission
    // is in place when the page's scripts begin to run.
    AllowBridgePage(url);
    m_c.webBanner->SetHomePage(url.c_str());
    // The tag by which DocumentComplete knows the banner. The about:blank load of InitWindow comes
    // before it, so its completion does not normally count as the banner's.
    m_c.webBanner->SetUserData(L"banner");
    m_c.webBanner->NavigateHomePage();
}

// Loads the banner once per window. An empty address returns before m_bannerStarted is set, so a
// later WM_BANNER_LOAD can still succeed once the address is known.
void IxoWnd::StartBannerLoad()
{
    if (m_bannerStarted || !m_c.webBanner) return;
    const std::wstring url = m_mgr.productConfig.BannerImg;
    if (url.empty()) return;
    IxoLog(LOG_INFO, "[INFO] WM_BANNER_LOAD, url=[%s].", UnicodeToAnsi(url).c_str());
    // Both flags are reset before the navigation starts; done afterwards, the reset could wipe out
    // a result the browser has already reported.
    m_bannerFailed = false;
    m_bannerDone = false;
    NavigateBanner(url);
    m_bannerStarted = true;
}

// Just remembers the failure. The browser goes on to complete an error page of its own, and this
// flag keeps DocumentComplete from showing that page as the banner.
void IxoWnd::NavigateError(SkinUI::CWebBrowserUI* webBrowser, IDispatch*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL*)
{
    if (m_c.webBanner && webBrowser == m_c.webBanner) m_bannerFailed = true;
}

void IxoWnd::DocumentComplete(SkinUI::CWebBrowserUI* webBrowser, IDispatch*, VARIANT* url)
{
    const std::wstring userData = webBrowser ? std::wstring(webBrowser->GetUserData().GetData()) : std::wstring();
    std::wstring address;
    // The address arrives as a variant, so its type and pointer are tested before it is read.
    // Anything else is logged as an empty address, which does not affect the banner's handling.
    if (url && url->vt == VT_BSTR && url->bstrVal) address = url->bstrVal;
    IxoLog(LOG_INFO, "[INFO] DocumentComplete userdata = %s", WideToUtf8(userData).c_str());
    IxoLog(LOG_INFO, "[INFO] DocumentComplete: %s", WideToUtf8(address).c_str());
    if (userData != L"banner") return;
    IxoLog(LOG_INFO, "[INFO] DocumentComplete banner");
    // Set for a failed load too: it says the browser is finished, and m_bannerFailed says with
    // what outcome. It is also set while the download page is still hidden, when nothing is shown
    // yet.
    m_bannerDone = true;
    if (m_bannerStarted && m_c.webBanner && IsVisible(m_c.layDownload) && !m_bannerFailed) {
        IxoLog(LOG_INFO, "[INFO] DocumentComplete, show banner immediately.");
        // The message is handled after this function returns, so the browser is already visible by
        // the time ShowBannerContent calls into the page.
        PostMessage(WM_BANNER_SHOW);
        m_c.webBanner->SetVisible(true);
    }
}

HRESULT IxoWnd::GetHostInfo(SkinUI::CWebBrowserUI*, DOCHOSTUIINFO* info)
{
    if (info) {
        // The flags are added to those already in the structure, so whatever the caller has set is
        // kept.
        info->dwFlags |= 0x24000F;
        info->dwDoubleClick = 0;
        info->cbSize = sizeof(DOCHOSTUIINFO);
    }
    return S_OK;
}

void IxoWnd::ShowBannerContent()
{
    if (m_c.webBanner) InvokePageShowContent(m_c.webBanner);
}

// ---- threads started by the window's messages -----------------------------

void IxoWnd::BeginPreparation()
{
    // Cleared first, because both the paint handler and WM_DOWNLOAD_START test it: whichever comes
    // first starts the preparation and the other finds nothing left to do.
    m_prepareAfterPaint = false;
    StartPrepareThread();
    MarkStart("prepare thread started");
}

// Starts the preparation at most once. The lock covers the test and the assignment together, so
// two callers cannot both find the pointer empty. If the thread cannot be created the pointer
// stays empty, and a later request may try again.
void IxoWnd::StartPrepareThread()
{
    std::lock_guard<std::mutex> guard(m_threadLock);
    if (m_prepareThread) return;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &IxoWnd::PrepareThreadProc, this, 0, nullptr));
    if (!thread) return;
    // Shared ownership lets a waiter hold its own copy: the handle is closed when the last copy
    // goes, not while someone still waits on it.
    m_prepareThread = std::shared_ptr<void>(thread, [](void* handle) { CloseHandle(handle); });
}

// True once the tasks are handed over, even if the thread that did it has ended. Otherwise the
// handle is polled: a wait of 0 returns at once, and WAIT_TIMEOUT means the thread is still
// running.
bool IxoWnd::DownloadsUnderWay()
{
    if (m_tasksHanded) return true;
    std::lock_guard<std::mutex> guard(m_threadLock);
    return m_downloadThread && WaitForSingleObject(m_downloadThread, 0) == WAIT_TIMEOUT;
}

// Relies on its caller having asked DownloadsUnderWay first, since it starts a thread without
// checking. If the creation fails, a null handle is stored, which DownloadsUnderWay reads as no
// running thread, so another request can be accepted.
void IxoWnd::StartDownloadThread()
{
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &IxoWnd::DownloadThreadProc, this, 0, nullptr));
    std::lock_guard<std::mutex> guard(m_threadLock);
    // Only an ended thread is replaced (a resumed run whose folder was refused).
    if (m_downloadThread) CloseHandle(m_downloadThread);
    m_downloadThread = thread;
}

void IxoWnd::KeepSideThread(HANDLE thread)
{
    // A run starts few of them: their handles stay open until the object
    // goes, so that a waiter's copy is never closed under it.
    std::lock_guard<std::mutex> guard(m_threadLock);
    m_sideThreads.push_back(thread);
}

// Ticks once a second. The timer is tied to the progress control because Notify recognises it by
// that sender and its ID, and it goes through RunOnUi so that callers on other threads can use it.
void IxoWnd::StartProgressTimer()
{
    RunOnUi([this] {
        if (m_c.progressDownload) m_pm.SetTimer(m_c.progressDownload, TIMERID_PROGRESS, 1000);
    });
}

// Names the same control and ID as StartProgressTimer, which is what identifies the timer to the
// paint manager.
void IxoWnd::KillProgressTimer()
{
    RunOnUi([this] {
        if (m_c.progressDownload) m_pm.KillTimer(m_c.progressDownload, TIMERID_PROGRESS);
    });
}
