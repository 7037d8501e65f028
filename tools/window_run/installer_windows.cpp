/*
 * Lets a driver thread look into and click the windows of its own process. Controls belong to the
 * thread of their window, so CallOnWindowThread puts CallingProc in front of the window's
 * procedure and sends it a private message carrying the work to run there. WithPaintManager builds
 * on that for skinned windows, and the Read functions build on WithPaintManager or on the call
 * itself. System boxes have no skin, so their texts and buttons are read from child windows and
 * their picture comes from the screen. Clicks are posted instead, so the caller does not wait for
 * what they set off.
 */
#include "tools/window_run/installer_windows.h"

#include <cstdio>

#include "app/main_window/ixo_wnd.h"
#include "tools/window_kit/dib_canvas.h"
#include "tools/window_kit/window_picture.h"
#include "uiframework/controls/progress.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/window/window_impl_base.h"

namespace {

// The window property that holds the procedure CallingProc replaced. It also marks a window as
// already subclassed.
const wchar_t kOriginalProc[] = L"ixo.window_run.proc";
const wchar_t kSystemBoxClass[] = L"#32770";

UINT CallMessage()
{
    // A registered message gets a number of its own from 0xC000 up, apart from the WM_USER and
    // WM_APP ranges that windows use for themselves.
    static const UINT message = RegisterWindowMessageW(L"ixo.window_run.call");
    return message;
}

LRESULT CALLBACK CallingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read before anything else, because WM_NCDESTROY removes the property below and the message
    // must still be passed on.
    const WNDPROC original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kOriginalProc));
    if (message == CallMessage() && lParam != 0) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    // The last message a window gets. Properties have to be removed before the window is gone.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(hwnd, kOriginalProc);
    }
    return original ? CallWindowProcW(original, hwnd, message, wParam, lParam)
                    : DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Subclass(HWND hwnd)
{
    // Once in the chain, the procedure stays there even when the window's
    // own code later puts a procedure of its own on top (the shadow does):
    // taking the top again would make the chain a loop.
    if (GetPropW(hwnd, kOriginalProc) != nullptr) return true;
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (current == nullptr) return false;
    // The original is in place before the first message can reach the new procedure.
    if (!SetPropW(hwnd, kOriginalProc, reinterpret_cast<HANDLE>(current))) return false;
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CallingProc)));
    // If the procedure changed between the read and the swap, the one really replaced is recorded,
    // so that no link of the chain is lost.
    if (previous != nullptr && previous != current) SetPropW(hwnd, kOriginalProc, reinterpret_cast<HANDLE>(previous));
    return previous != nullptr;
}

// The skinned window object of a window; only valid on the window's thread.
SkinUI::WindowImplBase* SkinnedWindow(HWND hwnd)
{
    auto* object = reinterpret_cast<SkinUI::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (object == nullptr || object->GetHWND() != hwnd) return nullptr;
    // Gives null for a skinned window that is not built on WindowImplBase, so callers need only
    // one null test.
    return dynamic_cast<SkinUI::WindowImplBase*>(object);
}

bool IsSystemBox(HWND hwnd)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return wcscmp(name, kSystemBoxClass) == 0;
}

const DWORD kCallTimeoutMs = 3000;

// Keeps hidden and disabled windows too, with their state, and leaves the choice to the caller.
// Returning TRUE for windows of other processes goes on with the enumeration; FALSE would end it.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data)
{
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    InstallerWindow window;
    window.hwnd = hwnd;
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    window.className = name;
    window.visible = IsWindowVisible(hwnd) != FALSE;
    window.enabled = IsWindowEnabled(hwnd) != FALSE;
    reinterpret_cast<std::vector<InstallerWindow>*>(data)->push_back(window);
    return TRUE;
}

