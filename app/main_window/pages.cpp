// The main window's three pages and its message box.
#include "app/dialogs/message_box_wnd.h"
#include "app/main_window/ixo_wnd.h"
#include "app/main_window/window_text.h"
#include "services/analytics/analytics_mgr.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/progress.h"

void IxoWnd::ShowBeforePage()
{
    if (m_c.layBefore) m_c.layBefore->SetVisible(true);
    if (m_c.layCaption) m_c.layCaption->SetVisible(true);
    if (m_c.layDownload) m_c.layDownload->SetVisible(false);
    if (m_maskCreated && m_mask.GetHWND()) m_mask.ShowWindow(false, false);
    SetClientHeight(400);
    m_page = kPageStart;
    m_blinkCounter = 0;
    if (m_c.btnRun) m_pm.SetTimer(m_c.btnRun, TIMERID_TASKBAR_BLINK, 500);
}

void IxoWnd::ShowDownloadPage()
{
    if (m_c.btnRun) m_pm.KillTimer(m_c.btnRun, TIMERID_TASKBAR_BLINK);
    if (m_c.layBefore) m_c.layBefore->SetVisible(false);
    if (m_c.layCaption) m_c.layCaption->SetVisible(false);
    if (m_c.layDownload) m_c.layDownload->SetVisible(true);
    SetClientHeight(400);
    m_page = kPageDownload;
    if (!m_maskCreated) {
        RECT rc;
        GetWindowRect(GetHWND(), &rc);
        m_mask.SetOwnerWindow(GetHWND());
        if (m_mask.Create(GetHWND(), L"ixo_mask", 0x80B, 0, rc.left, rc.top, 640, 300)) m_maskCreated = true;
    }
    if (m_maskCreated) {
        m_mask.ShowCloseButton(m_mgr.IsPrivacyMode() && m_shownProgress < 80);
        m_mask.SetOwnerWindow(GetHWND());
        m_mask.ShowWindow(true, true);
    }
    if (m_mgr.IsPrivacyMode()) showInstallArea_PrivacyMode(m_privacyExpanded);
    AnalyticsMgr::GetInstance()->TrackPop("downloading");
}

void IxoWnd::ShowFailedPage()
{
    if (m_c.lblTitle) m_c.lblTitle->SetText(m_mgr.GetProductDisplayName().c_str());
    if (m_c.layBefore) m_c.layBefore->SetVisible(false);
    if (m_c.layCaption) m_c.layCaption->SetVisible(true);
    if (m_c.layDownload) m_c.layDownload->SetVisible(false);
    if (m_maskCreated && m_mask.GetHWND()) m_mask.ShowWindow(false, false);
    if (m_c.layAfter) m_c.layAfter->SetVisible(false);
    if (m_c.layFailed) m_c.layFailed->SetVisible(true);
    m_page = kPageFailed;
    if (m_c.progressDownload) m_pm.KillTimer(m_c.progressDownload, TIMERID_PROGRESS);
    AnalyticsMgr::GetInstance()->TrackPop("error_installation");
}

int IxoWnd::ShowMessageBox(int kind, const std::wstring& title, const std::wstring& text, const std::wstring& okText,
                           const std::wstring& cancelText, bool showClose, int design, const std::wstring& greyText,
                           const std::wstring& folder, const std::wstring& folderSuffix,
                           std::function<void(const std::wstring&)> pathCallback)
{
    std::wstring boxTitle = title;
    if (boxTitle.empty()) {
        if (kind == 0) boxTitle = m_languages.GetString(L"information");
        if (kind == 1) boxTitle = m_languages.GetString(L"warning");
        if (kind == 2) boxTitle = m_languages.GetString(L"error");
    }
    m_modalBoxOpen = true;
    CMessageBoxWnd box(GetHWND(), boxTitle, kind, text, okText, cancelText, showClose, design, greyText, folder,
                       folderSuffix);
    if (pathCallback) box.SetPathCallback(std::move(pathCallback));
    if (m_mgr.IsPrivacyMode()) {
        m_openBoxHwnd = box.GetHWND();
        if (m_closePending) m_openBox = &box;
    }
    // The mask and the window belong to the UI thread: from another thread
    // their changes are posted there.
    const bool toggleMask = !showClose && m_maskCreated;
    if (toggleMask) RunOnUi([this] { m_mask.ShowWindow(false, false); });
    box.CenterWindow();
    if (m_page == kPageDownload) SetWindowPos(box.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    HWND parent = GetParent(box.GetHWND());
    if (!parent) parent = GetWindow(box.GetHWND(), GW_OWNER);
    if (parent) RunOnUi([parent] { EnableWindow(parent, FALSE); });
    const int result = static_cast<int>(box.ShowModal());
    if (parent) {
        RunOnUi([parent] {
            EnableWindow(parent, TRUE);
            SetForegroundWindow(parent);
        });
    }
    if (toggleMask) RunOnUi([this] { m_mask.ShowWindow(true, true); });

    m_openBoxHwnd = nullptr;
    m_openBox = nullptr;
    m_modalBoxOpen = false;
    return result;
}
