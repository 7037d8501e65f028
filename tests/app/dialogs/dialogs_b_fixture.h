#pragma once
// What the mask, privacy box and redeem box tests share: the program's skin
// and language strings, an owner window standing in for the main window,
// stand-ins for analytics and the shell that record what the dialogs ask of
// them, real mouse and key input, a modal loop that runs a script of steps
// under a watchdog, text measured the way the dialogs measure it, and the
// pictures the tests save for people to look at.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/dialog_analytics.h"
#include "installer/lang_table.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/window/window_impl_base.h"

namespace dialogstest {

// Owns a dialog object whose window is destroyed first, so that no window
// of one test outlives it.
struct DestroyWindowFirst {
    template <class T>
    void operator()(T* dialog) const
    {
        if (dialog->GetHWND()) ::DestroyWindow(dialog->GetHWND());
        delete dialog;
    }
};
template <class T>
using DialogPtr = std::unique_ptr<T, DestroyWindowFirst>;

// The skin zip of resource 133 as the framework's skin source (once per program).
void UseProgramSkin();

// The language table of the program's strings (resource 131); with texts,
// a table holding those texts alone.
std::unique_ptr<LangTable> ProgramLangTable();
std::unique_ptr<LangTable> LangTableOf(const std::map<std::wstring, std::wstring>& texts);

// A visible pop-up of this thread in the main window's place. It records the
// main window's own messages (WM_APP and above) and the system commands it is
// sent (answered without acting on them), and, as the main window does,
// moves the follower (the mask) to its own top-left corner on every WM_MOVE.
class OwnerWindow {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message& other) const
        {
            return message == other.message && wParam == other.wParam && lParam == other.lParam;
        }
    };

    OwnerWindow(int x = 60, int y = 40, int width = 600, int height = 400);
    ~OwnerWindow();
    HWND Get() const { return m_hwnd; }

    void SetFollower(HWND follower) { m_follower = follower; }
    std::vector<Message> messages;
    int moves = 0;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_hwnd = nullptr;
    HWND m_follower = nullptr;
};

// Records the analytics calls as "track <event> <key>=<value>" and
// "click <pop> <button> <progress>".
class AnalyticsRecorder : public IDialogAnalytics {
public:
    void Track(const std::string& eventName, const std::string& key, const std::string& value) override;
    void TrackClick(const std::string& popName, const std::string& button, uint16_t progressRate) override;
    std::vector<std::string> calls;
};

// Stands in front of the shell and the desktop's shell for its lifetime:
// nothing is opened, every call is recorded as "<verb>|<file>|<params>" (a
// desktop shell's call as "desktop|<file>|<params>"), and the answer is
// success. The real shells are not restored afterwards.
class ShellRecorder {
public:
    ShellRecorder();
    ~ShellRecorder();
    std::vector<std::wstring> Calls() const;
};

// The program log (g_simpleLog) in a scratch folder for its lifetime.
class ScopedProgramLog {
public:
    ScopedProgramLog();
    ~ScopedProgramLog();
    // Some line, after its time stamp and thread, is exactly the message.
    bool HasLine(const std::string& message) const;

private:
    struct Folder;
    std::unique_ptr<Folder> m_folder;
};

// Runs dialog.ShowModal() and, inside its loop, each step in turn; a step
// runs once everything queued before it (posted keys, notifications) has
// been delivered. A watchdog closes the dialog should it hang; the test then
// fails. All steps must run.
UINT RunModal(SkinUI::CWindowWnd& dialog, std::vector<std::function<void()>> steps, const char* what);

// Paints the window now, so that its controls have their places.
void Layout(HWND hwnd);
// The control's centre in client coordinates (after Layout).
POINT CenterOf(SkinUI::CControlUI* control);
// A press and release of the left button at the client point, the cursor
// placed there first.
void ClickAt(HWND hwnd, POINT pt);
void Click(SkinUI::WindowImplBase& window, const wchar_t* name);
// Alt+F4 as the keyboard sends it (pump to deliver).
void PostAltF4(HWND hwnd);
// WM_NCHITTEST at the client point.
LRESULT HitTest(HWND hwnd, POINT pt);

// The text's width on one line in the font of the window's manager, in
// pixels at 96 dpi, measured apart from the dialogs' own code.
int MeasuredWidth(SkinUI::WindowImplBase& window, int fontId, const std::wstring& text);
// The first text of repeated words whose width in the font reaches minWidth.
std::wstring TextOfWidth(SkinUI::WindowImplBase& window, int fontId, int minWidth, const std::wstring& word = L"word ");

// The client area (captured on the fill colour) as <build folder>/<name>.
void SavePicture(HWND hwnd, const char* name, uint32_t fill = 0xFFFFFFFFu);

}  // namespace dialogstest
