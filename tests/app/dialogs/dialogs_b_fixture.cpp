/*
 * Runs modal dialogs from a script of steps and records what they send to the outside. RunModal
 * turns the steps into messages that the dialog's own loop dispatches, while a ModalCloser watches
 * for a dialog that stays open. OwnerWindow, ShellRecorder, AnalyticsRecorder and ScopedProgramLog
 * hold what the dialog caused, for the test to compare afterwards. The other functions supply skin
 * and texts, imitate mouse and keys, measure text and save pictures. The shell list and the
 * program log pointer are global, so their recorders are meant to live for one scope.
 */
#include "tests/app/dialogs/dialogs_b_fixture.h"

#include <gtest/gtest.h>

#include <mutex>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "installer/shell_execute.h"
#include "installer/xml_resource.h"
#include "tests/support/test_paths.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/window_capture.h"
#include "uiframework/core/paint/paint_manager.h"

namespace dialogstest {

namespace {

const int kLangResourceId = 131;

std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

// ---- the shell stand-in ----------------------------------------------------

std::mutex g_shellLock;
// Guarded by g_shellLock, so a call from another thread cannot collide with a test that reads the
// list.
std::vector<std::wstring> g_shellCalls;

int RecordShellCall(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t*, int)
{
    std::lock_guard<std::mutex> guard(g_shellLock);
    // Null strings become empty: verb "open", file "a.exe" and no params give "open|a.exe|".
    // Desktop calls have the word desktop in place of the verb.
    g_shellCalls.push_back(std::wstring(verb ? verb : L"") + L"|" + (file ? file : L"") + L"|" +
                           (params ? params : L""));
    return 42;
}

DesktopShellStart RecordDesktopShellCall(const wchar_t* file, const wchar_t* params, const wchar_t*, int)
{
    std::lock_guard<std::mutex> guard(g_shellLock);
    g_shellCalls.push_back(std::wstring(L"desktop|") + (file ? file : L"") + L"|" + (params ? params : L""));
    return DesktopShellStart::Started;
}

// ---- the script of a modal loop --------------------------------------------

const UINT kRunStep = WM_APP + 77;
const wchar_t kScriptClass[] = L"dialogs_b_script";

// A message-only window of this thread: the dialog's modal loop dispatches
// its messages, and each runs the next step.
class ScriptRunner {
public:
    explicit ScriptRunner(std::vector<std::function<void()>> steps) : m_steps(std::move(steps))
    {
        // Registered once per process, because registering the same class name a second time would
        // fail.
        static const ATOM atom = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = Procedure;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = kScriptClass;
            return ::RegisterClassW(&wc);
        }();
        (void)atom;
        m_hwnd = ::CreateWindowExW(0, kScriptClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   ::GetModuleHandleW(nullptr), this);
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Posted before the modal loop exists; the message waits in this thread's queue until that
        // loop takes it out.
        if (!m_steps.empty()) ::PostMessageW(m_hwnd, kRunStep, 0, 0);
    }
    ~ScriptRunner() { ::DestroyWindow(m_hwnd); }
    size_t StepsRun() const { return m_next; }
    size_t StepCount() const { return m_steps.size(); }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kRunStep) {
            auto* self = reinterpret_cast<ScriptRunner*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self && self->m_next < self->m_steps.size()) {
                // The next step is posted once this one has run: what this
                // step posts comes first, and a pump inside it cannot start
                // the next one early.
                const size_t step = self->m_next++;
                self->m_steps[step]();
                if (self->m_next < self->m_steps.size()) ::PostMessageW(hwnd, kRunStep, 0, 0);
            }
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    HWND m_hwnd = nullptr;
};

}  // namespace

void UseProgramSkin()
{
    // Runs once and keeps its result, so a failed load is not tried again and every later call
    // fails as well. The locked resource belongs to the module and needs no freeing.
    static const bool ready = [] {
        HINSTANCE module = ::GetModuleHandleW(nullptr);
        SkinUI::CPaintManagerUI::SetInstance(module);
        SkinUI::CPaintManagerUI::SetResourceType(SkinUI::UILIB_ZIPRESOURCE);
        HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(133), L"ZIPRES");
        HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
        const void* data = loaded ? ::LockResource(loaded) : nullptr;
        const DWORD size = found ? ::SizeofResource(module, found) : 0;
        return data && size > 0 && SkinUI::CPaintManagerUI::SetResourceZip(data, size);
    }();
    // A fatal assertion leaves only this function; the calling test goes on unless it looks for
    // the failure itself.
    ASSERT_TRUE(ready) << "the program carries no skin zip (133 ZIPRES)";
}

