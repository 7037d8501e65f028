#pragma once
// CActiveXWnd: the child window ("ActiveXWnd") a windowed ActiveX object is
// activated in. It sits on the control's rectangle in the manager's window;
// the object paints its own window inside it. Owned by the site
// (CActiveXCtrl); the object ends itself after the window's last message.
#include <windows.h>

#include "uiframework/core/window/window_wnd.h"

namespace SkinUI {

class CActiveXCtrl;

class CActiveXWnd : public CWindowWnd {
public:
    explicit CActiveXWnd(CActiveXCtrl* owner);

    // Creates the window as a visible child of parent; null on failure.
    HWND Init(HWND parent);
    // The site is going away: later messages must not reach it.
    void Detach() { m_pOwner = nullptr; }

protected:
    const wchar_t* GetWndClassName() const override;
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroyed(HWND hwnd) override;

private:
    bool IsLayeredManager() const;
    void DoVerb(LONG verb);
    LRESULT OnPrint(HDC hdc);

    CActiveXCtrl* m_pOwner;
    int m_iCaretTicks;
    bool m_bDrawCaret;
};

}  // namespace SkinUI
