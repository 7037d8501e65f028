#pragma once
// ControlWindow: the common fixture of the control tests. A real pop-up
// window under the test display whose control tree is built from a skin
// text (a <Window> document, through CDialogBuilder), shown without
// activation and painted once so the tree is laid out. Every notification
// the window's manager sends goes to a Recorder as (type, sender name,
// wParam, lParam), the notifications sent while the tree is built included;
// types the test names with Ignore are left out. Inputs are real messages:
// mouse messages go out after the cursor was moved onto the point, keys are
// posted and pumped through the framework's queued-message filters.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/uiframework/support/notification_recorder.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/markup/dialog_builder.h"
#include "uiframework/core/paint/paint_manager.h"

namespace skinuitest {

class HostWindow;

class ControlWindow : private SkinUI::INotifyUI {
public:
    // Element names the control factory does not know are asked from the
    // creator (may be null). width and height are the client size.
    explicit ControlWindow(const wchar_t* skin, int width = 320, int height = 240,
                           SkinUI::IDialogBuilderCallback* creator = nullptr);
    ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    // False when the skin built no control; BuildError then says why.
    bool IsBuilt() const { return m_pRoot != nullptr; }
    std::wstring BuildError() const { return m_sBuildError; }

    HWND Hwnd() const;
    SkinUI::CPaintManagerUI& Manager() { return m_pm; }
    SkinUI::CControlUI* Root() const { return m_pRoot; }
    // By name (case-sensitive); null when none.
    SkinUI::CControlUI* Find(const wchar_t* name) const;
    template <typename T>
    T* Find(const wchar_t* name) const {
        return dynamic_cast<T*>(Find(name));
    }

    Recorder& Notes() { return m_recorder; }
    // Notification types left out of the records from now on.
    void Ignore(std::initializer_list<const wchar_t*> types);

    // Invalidates the window and paints it now (a layout pass runs when one
    // is due), then delivers what is queued.
    void Paint();

    // Client coordinates of the control's centre.
    POINT CenterOf(const wchar_t* name) const;
    void MouseMove(POINT pt);
    void MouseDown(POINT pt);
    void MouseUp(POINT pt);
    // Press and release at the control's centre.
    void Click(const wchar_t* name);
    // One wheel notch at the point (client coordinates), away from the user
    // (up) or towards the user.
    void Wheel(POINT pt, bool up);
    // Sends the control's live timer its WM_TIMER, as the system would when
    // it is due; false when the control has no such timer running.
    bool FireTimer(SkinUI::CControlUI* control, UINT localId);
    // Posts the key's WM_KEYDOWN and WM_KEYUP and pumps them.
    void PressKey(UINT virtualKey);
    // Posts one WM_CHAR per character and pumps them.
    void TypeText(const wchar_t* text);

    // The client area drawn through WM_PRINTCLIENT into a canvas of the
    // client size (prefilled with the sentinel).
    void PrintTo(PixelCanvas& canvas);
    // The client area as CaptureClient sees it on white, as a PNG file at a
    // Windows path; false on failure.
    bool SaveScreenshot(const std::wstring& path);

private:
    void Notify(SkinUI::TNotifyMsg& msg) override;

    SkinUI::CPaintManagerUI m_pm;
    HostWindow* m_pHost;
    SkinUI::CControlUI* m_pRoot;
    std::wstring m_sBuildError;
    Recorder m_recorder;
    std::vector<std::wstring> m_ignored;
};

}  // namespace skinuitest
