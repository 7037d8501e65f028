#pragma once
// CEditWnd: the native "Edit" window an edit control opens over its text
// area while it has the focus. It takes the control's text, font, limits and
// styles when it opens, copies every change back to the control (which then
// sends "textchanged"), sends "return" for Enter and closes itself when it
// loses the keyboard focus. Over a layered window it is a pop-up owned by the
// paint window, placed in screen coordinates.
//
// The object creates itself in Init and deletes itself after the window's
// last message; the control keeps a pointer to it while it is open. A
// control that goes away first calls DetachOwner and destroys the window.
// UI thread only.
#include <windows.h>

#include "uiframework/core/window/window_wnd.h"

namespace SkinUI {

class CEditUI;

class CEditWnd : public CWindowWnd {
public:
    CEditWnd();
    ~CEditWnd() override;

    // Opens the window for the control; false when it cannot be created. A
    // window that failed after its first message has deleted this object
    // and cleared the control's pointer; otherwise the caller deletes it.
    bool Init(CEditUI* owner);
    // The text area in the paint window's client coordinates: the control's
    // rectangle less its text padding, as high as the font when the font is
    // lower, clipped by every ancestor. Empty when an ancestor is hidden or
    // nothing of the area shows.
    RECT CalcPos() const;
    // CalcPos where the window lives: screen coordinates for the pop-up of a
    // layered window.
    RECT CalcWindowPos() const;
    // The control is going away: the window no longer touches it and is
    // destroyed, which ends this object.
    void DetachOwner();
    // Selects the whole text, or its first character when it is empty.
    void SelectAll();

    // The brush WM_CTLCOLOREDIT last answered (tests); null before the first.
    HBRUSH GetBkBrush() const { return m_hBkBrush; }

protected:
    const wchar_t* GetWndClassName() const override;
    const wchar_t* GetBaseClassName() const override;
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroyed(HWND hwnd) override;

private:
    LRESULT OnReflectedCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnReflectedColor(HDC hdc);
    // The brush of a translucent native background: the framework's painting
    // under the window, made anew for every paint.
    HBRUSH MakeSnapshotBrush();
    void DeleteBkBrush();
    bool IsLayered() const;

    CEditUI* m_pOwner;
    HBRUSH m_hBkBrush;
    HBITMAP m_hBkPattern;  // the snapshot the pattern brush was made from
    bool m_bInit;
};

}  // namespace SkinUI
