#pragma once
// What the edit tests share: typing into an open native edit window and the
// skin row the edits sit in.
#include <windows.h>

#include <string>

#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/edit_wnd.h"
#include "uiframework/controls/label.h"

namespace edittest {

// The edit's open native window, null while closed.
inline HWND NativeOf(SkinUI::CEditUI* edit) {
    return edit != nullptr && edit->GetNativeWindow() != nullptr ? edit->GetNativeWindow()->GetHWND() : nullptr;
}

// Each character posted as the WM_CHAR a key press makes, and delivered.
inline void Type(HWND native, const std::wstring& text) {
    for (wchar_t ch : text) {
        ::PostMessageW(native, WM_CHAR, ch, 1);
        skinuitest::PumpMessages();
    }
}

inline std::wstring WindowText(HWND hwnd) {
    wchar_t buffer[512] = {};
    ::GetWindowTextW(hwnd, buffer, 512);
    return buffer;
}

// A skin's one-line edit row: font 0 and a layout the edits sit in.
inline std::wstring EditSkin(const std::wstring& edits) {
    return L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"16\"/>"
           L"<VerticalLayout name=\"body\" bkcolor=\"#FFE0E0E0\">" +
           edits + L"<Control/></VerticalLayout></Window>";
}

}  // namespace edittest
