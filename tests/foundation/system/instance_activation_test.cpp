/*
 * Checks that a running instance's window is found by its title and brought back, whether hidden
 * or minimised. InstallerWindow supplies a real window, which the test takes through both states
 * in turn.
 */
#include "foundation/system/instance_activation.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// A top-level window of the installer's class on this thread.
class InstallerWindow {
public:
    explicit InstallerWindow(const wchar_t* title) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"IXO";
        // A failed registration does not end the constructor: if the class is already registered
        // in this process, the window can still be created. The window handle, not the error,
        // therefore tells success.
        ATOM atom = RegisterClassW(&windowClass);
        m_error = atom ? 0 : GetLastError();
        // Without WS_VISIBLE the window starts hidden, which the first half of the test needs.
        m_window = CreateWindowExW(0, L"IXO", title, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        if (!m_window) m_error = GetLastError();
    }
    ~InstallerWindow() {
        if (m_window) DestroyWindow(m_window);
    }
    HWND Get() const { return m_window; }
    DWORD Error() const { return m_error; }

private:
    HWND m_window = nullptr;
    DWORD m_error = 0;
};

}  // namespace

TEST(ActivatePreviousInstanceTest, ShowsAHiddenWindowAndRestoresAMinimisedOne) {
    InstallerWindow window(L"Quillory Setup");
    ASSERT_NE(nullptr, window.Get()) << "error " << window.Error();
    ASSERT_FALSE(IsWindowVisible(window.Get()));

    // Tried while the window is still hidden, so a match on the class alone would show it and fail
    // the test.
    ActivatePreviousInstance(L"Other Product");
    EXPECT_FALSE(IsWindowVisible(window.Get())) << "a window of another title was touched";

    ActivatePreviousInstance(L"Quillory Setup");
    EXPECT_TRUE(IsWindowVisible(window.Get()));

    ShowWindow(window.Get(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window.Get()));
    ActivatePreviousInstance(L"Quillory Setup");
    EXPECT_FALSE(IsIconic(window.Get()));
    EXPECT_TRUE(IsWindowVisible(window.Get()));
}
