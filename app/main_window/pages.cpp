// The main window's three pages and its message box.
#include "app/dialogs/message_box_wnd.h"
#include "app/main_window/ixo_wnd.h"
#include "app/main_window/owned_window_order.h"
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

void IxoWnd::RaiseMask()
{
    if (!m_maskCreated || !m_mask.GetHWND() || !IsWindowVisible(m_mask.GetHWND()) || !IsWindowVisible(GetHWND()))
        return;
    // Where the screen shows the windows' order and the mask already lies
    // above its window (always so on Windows, where an owned window stays
    // above its owner) the mask is left alone: hiding and showing it would
    // make it flicker. Under Wine the order cannot tell, and the mask is
    // shown again.
    if (ScreenFollowsWindowOrder() && LiesAboveOwner(m_mask.GetHWND(), GetHWND())) return;
    m_mask.ShowWindow(false, false);
    m_mask.ShowWindow(true, false);
}

void IxoWnd::ShowCaptionButtons()
{
    for (SkinUI::CButtonUI* button : {m_c.btnClose, m_c.btnMinimal}) {
        if (!button) continue;
        button->SetVisible(true);
        button->SetEnabled(true);
    }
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
    // The failed page is closed with its caption's buttons in every mode,
    // whatever the download page did with them (privacy mode hides the close
    // button from the install phase on and moves the minimise button there).
    ShowCaptionButtons();
    if (m_c.btnMinimal) m_c.btnMinimal->SetFixedXY(SIZE{536, 4});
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
    // Once the run ends no box opens any more.
    if (IsStopping()) return 0;
    CMessageBoxWnd box(GetHWND(), boxTitle, kind, text, okText, cancelText, showClose, design, greyText, folder,
                       folderSuffix);
    if (pathCallback) box.SetPathCallback(std::move(pathCallback));
    // The privacy-mode close confirmation is the UI thread's box that its
    // caller announced; a box of another thread is never taken for it.
    const bool confirmation = IsUiThread() && m_confirmOpening;
    if (confirmation) {
        m_confirmOpening = false;
        m_confirmBox = &box;
        m_confirmBoxHwnd = box.GetHWND();
    }
    RegisterBox(box.GetHWND());
    // The mask and the window belong to the UI thread: from another thread
    // their changes are posted there.
    const bool toggleMask = !showClose && m_maskCreated;
    if (toggleMask) RunOnUi([this] { m_mask.ShowWindow(false, false); });
    box.CenterWindow();
    if (m_page == kPageDownload) SetWindowPos(box.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    HWND parent = GetParent(box.GetHWND());
    if (!parent) parent = GetWindow(box.GetHWND(), GW_OWNER);
    if (parent) RunOnUi([parent] { EnableWindow(parent, FALSE); });
    // The run may have ended while the box was being made.
    if (IsStopping()) ::PostMessageW(box.GetHWND(), WM_CLOSE, 0, 0);
    const int result = static_cast<int>(box.ShowModal());
    if (parent) {
        RunOnUi([parent] {
            EnableWindow(parent, TRUE);
            SetForegroundWindow(parent);
        });
    }
    if (toggleMask) {
        // Not over a window that was hidden meanwhile (the tray, an ending).
        RunOnUi([this] {
            if (!IsStopping() && IsWindowVisible(GetHWND())) m_mask.ShowWindow(true, true);
        });
    }

    ForgetBox(box.GetHWND());
    if (confirmation) {
        m_confirmBox = nullptr;
        m_confirmBoxHwnd = nullptr;
    }
    return result;
}

void IxoWnd::RegisterBox(HWND box)
{
    if (!box) return;
    std::lock_guard<std::mutex> guard(m_boxLock);
    m_openBoxes.push_back(box);
}

void IxoWnd::ForgetBox(HWND box)
{
    std::lock_guard<std::mutex> guard(m_boxLock);
    for (auto it = m_openBoxes.begin(); it != m_openBoxes.end(); ++it) {
        if (*it == box) {
            m_openBoxes.erase(it);
            return;
        }
    }
}

bool IxoWnd::AnyBoxOpen()
{
    std::lock_guard<std::mutex> guard(m_boxLock);
    return !m_openBoxes.empty();
}

void IxoWnd::CloseOpenBoxes()
{
    std::vector<HWND> boxes;
    {
        std::lock_guard<std::mutex> guard(m_boxLock);
        boxes = m_openBoxes;
    }
    // Posted: each box's own thread closes it, as its close button would.
    for (HWND box : boxes) {
        if (IsWindow(box)) ::PostMessageW(box, WM_CLOSE, 0, 0);
    }
}
