#pragma once
// The records that travel between a window's paint manager and its controls:
// TControlEvent is one input event addressed to a control (built by the
// manager from a window message, or by a control for itself), TNotifyMsg one
// notification a control raises for the window and its listeners.
#include <windows.h>

#include "uiframework/core/base/ui_string.h"

namespace SkinUI {

class CControlUI;

// The event types; 1, 2, 7, 8 and 22 are unused. Types between the first and
// the last mouse event are mouse events (IsMouseEvent).
enum ControlEventType {
    EventKeyDown = 3,
    EventKeyUp = 4,
    EventChar = 5,
    EventSysKey = 6,
    EventMouseMove = 9,
    EventMouseLeave = 10,
    EventMouseEnter = 11,
    EventMouseHover = 12,
    EventButtonDown = 13,
    EventButtonUp = 14,
    EventRButtonDown = 15,
    EventRButtonUp = 16,
    EventMButtonDown = 17,
    EventMButtonUp = 18,
    EventDblClick = 19,
    EventContextMenu = 20,
    EventScrollWheel = 21,
    EventKillFocus = 23,
    EventSetFocus = 24,
    EventWindowSize = 25,
    EventSetCursor = 26,
    EventTimer = 27,
};

inline bool IsMouseEvent(int type) { return type > 8 && type < 22; }

// Key-state bits of an event (button messages carry their own MK_* bits).
enum ModifierKeyBits {
    ModifierLButton = 0x01,
    ModifierRButton = 0x02,
    ModifierShift = 0x04,
    ModifierControl = 0x08,
    ModifierAlt = 0x20,
};

struct TControlEvent {
    int type = 0;                    // a ControlEventType
    CControlUI* sender = nullptr;    // the control the event is for
    DWORD timestamp = 0;             // GetTickCount
    POINT mousePos = {0, 0};         // client coordinates
    wchar_t key = 0;
    WORD keyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct TNotifyMsg {
    CUIString type;                  // "click", "setfocus", "timer", ...
    CUIString virtualWnd;            // filled when the manager routes by virtual windows
    CControlUI* sender = nullptr;    // null once the sender has been deleted
    DWORD timestamp = 0;
    POINT mousePos = {0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

}  // namespace SkinUI
