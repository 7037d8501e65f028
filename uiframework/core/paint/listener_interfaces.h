#pragma once
// The listeners a paint manager calls: notification receivers (the window and
// anything else interested in what its controls report), message filters
// that see window messages before the manager does, and accelerator
// translators that see queued messages before they are dispatched.
#include <windows.h>

#include "uiframework/core/controls/control_event.h"

namespace SkinUI {

class INotifyUI {
public:
    virtual void Notify(TNotifyMsg& msg) = 0;

protected:
    ~INotifyUI() {}
};

class IMessageFilterUI {
public:
    // Sets handled to consume the message; the result is then the answer.
    virtual LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;

protected:
    ~IMessageFilterUI() {}
};

class ITranslateAccelerator {
public:
    // 0 consumes the message.
    virtual LRESULT TranslateAccelerator(MSG* msg) = 0;

protected:
    ~ITranslateAccelerator() {}
};

}  // namespace SkinUI
