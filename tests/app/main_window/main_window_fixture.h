#pragma once
// What the main window's tests share: a world in which nothing leaves the
// machine (every host on a closed loopback port, the shell and the taskbar
// recorded, one fixed drive mapped to a scratch folder whose free space the
// test chooses), the program's skin and strings, a test manager loaded from a
// product configuration of the test's choosing, the real IxoWnd created as the
// start-up creates it, real mouse input, answers to the boxes the window opens
// (on whatever thread opens them), and pictures of what it paints.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window/ixo_wnd.h"
#include "installer/ixo_mgr.h"
#include "installer/lang_table.h"
#include "installer/storage_volumes.h"
#include "tests/support/test_paths.h"
#include "tests/uiframework/support/window_capture.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/combo.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"

namespace mainwindowtest {

// ---- the world ---------------------------------------------------------------

// A base URL on loopback where nothing listens: every request fails at once.
extern const char kDeadHost[];

// One fixed drive, a scratch folder, with the free space the test sets.
class TestVolumes : public StorageVolumes {
public:
    std::vector<std::wstring> FixedDrives() const override { return {m_drive.Path()}; }
    uint64_t FreeBytes(const std::wstring& path) const override { return m_free; }
    std::wstring WindowsFolder() const override { return L"C:\\windows\\"; }

    const std::wstring& Drive() const { return m_drive.Path(); }
    void SetFreeBytes(uint64_t bytes) { m_free = bytes; }

private:
    testsupport::ScratchDir m_drive;
    std::atomic<uint64_t> m_free{1ull << 40};
};

// What the shell and the taskbar were asked; nothing of it reaches them.
struct ShellRecord {
    std::mutex lock;
    std::vector<std::wstring> shellCalls;  // "<verb>|<file>|<params>", "desktop|<file>|<params>"
    std::vector<DWORD> notifyIconCalls;    // NIM_ADD, NIM_MODIFY, ...
    std::vector<std::wstring> Calls();
    void Clear();
};
ShellRecord& Shell();

// The product configuration: the defaults (every URL on kDeadHost, no
// agreement URLs, the settings area folded in) with the named elements of
// <Product> replaced; an element the defaults lack is added.
std::string ProductXml(const std::map<std::string, std::string>& changes);

// The program's language strings with the given items replaced or added.
std::string LangXml(const std::map<std::wstring, std::wstring>& changes);

// ---- the window ----------------------------------------------------------------

struct WindowOptions {
    std::map<std::string, std::string> product;
    std::map<std::wstring, std::wstring> texts;
    bool show = true;
    // Called with the loaded manager before the window is made.
    std::function<void(IxoMgr&)> prepareManager;
    // Without it the window is left as its creation leaves it: nothing it
    // posted has been delivered yet.
    bool waitForPrepare = true;
};

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Loads the product and the strings, creates and shows the window as the
    // start-up does, and (unless told otherwise) waits, pumping, until the
    // prepare thread ended.
    void OpenWindow(const WindowOptions& options = WindowOptions());
    // Ends the run as WM_EXIT_APP does, waits for the worker threads and
    // destroys the window. Called by TearDown when the test did not.
    void CloseWindow();

    IxoWnd& Window() { return *m_window; }
    HWND Hwnd() const { return m_hwnd; }
    const IxoWnd::Controls& C() const { return m_window->GetControls(); }
    SkinUI::CControlUI* Find(const wchar_t* name);

    // Delivers what is queued, for about ms (at least once).
    void Pump(DWORD ms = 0);
    // Pumps until the condition holds; false after limitMs (a guard against
    // hanging, generous for a busy machine).
    bool PumpUntil(const std::function<bool()>& condition, DWORD limitMs = 60000);

    // A real left click (cursor moved there first) on the named control of the
    // main window; the control must be visible. Runs on this thread: a box the
    // click opens runs its loop inside, answered by a BoxAnswer.
    void Click(const wchar_t* name);

    // The program log written since the window was opened.
    std::string LogSince() const;

    // The client area of the window as <build folder>/<name>.
    void SavePicture(const char* name);

    TestVolumes volumes;
    std::unique_ptr<IxoMgr> mgr;
    std::unique_ptr<LangTable> lang;

private:
    IxoWnd* m_window = nullptr;
    HWND m_hwnd = nullptr;
    size_t m_logStart = 0;
};

// The texts of the combo's items, and of its selected item ("" when none).
std::vector<std::wstring> ComboItems(SkinUI::CComboUI* combo);
std::wstring SelectedItem(SkinUI::CComboUI* combo);

// ---- the boxes -------------------------------------------------------------------

// A visible top-level window of this process with the class name; null when none.
HWND FindProcessWindow(const wchar_t* className);

// The framework window object of a window of this process.
SkinUI::WindowImplBase* WindowObject(HWND hwnd);

// The text of the named control of a framework window; "" when it has none.
std::wstring ControlText(HWND hwnd, const wchar_t* controlName);

// A left click on the named control of a framework window of any thread of
// this process (the message is sent, so the window's thread handles it).
void ClickIn(HWND hwnd, const wchar_t* controlName);

// The COM apartment of the thread that runs the window (APTTYPE_STA,
// APTTYPE_MAINSTA, ...; -1 when that thread has none), asked on that thread.
int ApartmentOf(HWND hwnd);

// Alt+F4 on a window of any thread, as the keyboard sends it.
void PostAltF4(HWND hwnd);

// Answers boxes of one class from a thread of its own, one after another as
// they appear: each is painted, shown to look (when given; it runs on the
// answering thread) and then closed with the button of its turn (the last
// button answers every further box). A button named kAltF4 closes the box
// with Alt+F4 instead.
class BoxAnswer {
public:
    static const wchar_t kAltF4[];
    using Look = std::function<void(HWND box)>;

    BoxAnswer(const wchar_t* className, std::vector<std::wstring> buttons, Look look = nullptr);
    ~BoxAnswer();
    BoxAnswer(const BoxAnswer&) = delete;
    BoxAnswer& operator=(const BoxAnswer&) = delete;

    // How many boxes were answered, and the texts they showed ("edit_content"
    // of a message box, "lbl_content" of the privacy box) with the thread
    // that ran each.
    int Answered() const { return m_answered; }
    std::vector<std::wstring> Texts();
    std::vector<DWORD> Threads();

private:
    void Run();

    std::wstring m_class;
    std::vector<std::wstring> m_buttons;
    Look m_look;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_answered{0};
    std::mutex m_lock;
    std::vector<std::wstring> m_texts;
    std::vector<DWORD> m_threads;
    std::thread m_thread;
};

// ---- pictures --------------------------------------------------------------------

// The window's client area, captured through WM_PRINTCLIENT (any thread).
skinuitest::WindowPixels Capture(HWND hwnd);
// over drawn into base at the top-left corner of over's client area relative
// to base's, blended by over's alpha (an opaque capture covers base).
void DrawOver(skinuitest::WindowPixels& base, HWND baseHwnd, const skinuitest::WindowPixels& over, HWND overHwnd);
// Writes the capture as <build folder>/<name>.
void WritePicture(const skinuitest::WindowPixels& capture, const char* name);

}  // namespace mainwindowtest
