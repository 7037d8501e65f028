/*
 * Runs a dialog that shows the install folder and confirms by itself when its countdown ends. The
 * constructor copies the configured path and creates the window; InitWindow finds the controls,
 * lays them out below the measured title and starts the timer. Ticks arrive through
 * ProcessMessage, lower m_countdown and refresh the button text. The count's end, the install
 * button and WM_CLOSE all leave m_confirmed true. The IxoMgr and LangTable are kept as pointers
 * and must outlive the dialog.
 */
#include "app/dialogs/install_confirm_wnd.h"

#include <algorithm>

#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/folder_browse.h"
#include "app/dialogs/text_measure.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "installer/lang_table.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"

SKINUI_BEGIN_MESSAGE_MAP(CInstallConfirmWnd, SkinUI::WindowImplBase)
    SKINUI_ON_NOTIFY(L"click", L"", &CInstallConfirmWnd::OnClick)
SKINUI_END_MESSAGE_MAP()

namespace {

// One tick per second, to match the seconds shown on the install button.
const UINT kCountdownPeriodMs = 1000;

const int kWidth = 450;
// The title's column ends where the install button does, 30 pixels inside
// the window: a title measured wider would wrap beyond the window's edge.
const int kTextLeft = 106;
const int kTextRight = 420;
// 420 - 106 gives a column of 314 pixels, used both for measuring the title and for placing it.
const int kTitleWidth = kTextRight - kTextLeft;
// The install button grows leftwards from the same edge up to this width.
const int kButtonMaxWidth = 390;

}  // namespace

CInstallConfirmWnd::CInstallConfirmWnd(IxoMgr& mgr, const LangTable& lang, HWND parent)
    : m_installPath(mgr.GetRunConfig().InstallPath), m_mgr(&mgr), m_lang(&lang) {
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] CInstallConfirmWnd: installPath=[%s]",
                           UnicodeToAnsi(m_installPath).c_str());
    // Creating a window sends it messages before the call returns, so the path and both pointers
    // are set in the initializer list, ahead of this call.
    Create(parent, L"installconfirm", kInstallerDialogStyle, 0);
}

const wchar_t* CInstallConfirmWnd::GetWndClassName() const { return L"ixo_installconfirm"; }

SkinUI::CUIString CInstallConfirmWnd::GetSkinSource() { return SkinUI::CUIString(L"installconfirm.xml"); }

LRESULT CInstallConfirmWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
    return HitTestDialogBackground(m_hWnd, m_pm, lParam);
}

// Builds the text shown in the edit: D:\Apps with brand B and product P gives D:\Apps\B\P\. An
// empty brand or product is left out together with its backslash. The result is not stored in
// m_installPath, otherwise a second call would append the names again.
std::wstring CInstallConfirmWnd::DisplayFolder() const {
    std::wstring folder = WithTrailingBackslash(m_installPath);
    const std::wstring& brand = m_mgr->productConfig.ProductBrand;
    if (!brand.empty()) folder += brand + L'\\';
    const std::wstring product = m_mgr->GetStartupProductName();
    if (!product.empty()) folder += product + L'\\';
    return folder;
}

std::wstring CInstallConfirmWnd::InstallButtonText() const {
    // The bounded formatter reads "%s" as the wide text it is, at any length.
    SkinUI::CUIString text;
    text.Format(L"%s (%ds)", m_lang->GetString(L"Btn_Install").c_str(), m_countdown);
    return text.GetData();
}