std::unique_ptr<LangTable> ProgramLangTable()
{
    auto table = std::make_unique<LangTable>();
    EXPECT_TRUE(table->loadLangXML(L"Talvenor"));
    return table;
}

std::unique_ptr<LangTable> LangTableOf(const std::map<std::wstring, std::wstring>& texts)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Lang>\n";
    // Names and texts go in unescaped, so a text with & or < has to be passed already escaped.
    for (const auto& item : texts) xml += "<item name=\"" + Utf8(item.first) + "\">" + Utf8(item.second) + "</item>\n";
    xml += "</Lang>\n";
    // The replacement is in place only while the table loads, so later tables are read from the
    // program's own resource again.
    ReplaceXmlResource(kLangResourceId, xml);
    auto table = std::make_unique<LangTable>();
    EXPECT_TRUE(table->loadLangXML(L"Talvenor"));
    RestoreXmlResource(kLangResourceId);
    return table;
}

OwnerWindow::OwnerWindow(int x, int y, int width, int height)
{
    static const ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = L"dialogs_b_owner";
        return ::RegisterClassW(&wc);
    }();
    (void)atom;
    m_hwnd = ::CreateWindowExW(0, L"dialogs_b_owner", L"main window", WS_POPUP, x, y, width, height, nullptr,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
}

OwnerWindow::~OwnerWindow() { ::DestroyWindow(m_hwnd); }