// For a window of this process GetWindowTextW sends WM_GETTEXT, so the call waits for the window's
// thread. Texts longer than 1023 characters are cut.
std::wstring WindowText(HWND hwnd)
{
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

// Searching on from behind the erased place keeps the second of two ampersands: "&Yes" becomes
// "Yes" and "A && B" becomes "A & B", as the button shows them.
std::wstring WithoutAccelerator(std::wstring text)
{
    for (size_t at = text.find(L'&'); at != std::wstring::npos; at = text.find(L'&', at + 1)) text.erase(at, 1);
    return text;
}

struct ChildSearch {
    const wchar_t* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<ChildSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    // Window class names are not case-sensitive in Windows, hence the comparison without case.
    if (_wcsicmp(name, search->className) == 0) search->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> Children(HWND parent, const wchar_t* className)
{
    ChildSearch search{className, {}};
    // Goes through grandchildren and deeper levels as well, not just direct children.
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk only then.
    return fclose(file) == 0 && written;
}

}  // namespace

std::vector<InstallerWindow> ListInstallerWindows()
{
    std::vector<InstallerWindow> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool CallOnWindowThread(HWND hwnd, const std::function<void()>& work, DWORD timeoutMs)
{
    if (!IsWindow(hwnd)) return false;
    // On the window's own thread the work runs directly, with no subclassing and no time limit.
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
        work();
        return true;
    }
    if (!Subclass(hwnd)) return false;
    DWORD_PTR answer = 0;
    // Two things must hold: the window answered in time, and the answer is the 1 that CallingProc
    // returns after running the work. Any other answer means that the message went by without it.
    return SendMessageTimeoutW(hwnd, CallMessage(), 0, reinterpret_cast<LPARAM>(&work), SMTO_NORMAL, timeoutMs,
                               &answer) != 0 &&
           answer == 1;
}

namespace {

// Runs work with the window's paint manager on the window's thread; false
// when the window is no skinned window or does not answer.
bool WithPaintManager(HWND hwnd, const std::function<void(SkinUI::CPaintManagerUI&)>& work)
{
    // Kept apart from the call's own result, because the call also succeeds on a window without a
    // skin, where work is never run.
    bool asked = false;
    const bool called = CallOnWindowThread(
        hwnd,
        [&] {
            SkinUI::WindowImplBase* window = SkinnedWindow(hwnd);
            if (window == nullptr) return;
            asked = true;
            work(window->GetPaintManager());
        },
        kCallTimeoutMs);
    return called && asked;
}

}  // namespace

// True means that the window could be asked, not that the control exists. A missing control leaves
// view untouched, so the caller has to start with a fresh view and test found.
bool ReadControl(HWND hwnd, const std::wstring& name, ControlView& view)
{
    return WithPaintManager(hwnd, [&](SkinUI::CPaintManagerUI& pm) {
        SkinUI::CControlUI* control = pm.FindControl(name.c_str());
        if (control == nullptr) return;
        view.found = true;
        view.visible = control->IsVisible();
        view.enabled = control->IsEnabled();
        view.rect = control->GetPos();
        view.text = control->GetText().GetData();
    });
}

bool ReadPage(HWND hwnd, std::wstring& page)
{
    static const wchar_t* const kPages[][2] = {
        {L"lay_before", L"start"}, {L"lay_download", L"download"}, {L"lay_failed", L"failed"}};
    // Cleared first, so true with an empty page means that the window answered but shows none of
    // the three layouts. If several are visible, the first in the table wins.
    page.clear();
    return WithPaintManager(hwnd, [&](SkinUI::CPaintManagerUI& pm) {
        for (const auto& row : kPages) {
            SkinUI::CControlUI* layout = pm.FindControl(row[0]);
            if (layout != nullptr && layout->IsVisible()) {
                page = row[1];
                return;
            }
        }
    });
}

bool ReadProgressPercent(HWND hwnd, int& percent)
{
    bool read = false;
    const bool asked = WithPaintManager(hwnd, [&](SkinUI::CPaintManagerUI& pm) {
        SkinUI::CControlUI* control = pm.FindControl(L"progress_download");
        auto* bar = control ? static_cast<SkinUI::CProgressUI*>(control->GetInterface(L"Progress")) : nullptr;
        // An empty range would make the division below divide by zero.
        if (bar == nullptr || bar->GetMaxValue() <= bar->GetMinValue()) return;
        // Whole-number division rounds down: from 0 to 200, a value of 50 gives 25 and 199 gives
        // 99, so 100 is reported only at the very end.
        percent = (bar->GetValue() - bar->GetMinValue()) * 100 / (bar->GetMaxValue() - bar->GetMinValue());
        read = true;
    });
    return asked && read;
}

bool ReadOfferType(HWND main, int& type)
{
    bool read = false;
    const bool called = CallOnWindowThread(
        main,
        [&] {
            // Casting null gives null, so a window without a skin and a skinned window of another
            // class both end at the next line with read still false.
            auto* window = dynamic_cast<IxoWnd*>(SkinnedWindow(main));
            if (window == nullptr) return;
            type = window->Manager().redeemClient.GetOfferType();
            read = true;
        },
        kCallTimeoutMs);
    return called && read;
}

// Builds one line for the log, the title in quotes and then the labels: "Setup": Really quit?
// Labels without text, such as one that holds only an icon, add nothing.
std::wstring ReadSystemBoxText(HWND box)
{
    std::wstring text = L"\"" + WindowText(box) + L"\":";
    for (HWND label : Children(box, L"Static")) {
        const std::wstring line = WindowText(label);
        if (!line.empty()) text += L" " + line;
    }
    return text;
}

// The ampersand is removed from the button's text only, so the script has to name it as shown,
// "Yes" and not "&Yes". The comparison is exact, case included.
HWND FindSystemBoxButton(HWND box, const std::wstring& text)
{
    for (HWND button : Children(box, L"Button")) {
        if (IsWindowVisible(button) && WithoutAccelerator(WindowText(button)) == text) return button;
    }
    return nullptr;
}

namespace {

// A system box as the screen shows it: its child controls (the folder
// picker's tree among them) do not all draw themselves into PrintWindow's
// picture under Wine, while the box, modal and on top, is whole on the
// screen. PrintWindow's picture when the screen cannot be read.
windowkit::WindowPixels CaptureFromScreen(HWND hwnd)
{
    RECT rc = {};
    if (!GetWindowRect(hwnd, &rc) || rc.right <= rc.left || rc.bottom <= rc.top) return windowkit::WindowPixels();
    // Pending painting of the box and its children is finished first, since the copy takes
    // whatever the screen holds at that moment.
    UpdateWindow(hwnd);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    windowkit::WindowPixels capture;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    windowkit::DibCanvas target(width, height, 0xFF000000u);
    const HDC screen = GetDC(nullptr);
    const bool copied = screen != nullptr && target.IsValid() &&
                        BitBlt(target.Dc(), 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY) != FALSE;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    // The screen's device context is already released here, so both ways out leave nothing behind.
    if (!copied) return windowkit::CaptureWindow(hwnd);
    capture.width = width;
    capture.height = height;
    capture.pixels = target.Pixels(true);
    return capture;
}

}  // namespace

bool SaveWindowPicture(HWND hwnd, const std::wstring& path, bool keepAlpha, int& width, int& height)
{
    windowkit::WindowPixels picture;
    const bool system = IsSystemBox(hwnd);
    const bool called = CallOnWindowThread(
        hwnd,
        [&] {
            if (system) {
                picture = CaptureFromScreen(hwnd);
            } else if (SkinnedWindow(hwnd) != nullptr) {
                // A window that is neither a system box nor skinned gets no picture, which the
                // validity check below turns into false.
                picture = keepAlpha ? windowkit::CaptureClient(hwnd, 0, false) : windowkit::CaptureClient(hwnd);
            }
        },
        kCallTimeoutMs);
    if (!called || !picture.IsValid()) return false;
    // Set before the file is written, so the caller has the size even when writing fails. Encoding
    // also happens here, on the caller's thread, so the window is held up only for the capture.
    width = picture.width;
    height = picture.height;
    return WriteBytes(path, windowkit::EncodePng(picture));
}

void ParkPointer(HWND hwnd)
{
    // The last pixel of the whole desktop across all monitors. Its origin can be negative:
    // starting at -1920 with a width of 3840, the pointer goes to x 1919.
    SetCursorPos(GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1,
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
    if (SkinnedWindow(hwnd) == nullptr) return;
    CallOnWindowThread(
        hwnd,
        [hwnd] {
            // The move to no point of the window ends the hover of its
            // control; the leave hides a tooltip shown for the resting pointer.
            SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1));
            SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
        },
        kCallTimeoutMs);
}

void ClickAt(HWND hwnd, POINT client)
{
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    // The real pointer moves along in screen coordinates, so code that asks for the cursor
    // position finds the same point that the messages name in client coordinates.
    SetCursorPos(screen.x, screen.y);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    // Posted, not sent: a click that opens a modal box would keep a sent message from returning
    // until the box closes. The queue keeps the order of move, press and release.
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}
