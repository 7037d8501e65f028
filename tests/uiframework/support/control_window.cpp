/*
 * Drives a control tree in a real window so a test can give it input and check the notifications
 * that follow. The constructor joins manager, host window and built tree, then shows and paints
 * them. The input methods send or post window messages and pump the queue before returning, so
 * effects can be checked straight away. Notifications come back through Notify, which filters them
 * into the recorder.
 */
#include "tests/uiframework/support/control_window.h"

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/window_capture.h"

namespace skinuitest {

ControlWindow::ControlWindow(const wchar_t* skin, int width, int height, SkinUI::IDialogBuilderCallback* creator)
    : m_pHost(nullptr), m_pRoot(nullptr) {
    m_pHost = new HostWindow(m_pm, width, height);
    // Registered before the builder runs; added later, it would miss what the tree sends while
    // being built.
    m_pm.AddNotifier(this);
    SkinUI::CDialogBuilder builder;
    m_pRoot = builder.Create(skin, nullptr, creator, &m_pm);
    if (m_pRoot == nullptr) {
        const wchar_t* error = builder.GetLastErrorMessage();
        m_sBuildError = error != nullptr && *error != 0 ? error : L"the skin built no control";
        return;
    }
    m_pm.AttachRoot(m_pRoot);
    // The skin's <Window size> may have resized the window: keep the size
    // the test asked for.
    ::SetWindowPos(Hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A window that appears under the cursor gets a mouse move at once,
    // which would make a control hot before the test has touched anything.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    ::ShowWindow(Hwnd(), SW_SHOWNOACTIVATE);
    Paint();
}

// Unregisters first, so notifications sent while the host is deleted are not recorded. The member
// m_pm outlives this body, so the manager still exists during that deletion.
ControlWindow::~ControlWindow() {
    m_pm.RemoveNotifier(this);
    delete m_pHost;
}

HWND ControlWindow::Hwnd() const { return m_pHost->Get(); }

SkinUI::CControlUI* ControlWindow::Find(const wchar_t* name) const { return m_pm.FindControl(name); }

void ControlWindow::Ignore(std::initializer_list<const wchar_t*> types) {
    for (const wchar_t* type : types) m_ignored.push_back(type);
}

// Types are compared exactly, case included. Ignore can only be called after construction, so
// notifications from the build are recorded whatever it names.
void ControlWindow::Notify(SkinUI::TNotifyMsg& msg) {
    for (const std::wstring& type : m_ignored)
        if (type == msg.type.GetData()) return;
    m_recorder.Notify(msg);
}

void ControlWindow::Paint() {
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    ::UpdateWindow(Hwnd());
    PumpMessages();
}

POINT ControlWindow::CenterOf(const wchar_t* name) const {
    // An unknown name gives (-1, -1), and Click still sends its messages there. Otherwise halves
    // are cut: left 10 and right 31 give x 20.
    POINT pt = {-1, -1};
    const SkinUI::CControlUI* control = Find(name);
    if (control == nullptr) return pt;
    const RECT& rc = control->GetPos();
    pt.x = (rc.left + rc.right) / 2;
    pt.y = (rc.top + rc.bottom) / 2;
    return pt;
}

void ControlWindow::MouseMove(POINT pt) {
    SendMouse(Hwnd(), WM_MOUSEMOVE, 0, pt.x, pt.y);
    PumpMessages();
}

void ControlWindow::MouseDown(POINT pt) {
    SendMouse(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
    PumpMessages();
}

void ControlWindow::MouseUp(POINT pt) {
    SendMouse(Hwnd(), WM_LBUTTONUP, 0, pt.x, pt.y);
    PumpMessages();
}

void ControlWindow::Click(const wchar_t* name) {
    const POINT pt = CenterOf(name);
    MouseMove(pt);
    MouseDown(pt);
    MouseUp(pt);
}

void ControlWindow::Wheel(POINT pt, bool up) {
    // The wheel message carries screen coordinates, unlike the button messages, so a copy of the
    // point is converted.
    POINT screen = pt;
    ::ClientToScreen(Hwnd(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    const WORD delta = static_cast<WORD>(up ? WHEEL_DELTA : -WHEEL_DELTA);
    ::SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(screen.x, screen.y));
    PumpMessages();
}

bool ControlWindow::FireTimer(SkinUI::CControlUI* control, UINT localId) {
    // WM_TIMER carries the native id, not the control's localId, hence the lookup. True means the
    // message was sent, not that the control acted on it.
    const SkinUI::TTimerEntry* entry = m_pm.FindTimer(control, localId);
    if (entry == nullptr || entry->killed) return false;
    ::SendMessageW(Hwnd(), WM_TIMER, entry->nativeId, 0);
    PumpMessages();
    return true;
}

void ControlWindow::PressKey(UINT virtualKey) {
    PostKey(Hwnd(), virtualKey);
    ::PostMessageW(Hwnd(), WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
    PumpMessages();
}

void ControlWindow::TypeText(const wchar_t* text) {
    // Null text counts as empty. A character outside the basic plane goes out as two messages, one
    // per UTF-16 unit.
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) ::PostMessageW(Hwnd(), WM_CHAR, *p, 1);
    PumpMessages();
}

void ControlWindow::PrintTo(PixelCanvas& canvas) {
    ::SendMessageW(Hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.GetDC()), PRF_CLIENT);
    ::GdiFlush();
}

bool ControlWindow::SaveScreenshot(const std::wstring& path) {
    const std::string png = EncodePng(CaptureClient(Hwnd(), 0xFFFFFFFFu));
    return !png.empty() && testsupport::WriteFileBytes(path, png);
}

}  // namespace skinuitest
