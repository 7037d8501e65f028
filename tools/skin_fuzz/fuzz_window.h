#pragma once
// The window a fuzzed skin is built into: a pop-up of the framework's window
// class that hands every message to its paint manager first.
// Exercise puts it through what a window meets: showing, painting, resizing,
// printing, mouse and key input, and the messages these leave queued.
#include <windows.h>

#include "uiframework/core/window/window_wnd.h"

namespace SkinUI {
class CPaintManagerUI;
}

namespace skinfuzz {

class FuzzWindow : public SkinUI::CWindowWnd {
public:
    explicit FuzzWindow(SkinUI::CPaintManagerUI& pm);
    ~FuzzWindow() override;

    void Exercise();

protected:
    const wchar_t* GetWndClassName() const override { return L"SkinFuzzWindow"; }
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Delivers what is queued for this thread, at most limit messages: a
    // control that keeps posting must not keep the run here.
    void Pump(int limit);
    void PrintClient();

    SkinUI::CPaintManagerUI& m_pm;
};

}  // namespace skinfuzz
