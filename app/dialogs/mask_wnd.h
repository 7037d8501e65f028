#pragma once
// CMaskWnd: the nearly transparent window laid over the main window while a
// download runs. It takes the mouse (a press on its empty surface drags it,
// and the main window moves with it), carries its own minimise and close
// buttons, which it only forwards to the owner as WM_MASK_MINIMIZE and
// WM_MASK_CLOSE, and shows the redeem tip for 15 seconds. A member of the
// main window, created by it with the download page; UI thread only.
#include <windows.h>

#include <string>

#include "uiframework/core/window/window_impl_base.h"

namespace SkinUI {
class CButtonUI;
class CLabelUI;
}  // namespace SkinUI

class CMaskWnd : public SkinUI::WindowImplBase {
    SKINUI_DECLARE_MESSAGE_MAP()

public:
    // The native timer that hides the redeem tip again.
    static constexpr UINT_PTR TIMERID_REDEEM_TIP = 1;
    static constexpr UINT kRedeemTipMs = 15000;

    CMaskWnd() = default;

    // The window the buttons report to and that follows the mask's moves.
    void SetOwnerWindow(HWND owner) { m_hWndOwner = owner; }
    HWND GetOwnerWindow() const { return m_hWndOwner; }

    // Shows or hides the tip's background, text and close button together.
    void ShowRedeemTip(bool show);
    // Shows the UTF-8 text in the tip (wrapped) and hides it again after
    // 15 seconds; a new tip restarts the 15 seconds.
    void PopRedeemTips(const std::string& utf8Text);
    // With the close button, minimise at 536,4 and close at 568,4; without
    // it, minimise alone at 568,4.
    void ShowCloseButton(bool show);

protected:
    const wchar_t* GetWndClassName() const override;
    // WM_MOVE: the owner goes to the mask's top-left corner. The owner moves
    // the mask to its own corner in turn; once both corners agree the
    // exchange ends.
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void InitWindow() override;

public:
    void OnClick(SkinUI::TNotifyMsg& msg) override;

protected:
    SkinUI::CUIString GetSkinSource() override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    // Alt+F4 on the mask is meant for the window under it: SC_CLOSE goes to
    // the owner, and the mask stays (its buttons and tip serve the whole run).
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    // Only the owner ends the mask. A close request that reaches it from
    // outside (taskkill without /F sends WM_CLOSE to every top-level window
    // of the process) is ignored: the owner gets its own and answers it.
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    // The controls go with the window: later calls find none and change nothing.
    void OnDestroyed(HWND hwnd) override;
    // The tip's timer.
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    HWND m_hWndOwner = nullptr;
    SkinUI::CButtonUI* m_pBtnMinimal = nullptr;
    SkinUI::CButtonUI* m_pBtnClose = nullptr;
    SkinUI::CButtonUI* m_pBtnCloseTip = nullptr;
    SkinUI::CLabelUI* m_pLblBkg = nullptr;
    SkinUI::CLabelUI* m_pLblTip = nullptr;
};
