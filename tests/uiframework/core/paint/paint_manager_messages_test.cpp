#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;

namespace {

// One recorded event or notification: type and sender name.
struct TRecord {
    std::wstring what;
    std::wstring sender;
    WPARAM wParam;
    bool operator==(const TRecord& other) const {
        return what == other.what && sender == other.sender && wParam == other.wParam;
    }
};

std::vector<TRecord>& Journal() {
    static std::vector<TRecord> journal;
    return journal;
}

// A control that writes every event it receives into the journal.
class CRecordingControl : public CControlUI {
public:
    explicit CRecordingControl(const wchar_t* name, UINT inputFlags = 0) : m_inputFlags(inputFlags) { SetName(name); }
    UINT GetInputFlags() override { return m_inputFlags; }
    void DispatchEvent(TControlEvent& event) override {
        Journal().push_back({L"event " + std::to_wstring(event.type), GetName().GetData(), event.wParam});
        CControlUI::DispatchEvent(event);
    }

private:
    UINT m_inputFlags;
};

class CJournalNotifier : public INotifyUI {
public:
    void Notify(TNotifyMsg& msg) override {
        Journal().push_back({std::wstring(L"notify ") + msg.type.GetData(),
                             msg.sender ? msg.sender->GetName().GetData() : L"(null)", msg.wParam});
    }
};

// A plain window whose messages go to a paint manager first.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CPaintManagerUI* pm = reinterpret_cast<CPaintManagerUI*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (pm && pm->HandleWindowMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class HostWindow {
public:
    HostWindow(CPaintManagerUI& pm, int width = 200, int height = 100) {
        static ATOM atom = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = HostProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"SkinUIManagerTestHost";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        m_hwnd = CreateWindowExW(0, L"SkinUIManagerTestHost", L"host", WS_POPUP, 0, 0, width, height, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pm));
        pm.AttachWindow(m_hwnd, L"host");
    }
    ~HostWindow() { DestroyWindow(m_hwnd); }
    HWND Get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

// Delivers everything posted to the window, through the queued-message filters.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (CPaintManagerUI::FilterQueuedMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void ExpectJournal(const std::vector<TRecord>& expected) {
    const std::vector<TRecord>& actual = Journal();
    std::wstring text;
    for (const TRecord& r : actual) text += r.what + L" " + r.sender + L" " + std::to_wstring(r.wParam) + L"\n";
    EXPECT_TRUE(expected == actual) << std::string(text.begin(), text.end());
}

CControlUI* FakeControl(int n) { return reinterpret_cast<CControlUI*>(static_cast<UINT_PTR>(0x1000 + n * 16)); }

}  // namespace

TEST(PaintManagerTimersTest, NativeIdsStartAt17WrapTo0AndSkipIdsStillHeld) {
    CPaintManagerUI pm;
    HostWindow host(pm);
    ASSERT_TRUE(pm.SetTimer(FakeControl(0), 1, 10000));
    EXPECT_EQ(17u, pm.FindTimer(FakeControl(0), 1)->nativeId);
    for (int i = 1; i < 224; ++i) ASSERT_TRUE(pm.SetTimer(FakeControl(i), 1, 10000)) << i;
    EXPECT_EQ(0u, pm.FindTimer(FakeControl(223), 1)->nativeId);  // the 224th
    // The counter comes round to 17 again: held by the first control's live
    // timer, so the 241st timer takes the next free id instead.
    for (int i = 224; i < 239; ++i) ASSERT_TRUE(pm.SetTimer(FakeControl(i), 1, 10000));
    ASSERT_TRUE(pm.KillTimer(FakeControl(100), 1));  // its id stays reserved for revival
    ASSERT_TRUE(pm.SetTimer(FakeControl(239), 1, 10000));
    const UINT fresh = pm.FindTimer(FakeControl(239), 1)->nativeId;
    for (int i = 0; i < 239; ++i) EXPECT_NE(fresh, pm.FindTimer(FakeControl(i), 1)->nativeId) << i;
    EXPECT_FALSE(pm.SetTimer(FakeControl(240), 1, 10000));  // all 240 ids are held
    EXPECT_EQ(nullptr, pm.FindTimer(FakeControl(240), 1));
    pm.RemoveAllTimers();
}