void CInstallConfirmWnd::InitWindow() {
    using namespace SkinUI;
    // A pointer stays null when the skin lacks the control or has another kind under its name, so
    // direct calls below are guarded.
    m_title = FindDialogControl<CLabelUI>(m_pm, L"lbl_title", L"Label");
    m_folderBk = FindDialogControl<CLabelUI>(m_pm, L"lbl_folder_bk", L"Label");
    m_icon = FindDialogControl<CLabelUI>(m_pm, L"lab_icon", L"Label");
    m_folderEdit = FindDialogControl<CEditUI>(m_pm, L"edit_path", L"Edit");
    m_browseButton = FindDialogControl<CButtonUI>(m_pm, L"btn_browse", L"Button");
    m_browseLine = FindDialogControl<CLabelUI>(m_pm, L"line_browse", L"Label");
    m_installButton = FindDialogControl<CButtonUI>(m_pm, L"btn_install", L"Button");

    DialogTextMeasure measure(m_hWnd, m_pm);
    m_pm.SetRoundCorner(12, 12);

    // The title wraps within its column and the whole dialog grows with it.
    const std::wstring title = m_lang->GetString(L"change_install_location");
    int titleHeight = 24;
    if (m_title) {
        m_title->SetText(title.c_str());
        // A title measured lower than 24 pixels still takes 24, which keeps the rows below from
        // moving up.
        titleHeight = std::max(measure.WrappedHeight(m_pm.GetFont(m_title->GetFont()), title, kTitleWidth), 24);
        PlaceControl(m_title, kTextLeft, 22, kTitleWidth, titleHeight);
    }
    PlaceControl(m_icon, 30, 22, 56, 56);

    const int top = titleHeight;
    // With a title of 24 pixels the folder background spans 70 to 102 and the edit 71 to 101, one
    // pixel inside it above and below.
    SetPosAttribute(m_folderBk, kTextLeft, top + 46, 390, top + 78);
    SetPosAttribute(m_folderEdit, kTextLeft + 1, top + 47, 361, top + 77);
    if (m_folderEdit) m_folderEdit->SetText(DisplayFolder().c_str());
    SetPosAttribute(m_browseButton, 361, top + 50, 385, top + 74);
    if (m_browseButton) SetPosAttribute(m_browseLine, 358, top + 46, 359, top + 78);

    // A long text is cut to the widest button, never wider.
    const std::wstring buttonText = InstallButtonText();
    int buttonWidth = 92;
    if (m_installButton) {
        if (measure.IsValid()) {
            const int textWidth = measure.TextWidth(m_pm.GetFont(m_installButton->GetFont()), buttonText);
            // The text gets 30 pixels of room, within 92 and 390: a text of 50 gives 92, one of
            // 100 gives 130 and one of 400 gives 390. Later ticks change the text but not this
            // width.
            buttonWidth = std::min(std::max(textWidth + 30, 92), kButtonMaxWidth);
        }
        // The right edge stays at 420, so a button 130 wide starts at 290.
        PlaceControl(m_installButton, kTextRight - buttonWidth, titleHeight + 106, buttonWidth, 28);
        m_installButton->SetText(buttonText.c_str());
    }

    // The button ends at titleHeight + 134, which leaves 18 pixels below it; a title of 24 gives a
    // window height of 176.
    const int height = std::max(titleHeight + 152, 166);
    // The main layout takes the window's full size, and its uncovered parts are where the dialog
    // can be dragged.
    if (CControlUI* main = m_pm.FindControl(L"lay_main")) {
        main->SetFixedWidth(kWidth);
        main->SetFixedHeight(height);
    }
    ResizeDialog(m_hWnd, kWidth, height);

    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] CInstallConfirmWnd::InitWindow: titleH=%d, iconRowTop=%d, folderTop=%d, btnW=%d, "
                           "wndH=%d",
                           titleHeight, titleHeight + 34, titleHeight + 46, buttonWidth, height);
    ::SetTimer(m_hWnd, TIMERID_CONFIRM_COUNTDOWN, kCountdownPeriodMs, nullptr);
}

LRESULT CInstallConfirmWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The countdown's own tick ends here; timers with other ids go on to the base class.
    if (message == WM_TIMER && wParam == TIMERID_CONFIRM_COUNTDOWN) {
        OnCountdownTick();
        return 0;
    }
    if (message == WM_CLOSE) {
        ::KillTimer(m_hWnd, TIMERID_CONFIRM_COUNTDOWN);
        // Closing the window counts as consent, not as cancelling. The flag is set before the base
        // class handles the close, so it is in place when the window goes away.
        m_confirmed = true;
    }
    return SkinUI::WindowImplBase::ProcessMessage(message, wParam, lParam);
}

void CInstallConfirmWnd::OnCountdownTick() {
    // A tick already queued when the count ended changes nothing.
    if (m_countdown <= 0) return;
    // From a count of 3 the ticks show 2 and 1, and the third confirms without showing 0.
    --m_countdown;
    if (m_countdown > 0) {
        if (m_installButton) m_installButton->SetText(InstallButtonText().c_str());
        return;
    }
    Confirm();
}

// The common end of the countdown and the install button. The timer stops and the flag is set
// before Close, so whoever reads the result after closing finds it complete.
void CInstallConfirmWnd::Confirm() {
    ::KillTimer(m_hWnd, TIMERID_CONFIRM_COUNTDOWN);
    m_confirmed = true;
    Close(1);
}

// Clicks go straight to OnClick; other notifications stop here and are not handed to the base
// class.
void CInstallConfirmWnd::Notify(SkinUI::TNotifyMsg& msg) {
    if (msg.type == L"click") OnClick(msg);
}

void CInstallConfirmWnd::OnClick(SkinUI::TNotifyMsg& msg) {
    if (!msg.sender) return;
    const SkinUI::CUIString name = msg.sender->GetName();
    if (name == L"btn_install") {
        Confirm();
    } else if (name == L"btn_browse") {
        Browse();
    }
}

void CInstallConfirmWnd::Browse() {
    // The count pauses while the folder dialog is open.
    HWND hwnd = m_hWnd;
    ::KillTimer(hwnd, TIMERID_CONFIRM_COUNTDOWN);
    // This call blocks in a message loop that also dispatches timer messages, so a running
    // countdown could confirm the install while the user is still choosing.
    const std::wstring folder = BrowseDialogFolder(hwnd);
    // The folder dialog's loop dispatches everything queued for this thread:
    // a dialog closed meanwhile is confirmed as it stands.
    if (!::IsWindow(hwnd) || m_hWnd != hwnd) return;
    // A cancelled choice keeps the old path. In both cases the timer restarts below with
    // m_countdown as it was, so the count goes on and does not begin anew.
    if (!folder.empty()) {
        m_installPath = folder;
        if (m_folderEdit) m_folderEdit->SetText(DisplayFolder().c_str());
    }
    ::SetTimer(hwnd, TIMERID_CONFIRM_COUNTDOWN, kCountdownPeriodMs, nullptr);
}
