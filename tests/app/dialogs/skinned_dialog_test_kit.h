#pragma once
// What the message box and install-confirmation tests share: the program's
// skin zip (resource 133 of the test program) registered with the framework
// as start-up registers it, a language table and a test manager for each
// test, a modal loop driven from inside by a script of real mouse and key
// messages, and the pictures saved for people to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "installer/ixo_mgr.h"
#include "installer/lang_table.h"
#include "tests/support/test_paths.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/window_capture.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/window/window_impl_base.h"

// Rectangles and sizes compared and printed whole in the layout tables.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
inline void PrintTo(const SIZE& s, std::ostream* os) { *os << "{" << s.cx << ", " << s.cy << "}"; }

namespace dialogtest {

// Registers resource 133 of this program as the framework's skin zip, once
// per process; false when the resource is missing or cannot be opened.
inline bool RegisterProgramSkin() {
    static const bool registered = [] {
        HMODULE module = GetModuleHandleW(nullptr);
        SkinUI::CPaintManagerUI::SetInstance(module);
        HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(133), L"ZIPRES");
        HGLOBAL block = info ? LoadResource(module, info) : nullptr;
        const void* data = block ? LockResource(block) : nullptr;
        const DWORD size = info ? SizeofResource(module, info) : 0;
        return data && size && SkinUI::CPaintManagerUI::SetResourceZip(data, size);
    }();
    return registered;
}

// Each test gets the program's strings and a manager without a download
// engine; the dialogs read nothing else.
class SkinnedDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OleInitialize(nullptr); }
    void SetUp() override {
        ASSERT_TRUE(RegisterProgramSkin());
        ASSERT_TRUE(lang.loadLangXML(L"Talvenor"));
    }

    LangTable lang;
    IxoMgr mgr{DownloadManagerFactory{}};
};

// The centre of a control's rectangle in client coordinates.
inline POINT CentreOf(const SkinUI::CControlUI* control) {
    const RECT rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A left click on the named control of the window, as the mouse makes it.
inline void ClickControl(SkinUI::WindowImplBase& window, const wchar_t* name) {
    SkinUI::CControlUI* control = window.GetPaintManager().FindControl(name);
    ASSERT_NE(control, nullptr) << "no control " << std::string(name, name + wcslen(name));
    ASSERT_TRUE(control->IsVisible());
    const POINT at = CentreOf(control);
    HWND hwnd = window.GetHWND();
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, at.x, at.y);
    skinuitest::SendMouse(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
    skinuitest::SendMouse(hwnd, WM_LBUTTONUP, 0, at.x, at.y);
}

// Alt+F4 as the keyboard sends it: the system key with the Alt bit, which the
// default procedure turns into SC_CLOSE.
inline void PostAltF4(HWND hwnd) {
    PostMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1u | (1u << 29)));
}

using ModalStep = std::function<void()>;

namespace detail {

struct ModalScriptState {
    HWND hwnd = nullptr;
    std::vector<ModalStep> steps;
    size_t next = 0;
    bool running = false;
};

inline ModalScriptState*& CurrentScript() {
    thread_local ModalScriptState* state = nullptr;
    return state;
}

inline void CALLBACK RunNextStep(HWND, UINT, UINT_PTR, DWORD) {
    ModalScriptState* state = CurrentScript();
    // A step that opens a modal loop of its own (a folder picker) keeps
    // the timer ticking inside it: the next step waits until it returns.
    if (!state || state->running || state->next >= state->steps.size()) return;
    // Each step sees the window laid out and painted as a user would.
    if (IsWindow(state->hwnd)) UpdateWindow(state->hwnd);
    state->running = true;
    state->steps[state->next++]();
    state->running = false;
}

}  // namespace detail

// Runs the window's modal loop on this thread; from inside the loop a thread
// timer runs one step every few milliseconds (a step may open a nested modal
// loop of its own). A modal closer ends a loop the script fails to end; the
// result is ShowModal's (ModalCloser::kTimedOutResult then).
inline UINT RunModalScript(SkinUI::CWindowWnd& window, std::vector<ModalStep> steps, DWORD limitMs = 60000) {
    detail::ModalScriptState state;
    state.hwnd = window.GetHWND();
    state.steps = std::move(steps);
    detail::CurrentScript() = &state;
    skinuitest::ModalCloser closer(limitMs, "a dialog's modal loop");
    closer.Watch(state.hwnd);
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &detail::RunNextStep);
    const UINT result = window.ShowModal();
    KillTimer(nullptr, timer);
    detail::CurrentScript() = nullptr;
    EXPECT_FALSE(closer.Fired()) << "the script left the dialog open after " << state.next << " steps";
    return result;
}

// Shows the window without activating it and paints it, so that its
// controls have their places.
inline void ShowAndPaint(HWND hwnd) {
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
}

// Saves what the window paints as <build folder>/<name>.
inline void SavePicture(HWND hwnd, const char* name) {
    const skinuitest::WindowPixels capture = skinuitest::CaptureClient(hwnd);
    ASSERT_TRUE(capture.IsValid());
    const std::wstring path = testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/" + name);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, skinuitest::EncodePng(capture))) << "could not write " << name;
}

}  // namespace dialogtest
