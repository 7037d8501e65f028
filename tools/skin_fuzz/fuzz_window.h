#pragma once
// The window a fuzzed skin is built into: a plain pop-up that hands every
// message to its paint manager first, as the framework's window classes do.
// Exercise puts it through what a window meets: showing, painting, resizing,
// printing, mouse and key input, and the messages these leave queued.
#include <windows.h>

namespace SkinUI {
class CPaintManagerUI;
}

namespace skinfuzz {

class FuzzWindow {
public:
    explicit FuzzWindow(SkinUI::CPaintManagerUI& pm);
    ~FuzzWindow();
    FuzzWindow(const FuzzWindow&) = delete;
    FuzzWindow& operator=(const FuzzWindow&) = delete;

    HWND Get() const { return m_hwnd; }
    void Exercise();

private:
    // Delivers what is queued for this thread, at most limit messages: a
    // control that keeps posting must not keep the run here.
    void Pump(int limit);
    void PrintClient();

    SkinUI::CPaintManagerUI& m_pm;
    HWND m_hwnd;
};

}  // namespace skinfuzz
