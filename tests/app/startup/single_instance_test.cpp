#include "app/startup/single_instance.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A running installer's window as another instance finds it: class "IXO",
// titled with the product name, hidden until someone brings it forward.
class RunningInstallerWindow {
public:
    explicit RunningInstallerWindow(const std::wstring& title) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"IXO";
        RegisterClassW(&windowClass);
        m_hwnd = CreateWindowExW(0, L"IXO", title.c_str(), WS_POPUP, 10, 10, 100, 80, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    }
    ~RunningInstallerWindow() { DestroyWindow(m_hwnd); }
    HWND Hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

std::wstring UniqueProductName(const wchar_t* prefix) {
    return std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount64());
}

}  // namespace

TEST(SingleInstance, NamesDifferByMode) {
    EXPECT_EQ(L"Quillory_ixo", InstanceSemaphoreName(L"Quillory", false));
    EXPECT_EQ(L"Quillory_ixo_fork", InstanceSemaphoreName(L"Quillory", true));
}

TEST(SingleInstance, ASecondInstanceOfTheSameModeIsDetectedAndTheFirstComesForward) {
    const std::wstring product = UniqueProductName(L"IxoSingleInstance");
    RunningInstallerWindow running(product);
    ASSERT_NE(nullptr, running.Hwnd());
    ASSERT_FALSE(IsWindowVisible(running.Hwnd()));

    CSingleInstance first;
    ASSERT_EQ(CSingleInstance::kFirst, first.Acquire(product, false));
    EXPECT_FALSE(IsWindowVisible(running.Hwnd())) << "the first instance activates nothing";

    // The companion instance beside it is not blocked, and a second
    // companion is, without showing anything.
    CSingleInstance fork;
    EXPECT_EQ(CSingleInstance::kFirst, fork.Acquire(product, true));
    CSingleInstance secondFork;
    EXPECT_EQ(CSingleInstance::kAlreadyRunning, secondFork.Acquire(product, true));
    EXPECT_FALSE(IsWindowVisible(running.Hwnd())) << "a companion brings no window forward";

    CSingleInstance second;
    EXPECT_EQ(CSingleInstance::kAlreadyRunning, second.Acquire(product, false));
    EXPECT_TRUE(IsWindowVisible(running.Hwnd())) << "the running installer comes forward";

    // Once the first lets go, the name is free again.
    first.Release();
    EXPECT_EQ(CSingleInstance::kFirst, second.Acquire(product, false));
}
