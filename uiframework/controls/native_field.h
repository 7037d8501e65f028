#pragma once
// What the fields that edit their value in a system control opened over
// them share (the date-time, IP address and hot-key fields). CFieldWnd is
// the base of the control's window object: the field keeps a pointer to it
// while it is open, it clears that pointer and deletes itself after the
// window's last message, and a field that goes away first detaches it. The
// functions are the field's side: opening, closing, and the events the
// date-time and IP address fields handle alike. UI thread only.
#include <windows.h>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/window/window_wnd.h"

namespace SkinUI {

// Field keeps its window in m_pWindow and names this class a friend.
template <class Field>
class CFieldWnd : public CWindowWnd {
public:
    // The field is going away: the window no longer touches it and is
    // destroyed, which ends this object.
    void DetachOwner() {
        m_pOwner = nullptr;
        if (m_hWnd != nullptr) {
            // Ends in OnDestroyed, which deletes this object.
            ::DestroyWindow(m_hWnd);
            return;
        }
        delete this;
    }

protected:
    void OnDestroyed(HWND hwnd) override {
        (void)hwnd;
        if (m_pOwner != nullptr) {
            m_pOwner->Invalidate();
            m_pOwner->m_pWindow = nullptr;
        }
        // The manager keeps no list of native windows to take this one out of.
        delete this;
    }

    Field* m_pOwner = nullptr;
};

// Opens the field's window, made first when there is none. A window that
// got as far as its last message has deleted itself and cleared the
// pointer; only one that never existed is freed here.
template <class Window, class Field>
void OpenFieldWindow(Field* field, Window*& window) {
    Window* opening = window != nullptr ? window : new Window();
    window = opening;
    if (opening->Init(field)) return;
    if (window == opening && opening->GetHWND() == nullptr) {
        window = nullptr;
        delete opening;
    }
}

// The field's side of its end: the open window goes with it.
template <class Window>
void CloseFieldWindow(Window*& window) {
    if (window == nullptr) return;
    Window* closing = window;
    window = nullptr;
    closing->DetachOwner();
}

// The field no longer shows (it or a parent was hidden): its control closes
// as when the user leaves it, so that what the control holds reaches the
// field first, and then goes.
template <class Window, class Field>
void CloseFieldWindowOnHide(Field* field, Window*& window) {
    if (window == nullptr || field->IsVisible()) return;
    CPaintManagerUI* manager = field->GetManager();
    if (manager != nullptr && manager->GetFocus() == field) manager->SetFocus(nullptr);
    HWND native = window != nullptr ? window->GetHWND() : nullptr;
    if (native != nullptr && manager != nullptr) {
        HWND focus = ::GetFocus();
        if (focus == native || ::IsChild(native, focus)) ::SetFocus(manager->GetPaintWindow());
    }
    CloseFieldWindow(window);
}

// The events a field that opens its control on the focus and on a click
// handles alike; true when the event is done with.
template <class Window, class Field>
bool HandleFieldEvent(Field* field, TControlEvent& event, Window*& window) {
    CPaintManagerUI* manager = field->GetManager();
    switch (event.type) {
    case EventWindowSize:
        // Closing and opening again puts the control where the new layout
        // has the field.
        if (window != nullptr && manager != nullptr) manager->DeferFocus(field);
        return false;
    case EventScrollWheel:
        return window != nullptr;
    case EventSetFocus:
        if (field->IsEnabled() && window == nullptr) OpenFieldWindow(field, window);
        return false;
    case EventKillFocus:
        if (field->IsEnabled()) field->Invalidate();
        return false;
    case EventButtonDown:
    case EventDblClick:
    case EventRButtonDown:
        if (!field->IsEnabled()) return true;
        if (manager != nullptr) manager->ReleaseCapture();
        // A focused field opens its control; an open one is shown again.
        if (field->IsFocused() || window != nullptr) OpenFieldWindow(field, window);
        return true;
    case EventMouseMove:
    case EventButtonUp:
    case EventContextMenu:
    case EventMouseEnter:
    case EventMouseLeave:
        return true;
    default:
        return false;
    }
}

}  // namespace SkinUI