TEST(PaintManagerTimersTest, DuplicateRefusedKillThenReviveKeepsTheNativeIdAndTimerMessagesReachTheControl) {
    Journal().clear();
    CPaintManagerUI pm;
    HostWindow host(pm);
    CRecordingControl* a = new CRecordingControl(L"a");
    pm.AttachRoot(a);
    Journal().clear();
    ASSERT_TRUE(pm.SetTimer(a, 7, 10000));
    EXPECT_FALSE(pm.SetTimer(a, 7, 10000));
    const UINT native = pm.FindTimer(a, 7)->nativeId;
    SendMessageW(host.Get(), WM_TIMER, native, 0);
    EXPECT_TRUE(pm.KillTimer(a, 7));
    EXPECT_FALSE(pm.KillTimer(a, 7));
    SendMessageW(host.Get(), WM_TIMER, native, 0);  // killed: nobody receives it
    ASSERT_TRUE(pm.SetTimer(a, 7, 10000));
    EXPECT_EQ(native, pm.FindTimer(a, 7)->nativeId);
    SendMessageW(host.Get(), WM_TIMER, native, 0);
    ExpectJournal({{L"event 27", L"a", 7}, {L"event 27", L"a", 7}});
}

TEST(PaintManagerNotifyTest, QueuedNotificationsArriveInOrderAndADeletedSenderArrivesAsNull) {
    Journal().clear();
    CPaintManagerUI pm;
    HostWindow host(pm);
    CJournalNotifier notifier;
    pm.AddNotifier(&notifier);
    CRecordingControl* gone = new CRecordingControl(L"gone");
    CRecordingControl keep(L"keep");
    pm.SendNotify(gone, L"first", 1, 0, true);
    pm.SendNotify(&keep, L"second", 2, 0, true);
    pm.SendNotify(&keep, L"now", 3, 0, false);
    gone->SetManager(&pm, nullptr, false);
    delete gone;  // forgets itself through its manager
    Pump();
    ExpectJournal({{L"notify now", L"keep", 3}, {L"notify first", L"(null)", 1}, {L"notify second", L"keep", 2}});
    pm.RemoveNotifier(&notifier);
}

TEST(PaintManagerMessagesTest, PressOnAControlAndReleaseElsewhereKeepsTheMouseOnIt) {
    Journal().clear();
    CPaintManagerUI pm;
    HostWindow host(pm);
    CJournalNotifier notifier;
    pm.AddNotifier(&notifier);
    CRecordingControl* a = new CRecordingControl(L"a", InputTabStop);
    pm.AttachRoot(a);
    a->SetPos({0, 0, 100, 50}, false);
    ShowWindow(host.Get(), SW_SHOWNOACTIVATE);
    Journal().clear();
    POINT screen = {10, 10};
    ClientToScreen(host.Get(), &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageW(host.Get(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageW(host.Get(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(host.Get(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 80));  // outside: captured, no leave
    SendMessageW(host.Get(), WM_LBUTTONUP, 0, MAKELPARAM(150, 80));
    ExpectJournal({
        {L"event 11", L"a", 0},  // MouseEnter
        {L"event 9", L"a", 0},   // MouseMove
        {L"event 24", L"a", 0},  // SetFocus
        {L"notify setfocus", L"a", 0},
        {L"event 13", L"a", MK_LBUTTON},  // ButtonDown
        {L"event 9", L"a", 0},            // MouseMove goes to the pressed control
        {L"event 14", L"a", 0},           // ButtonUp
    });
    EXPECT_FALSE(pm.IsCaptured());
    pm.RemoveNotifier(&notifier);
}

namespace {
class CMouseMoveFilter : public IMessageFilterUI {
public:
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool& handled) override {
        handled = message == WM_MOUSEMOVE;
        return 42;
    }
};
}  // namespace

TEST(PaintManagerMessagesTest, AFilterThatHandlesTheMouseMoveStillUpdatesTheMousePosition) {
    Journal().clear();
    CPaintManagerUI pm;
    HostWindow host(pm);
    CRecordingControl* a = new CRecordingControl(L"a");
    pm.AttachRoot(a);
    a->SetPos({0, 0, 100, 50}, false);
    CMouseMoveFilter filter;
    pm.AddMessageFilter(&filter);
    Journal().clear();
    EXPECT_EQ(42, SendMessageW(host.Get(), WM_MOUSEMOVE, 0, MAKELPARAM(33, 44)));
    EXPECT_EQ(33, pm.GetMousePos().x);
    EXPECT_EQ(44, pm.GetMousePos().y);
    ExpectJournal({});  // the control saw nothing
    pm.RemoveMessageFilter(&filter);
}

TEST(PaintManagerMessagesTest, ManagerWithoutAWindowHandlesNothingAndInvalidatesNothing) {
    CPaintManagerUI pm;
    LRESULT result = 0;
    EXPECT_FALSE(pm.HandleWindowMessage(WM_PAINT, 0, 0, result));
    pm.Invalidate();  // must not touch the desktop
    pm.Invalidate(RECT{0, 0, 10, 10});
    pm.SetLayeredOpacity(100);
    EXPECT_EQ(100, pm.GetOpacity());
}
