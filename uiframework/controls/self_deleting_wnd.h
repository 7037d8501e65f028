#pragma once
// CSelfDeletingWnd: a controls' pop-up window (a combo's drop-down, a menu)
// whose object deletes itself once its window has had its last message.
// The window may go while one of its own messages is being handled (a close
// that destroys it, its owner destroyed meanwhile): the object then ends
// when that message has unwound, never under its own feet. UI thread only.
#include "uiframework/core/window/window_wnd.h"

namespace SkinUI {

class CSelfDeletingWnd : public CWindowWnd {
protected:
    CSelfDeletingWnd();

    // The window's messages; the object lives at least until this returns.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window has had its last message: the object lets go of what it
    // holds; it is deleted right after.
    virtual void OnWindowGone() = 0;

    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) final;
    void OnDestroyed(HWND hwnd) final;

private:
    int m_nMessageDepth;    // ProcessMessage frames on the stack
    bool m_bDeletePending;  // the window is gone; delete once unwound
};

}  // namespace SkinUI