LRESULT CALLBACK OwnerWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until the constructor has stored the pointer, so messages sent while the window is
    // created are neither recorded nor counted.
    auto* self = reinterpret_cast<OwnerWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message >= WM_APP) {
        self->messages.push_back({message, wParam, lParam});
        return 0;
    }
    // Recorded and swallowed, so that a minimise or close command passed on by a dialog does not
    // act on this window.
    if (self && message == WM_SYSCOMMAND) {
        self->messages.push_back({message, wParam, lParam});
        return 0;
    }
    if (self && message == WM_MOVE) {
        ++self->moves;
        // Moves the follower to the owner's new top left corner and directly behind it in the
        // window order, without resizing or activating it.
        if (self->m_follower && ::IsWindow(self->m_follower)) {
            RECT rc = {};
            ::GetWindowRect(hwnd, &rc);
            ::SetWindowPos(self->m_follower, hwnd, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void AnalyticsRecorder::Track(const std::string& eventName, const std::string& key, const std::string& value)
{
    calls.push_back("track " + eventName + " " + key + "=" + value);
}

void AnalyticsRecorder::TrackClick(const std::string& popName, const std::string& button, uint16_t progressRate)
{
    calls.push_back("click " + popName + " " + button + " " + std::to_string(progressRate));
}

ShellRecorder::ShellRecorder()
{
    {
        std::lock_guard<std::mutex> guard(g_shellLock);
        g_shellCalls.clear();
    }
    SetShellExecuteFn(RecordShellCall);
    SetDesktopShellExecuteFn(RecordDesktopShellCall);
}

// Clears the list but leaves the recording functions installed, so a late call still does not
// reach a real shell.
ShellRecorder::~ShellRecorder()
{
    std::lock_guard<std::mutex> guard(g_shellLock);
    g_shellCalls.clear();
}

std::vector<std::wstring> ShellRecorder::Calls() const
{
    std::lock_guard<std::mutex> guard(g_shellLock);
    // Returns a copy made under the lock, which the caller can walk through without holding it.
    return g_shellCalls;
}

// Members are destroyed in reverse order, so the log goes before the folder that holds its file.
struct ScopedProgramLog::Folder {
    testsupport::ScratchDir dir;
    std::unique_ptr<simpleLog> log;
    simpleLog* previous = nullptr;
};

ScopedProgramLog::ScopedProgramLog() : m_folder(new Folder)
{
    m_folder->log.reset(new simpleLog(UnicodeToAnsi(m_folder->dir.File(L"program.log"))));
    m_folder->previous = g_simpleLog;
    g_simpleLog = m_folder->log.get();
    simpleLog::Log();
}

// Puts the former log back before m_folder is destroyed, so the global never points at a deleted
// log. Nested scopes have to end in reverse order.
ScopedProgramLog::~ScopedProgramLog() { g_simpleLog = m_folder->previous; }

bool ScopedProgramLog::HasLine(const std::string& message) const
{
    const std::string text = testsupport::ReadFileBytes(m_folder->dir.File(L"program.log"));
    const std::string separator = " - ";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t at = line.find(separator);
        // Everything behind the first separator must equal the message: "x - a - b" matches "a -
        // b" but not "b".
        if (at != std::string::npos && line.compare(at + separator.size(), std::string::npos, message) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

UINT RunModal(SkinUI::CWindowWnd& dialog, std::vector<std::function<void()>> steps, const char* what)
{
    skinuitest::ModalCloser closer(20000, what);
    closer.Watch(dialog.GetHWND());
    // Has to exist before ShowModal, which returns only when the dialog has closed. One of the
    // steps therefore has to close it, normally the last, since steps left over are reported
    // below.
    ScriptRunner runner(std::move(steps));
    const UINT result = dialog.ShowModal();
    EXPECT_FALSE(closer.Fired()) << what;
    EXPECT_EQ(runner.StepCount(), runner.StepsRun()) << what << ": the dialog closed before its script ended";
    return result;
}

// UpdateWindow sends WM_PAINT directly instead of through the queue, so what the window works out
// while painting is up to date on return.
void Layout(HWND hwnd)
{
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ::UpdateWindow(hwnd);
}

POINT CenterOf(SkinUI::CControlUI* control)
{
    const RECT& rc = control->GetPos();
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void ClickAt(HWND hwnd, POINT pt)
{
    // The move comes first, so the control is under the pointer before the button goes down.
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, pt.x, pt.y);
    skinuitest::SendMouse(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
    skinuitest::SendMouse(hwnd, WM_LBUTTONUP, 0, pt.x, pt.y);
}

void Click(SkinUI::WindowImplBase& window, const wchar_t* name)
{
    Layout(window.GetHWND());
    SkinUI::CControlUI* control = window.GetPaintManager().FindControl(name);
    ASSERT_NE(nullptr, control) << Utf8(name);
    // A click on a hidden control would land on whatever lies at that place.
    ASSERT_TRUE(control->IsVisible()) << Utf8(name);
    ClickAt(window.GetHWND(), CenterOf(control));
}

void PostAltF4(HWND hwnd)
{
    // Repeat count 1 plus bit 29, which says that Alt is held: 0x20000001. It is posted, so that
    // it passes through the dialog's message loop like a typed key.
    const LPARAM altDown = static_cast<LPARAM>(1u | (1u << 29));
    ::PostMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, altDown);
}

LRESULT HitTest(HWND hwnd, POINT pt)
{
    ::ClientToScreen(hwnd, &pt);
    // WM_NCHITTEST takes screen coordinates, hence the conversion from client coordinates above.
    return ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
}

int MeasuredWidth(SkinUI::WindowImplBase& window, int fontId, const std::wstring& text)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The font is borrowed from the paint manager, so the old object is selected back before the
    // DC is deleted.
    HGDIOBJ old = ::SelectObject(dc, window.GetPaintManager().GetFont(fontId));
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The extent is in device pixels and is scaled back, so that results compare with unscaled
    // sizes at any DPI.
    return window.GetPaintManager().GetDpiScaler()->ScaleBack(size.cx);
}

// Repeats the word letter by letter until the text is wide enough, and never stops on a blank. The
// word needs at least one character that is not a blank: an empty one would divide by zero and
// blanks alone would never end.
std::wstring TextOfWidth(SkinUI::WindowImplBase& window, int fontId, int minWidth, const std::wstring& word)
{
    std::wstring text;
    for (size_t i = 0;; ++i) {
        text += word[i % word.size()];
        if (text.back() != L' ' && MeasuredWidth(window, fontId, text) >= minWidth) return text;
    }
}

void SavePicture(HWND hwnd, const char* name, uint32_t fill)
{
    // Repaints first, so the picture shows the current state.
    Layout(hwnd);
    const skinuitest::WindowPixels capture = skinuitest::CaptureClient(hwnd, fill, true);
    ASSERT_TRUE(capture.IsValid()) << name;
    const std::wstring path = testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/" + name);
    ASSERT_TRUE(testsupport::WriteFileBytes(path, skinuitest::EncodePng(capture))) << name;
}

}  // namespace dialogstest
