/*
 * Keeps a skinned overlay window tied to its owner window: moving the overlay moves the owner,
 * clicks on its buttons become messages sent to the owner, and a tip can be shown for a limited
 * time. InitWindow looks the controls up and OnDestroyed clears them, so the methods between test
 * each pointer before use. PopRedeemTips starts a window timer, and HandleCustomMessage ends it
 * and hides the tip. SetOwnerWindow has to be called before the first move or click for the owner
 * to be reached.
 */
#include "app/dialogs/mask_wnd.h"

#include "app/dialogs/dialog_controls.h"
#include "app/main_window/window_messages.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/label.h"
#include "uiframework/core/render/render_engine.h"

using SkinUI::CButtonUI;
using SkinUI::CLabelUI;

namespace {

// The tip's font, in which its text is measured for the log.
const int kTipFont = 14;

}  // namespace

SKINUI_BEGIN_MESSAGE_MAP(CMaskWnd, SkinUI::WindowImplBase)
    SKINUI_ON_NOTIFY(L"click", L"", &CMaskWnd::OnClick)
SKINUI_END_MESSAGE_MAP()

const wchar_t* CMaskWnd::GetWndClassName() const { return L"ixo_mask"; }

SkinUI::CUIString CMaskWnd::GetSkinSource() { return SkinUI::CUIString(L"mask.xml"); }

void CMaskWnd::InitWindow()
{
    m_pBtnMinimal = FindDialogControl<CButtonUI>(m_pm, L"btn_minimal", L"Button");
    m_pBtnClose = FindDialogControl<CButtonUI>(m_pm, L"btn_close", L"Button");
    m_pBtnCloseTip = FindDialogControl<CButtonUI>(m_pm, L"btn_close_tip", L"Button");
    m_pLblBkg = FindDialogControl<CLabelUI>(m_pm, L"lbl_tips_bkg", L"Label");
    m_pLblTip = FindDialogControl<CLabelUI>(m_pm, L"lbl_tips", L"Label");
    // The tip starts hidden, whatever the skin says.
    ShowRedeemTip(false);
}

void CMaskWnd::ShowRedeemTip(bool show)
{
    // The background stands for the whole tip: without it nothing changes, while a missing text or
    // close button is merely skipped.
    if (!m_pLblBkg) {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] ShowRedeemTip error , m_pLblBkg is null");
        return;
    }
    m_pLblBkg->SetVisible(show);
    if (m_pLblTip) m_pLblTip->SetVisible(show);
    if (m_pBtnCloseTip) m_pBtnCloseTip->SetVisible(show);
}

void CMaskWnd::PopRedeemTips(const std::string& utf8Text)
{
    if (!m_pLblTip) {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] ShowRedeemTip error , m_pLblTip is null");
        return;
    }
    // SetTimer with the id of a running timer starts its period again.
    if (m_hWnd) ::SetTimer(m_hWnd, TIMERID_REDEEM_TIP, kRedeemTipMs, nullptr);
    const std::wstring text = Utf8ToWide(utf8Text);
    // The measured size only goes into the log; the label is not resized by it.
    const SIZE size = SkinUI::CRenderEngine::MeasureText(nullptr, &m_pm, text.c_str(), kTipFont);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] PopRedeemTips width = %d,height = %d", static_cast<int>(size.cx),
                           static_cast<int>(size.cy));
    m_pLblTip->SetAttribute(L"wordbreak", L"true");
    m_pLblTip->SetText(text.c_str());
    ShowRedeemTip(true);
}

void CMaskWnd::ShowCloseButton(bool show)
{
    if (m_pBtnMinimal) m_pBtnMinimal->SetFixedXY({show ? 536 : 568, 4});
    if (m_pBtnClose) {
        m_pBtnClose->SetFixedXY({568, 4});
        m_pBtnClose->SetVisible(show);
    }
}

LRESULT CMaskWnd::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOVE && m_hWndOwner && ::IsWindow(m_hWndOwner)) {
        RECT mask = {};
        RECT owner = {};
        ::GetWindowRect(m_hWnd, &mask);
        ::GetWindowRect(m_hWndOwner, &owner);
        // Moving the owner can make it move the mask in turn, which re-enters this method; the
        // comparison stops that. With the mask at 300,200 and the owner at 280,200, the owner goes
        // to 300,200, and the next WM_MOVE finds equal corners and passes to the base class.
        if (mask.left != owner.left || mask.top != owner.top) {
            ::SetWindowPos(m_hWndOwner, nullptr, mask.left, mask.top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
    }
    return SkinUI::WindowImplBase::ProcessMessage(message, wParam, lParam);
}

void CMaskWnd::OnClick(SkinUI::TNotifyMsg& msg)
{
    if (!msg.sender) return;
    const SkinUI::CUIString name = msg.sender->GetName();
    // SendMessageW returns only after the owner has processed the message, so the owner's whole
    // reaction runs inside this click.
    if (name == L"btn_minimal") {
        ::SendMessageW(m_hWndOwner, WM_MASK_MINIMIZE, 0, 0);
    } else if (name == L"btn_close") {
        ::SendMessageW(m_hWndOwner, WM_MASK_CLOSE, 0, 0);
    } else if (name == L"btn_close_tip") {
        ShowRedeemTip(false);
    }
}

LRESULT CMaskWnd::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    // Windows uses the low four bits of wParam internally, so they are masked off: 0xF063 becomes
    // 0xF060, which is SC_CLOSE.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        if (m_hWndOwner) ::SendMessageW(m_hWndOwner, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    return SkinUI::WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
}

LRESULT CMaskWnd::OnClose(UINT, WPARAM, LPARAM, bool& handled)
{
    // Default handling of WM_CLOSE would destroy the window.
    handled = true;
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] CMaskWnd WM_CLOSE ignored.");
    return 0;
}

void CMaskWnd::OnDestroyed(HWND hwnd)
{
    // Only the control pointers are cleared below; the owner handle stays as set.
    SkinUI::WindowImplBase::OnDestroyed(hwnd);
    m_pBtnMinimal = nullptr;
    m_pBtnClose = nullptr;
    m_pBtnCloseTip = nullptr;
    m_pLblBkg = nullptr;
    m_pLblTip = nullptr;
}

LRESULT CMaskWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) { return DialogHitTest(m_hWnd, m_pm, lParam); }

LRESULT CMaskWnd::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM, bool& handled)
{
    // A window timer repeats until it is killed, so the first tick both hides the tip and ends the
    // timer.
    if (message == WM_TIMER && wParam == TIMERID_REDEEM_TIP) {
        ShowRedeemTip(false);
        ::KillTimer(m_hWnd, TIMERID_REDEEM_TIP);
        handled = true;
        return 0;
    }
    handled = false;
    return 0;
}
