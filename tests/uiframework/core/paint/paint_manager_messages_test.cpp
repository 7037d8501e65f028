/*
 * Drives CPaintManagerUI with window messages and checks what reaches its controls, in which
 * order. Messages are either sent to a real host window, handed straight to HandleWindowMessage,
 * or queued and filtered as a message loop would do. Recording controls and a notifier write
 * events and notifications into one journal, which the tests compare with the expected sequence.
 * Most tests build a Scene, add controls, call Attach, and then act. Timers, queued notifications,
 * focus, capture, tooltips, reflection and layered windows are covered in turn.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "tests/uiframework/core/paint/message_taker.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/notification_recorder.h"
#include "tests/uiframework/support/recording_container.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;
using skinuitest::HostWindow;
using skinuitest::Recorder;
using skinuitest::RecordingContainer;
using skinuitest::RecordingControl;

namespace {

// Gives distinct values 16 apart, such as 0x1000 and 0x1010, that serve as keys only. No object
// lies behind them, so the timers they own must not be delivered.
CControlUI* FakeControl(int n) { return reinterpret_cast<CControlUI*>(static_cast<UINT_PTR>(0x1000 + n * 16)); }

// A window with a root container and children placed side by side, each
// 40 wide and 30 high, recording into one journal.
struct Scene {
    // Declared before the host, which is built on it: members are destroyed in reverse order, so
    // the manager outlives the window.
    CPaintManagerUI pm;
    HostWindow host{pm, 200, 100};
    Recorder recorder;
    RecordingContainer* root = nullptr;

    Scene() {
        // Keep the real cursor off the window: only the test's own mouse
        // messages may reach it.
        SetCursorPos(900, 700);
        skinuitest::PumpMessages();  // moves of earlier tests' cursor end here
        pm.AddNotifier(&recorder);
    }
    ~Scene() { pm.RemoveNotifier(&recorder); }

    RecordingControl* Add(const wchar_t* name, UINT flags = 0, const wchar_t* cls = nullptr) {
        // The root is made with the first child, so a scene without children attaches a null root.
        if (!root) {
            root = new RecordingContainer(recorder, L"root");
            root->SetPos({0, 0, 200, 100}, false);
        }
        RecordingControl* child = new RecordingControl(recorder, name, flags, cls);
        const int n = static_cast<int>(children.size());
        // Child 0 covers x from 0 to 40 and child 1 from 40 to 80, so the tests reach the first at
        // (10, 10) and the second at (50, 10).
        child->SetPos({n * 40, 0, n * 40 + 40, 30}, false);
        root->Add(child);
        children.push_back(child);
        return child;
    }
    // Attaches the tree and paints once: the first paint lays out and gives
    // the focus to the first tab stop.
    void Attach() {
        pm.AttachRoot(root);
        ShowWindow(host.Get(), SW_SHOWNOACTIVATE);
        // Sends WM_PAINT at once, without waiting for the queue.
        UpdateWindow(host.Get());
        skinuitest::PumpMessages();  // "windowsize" comes through the queue
        // Drops what the setup recorded, so that a journal starts with the test's own actions.
        recorder.Clear();
    }
    std::vector<RecordingControl*> children;
};

}  // namespace

TEST(PaintManagerTimersTest, NativeIdsStartAt17WrapTo0AndSkipIdsStillHeld) {
    CPaintManagerUI pm;
    HostWindow host(pm);
    // Ten seconds is long enough that no timer fires while the test runs; the messages are not
    // pumped either.
    ASSERT_TRUE(pm.SetTimer(FakeControl(0), 1, 10000));
    EXPECT_EQ(17u, pm.FindTimer(FakeControl(0), 1)->nativeId);
    for (int i = 1; i < 224; ++i) ASSERT_TRUE(pm.SetTimer(FakeControl(i), 1, 10000)) << i;
    // Ids 17 to 239 go to controls 0 to 222, so control 223 is the first after the wrap and gets
    // 0.
    EXPECT_EQ(0u, pm.FindTimer(FakeControl(223), 1)->nativeId);  // the 224th
    // Once the counter comes round, ids held by live timers, and by killed
    // ones waiting to be revived, are skipped.
    for (int i = 224; i < 239; ++i) ASSERT_TRUE(pm.SetTimer(FakeControl(i), 1, 10000));
    // Controls 224 to 238 took ids 1 to 15, which leaves 16 as the one id not held. Control 100
    // has 117, and killing its timer does not release that.
    ASSERT_TRUE(pm.KillTimer(FakeControl(100), 1));
    ASSERT_TRUE(pm.SetTimer(FakeControl(239), 1, 10000));
    const UINT fresh = pm.FindTimer(FakeControl(239), 1)->nativeId;
    EXPECT_LT(fresh, 240u);
    // Control 100 is in this range too: its killed timer can still be found and keeps its id.
    for (int i = 0; i < 239; ++i) EXPECT_NE(fresh, pm.FindTimer(FakeControl(i), 1)->nativeId) << i;
    EXPECT_FALSE(pm.SetTimer(FakeControl(240), 1, 10000));  // all 240 ids are held
    EXPECT_EQ(nullptr, pm.FindTimer(FakeControl(240), 1));
    // Removing a control's timers frees its id for the next one.
    const UINT freed = pm.FindTimer(FakeControl(5), 1)->nativeId;
    // Without a timer id the records themselves go, unlike the single kill above. Control 5 held
    // 17 + 5 = 22, which is now the one free id.
    pm.KillTimer(FakeControl(5));
    EXPECT_EQ(nullptr, pm.FindTimer(FakeControl(5), 1));
    ASSERT_TRUE(pm.SetTimer(FakeControl(240), 1, 10000));
    EXPECT_EQ(freed, pm.FindTimer(FakeControl(240), 1)->nativeId);
    pm.RemoveAllTimers();
    EXPECT_EQ(nullptr, pm.FindTimer(FakeControl(0), 1));
}

TEST(PaintManagerTimersTest, DuplicateRefusedKillThenReviveKeepsTheNativeIdAndTimerMessagesReachTheControl) {
    Scene scene;
    RecordingControl* a = scene.Add(L"a");
    scene.Attach();
    ASSERT_TRUE(scene.pm.SetTimer(a, 7, 10000));
    EXPECT_FALSE(scene.pm.SetTimer(a, 7, 10000));
    const UINT native = scene.pm.FindTimer(a, 7)->nativeId;
    // Sent by hand, so the test need not wait for the interval to pass.
    SendMessageW(scene.host.Get(), WM_TIMER, native, 0);
    EXPECT_TRUE(scene.pm.KillTimer(a, 7));
    // The record is still there to be revived, but it is no longer a running timer, so a second
    // kill reports false.
    EXPECT_FALSE(scene.pm.KillTimer(a, 7));
    SendMessageW(scene.host.Get(), WM_TIMER, native, 0);  // killed: nobody receives it
    ASSERT_TRUE(scene.pm.SetTimer(a, 7, 10000));
    EXPECT_EQ(native, scene.pm.FindTimer(a, 7)->nativeId);
    SendMessageW(scene.host.Get(), WM_TIMER, native, 0);
    // Three timer messages were sent and two arrive, each as an event and then a notification; the
    // one sent between kill and revival leaves no trace.
    EXPECT_RECORDS(scene.recorder, {{L"event 27", L"a", 7},
                                    {L"notify timer", L"a", 7},
                                    {L"event 27", L"a", 7},
                                    {L"notify timer", L"a", 7}});
}

TEST(PaintManagerNotifyTest, QueuedNotificationsArriveInOrderAndADeletedSenderArrivesAsNull) {
    Scene scene;
    RecordingControl* keep = scene.Add(L"keep");
    scene.Attach();
    RecordingControl* gone = new RecordingControl(scene.recorder, L"gone");
    // The control is not in the tree, so it gets its manager by hand. Its destructor needs that to
    // tell the manager it is going.
    gone->SetManager(&scene.pm, nullptr, false);
    scene.pm.SendNotify(gone, L"first", 1, 0, true);
    scene.pm.SendNotify(keep, L"second", 2, 0, true);
    // Not queued, so it arrives at once and overtakes the two queued before it.
    scene.pm.SendNotify(keep, L"now", 3, 0, false);
    delete gone;  // forgets itself through its manager
    skinuitest::PumpMessages();
    // The notification of the deleted control is still delivered in its place, but with a null
    // sender, so a listener must be ready for that.
    EXPECT_RECORDS(scene.recorder,
                   {{L"notify now", L"keep", 3}, {L"notify first", L"(null)", 1}, {L"notify second", L"keep", 2}});
}

TEST(PaintManagerNotifyTest, AScheduledDeleteHappensOnTheWakeUpMessageAndForgetsTheControl) {
    Scene scene;
    RecordingControl* a = scene.Add(L"a", InputTabStop);
    scene.Attach();
    RecordingControl* loose = new RecordingControl(scene.recorder, L"loose");
    loose->SetName(L"loose");
    // Makes the control findable by name although it was not added to the root.
    scene.pm.RegisterControlTree(loose, scene.root);
    EXPECT_EQ(loose, scene.pm.FindControl(L"loose"));
    EXPECT_EQ(a, scene.pm.FindControl(L"a"));
    EXPECT_EQ(nullptr, scene.pm.FindControl(L"A"));  // names are case-sensitive
    // The delete is put off to a message, so code still running inside the control can return
    // first. After the pump the pointer must not be used.
    scene.pm.ScheduleDelete(loose);
    EXPECT_EQ(loose, scene.pm.FindControl(L"loose"));  // still there until the message arrives
    skinuitest::PumpMessages();
    EXPECT_EQ(nullptr, scene.pm.FindControl(L"loose"));
}

TEST(PaintManagerMessagesTest, PressOnOneControlAndReleaseOverAnotherKeepsTheMouseOnTheFirst) {
    Scene scene;
    scene.Add(L"a");
    scene.Add(L"b");
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, 10, 10);
    // No control is a tab stop, so nothing has the focus yet, and the press gives it to a. Being
    // pressed is enough to get the focus.
    skinuitest::SendMouse(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, MK_LBUTTON, 50, 10);  // over b, captured: no hover change
    skinuitest::SendMouse(hwnd, WM_LBUTTONUP, 0, 50, 10);
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, 50, 10);  // released: hover moves to b
    EXPECT_RECORDS(scene.recorder, {
                                       {L"event 11", L"a", 0},  // MouseEnter
                                       {L"event 9", L"a", 0},   // MouseMove
                                       {L"event 24", L"a", 0},  // SetFocus
                                       {L"notify setfocus", L"a", 0},
                                       {L"event 13", L"a", MK_LBUTTON},  // ButtonDown
                                       {L"event 9", L"a", 0},            // MouseMove: a holds the mouse
                                       {L"event 14", L"a", 0},           // ButtonUp to a, not b
                                       {L"event 10", L"a", 0},           // MouseLeave
                                       {L"event 11", L"b", 0},           // MouseEnter
                                       {L"event 9", L"b", 0},
                                   });
    EXPECT_FALSE(scene.pm.IsCaptured());
    // Neither the release over b nor the hover that follows moves the focus.
    EXPECT_EQ(scene.children[0], scene.pm.GetFocus());
}

TEST(PaintManagerMessagesTest, TabAndShiftTabMoveTheFocusAcrossTabStopsAndWrapAround) {
    Scene scene;
    scene.Add(L"a", InputTabStop);
    scene.Add(L"label");  // not a tab stop
    scene.Add(L"b", InputTabStop);
    RecordingControl* hidden = scene.Add(L"hidden", InputTabStop);
    hidden->SetVisible(false);
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    // Fixes the start, so the steps below do not depend on what the first paint chose.
    scene.pm.SetFocus(scene.children[0]);
    scene.recorder.Clear();
    struct Step {
        bool shift;
        const wchar_t* focus;
    };
    // Tab from a skips the label to reach b; the next skips the hidden control and wraps to a.
    // Shift+Tab then wraps back to b, goes to a, and wraps to b again.
    const Step steps[] = {{false, L"b"}, {false, L"a"}, {true, L"b"}, {true, L"a"}, {true, L"b"}};
    for (const Step& step : steps) {
        scene.recorder.Mark(step.shift ? L"shift+tab" : L"tab");
        skinuitest::PostKey(hwnd, VK_TAB, step.shift);
        skinuitest::PumpMessages();
        ASSERT_NE(nullptr, scene.pm.GetFocus());
        EXPECT_STREQ(step.focus, scene.pm.GetFocus()->GetName().GetData());
    }
    skinuitest::PostKey(hwnd, 'X', false);  // not Tab: reaches the focus as KeyDown, then Char
    skinuitest::PumpMessages();
    const std::vector<skinuitest::TRecord>& records = scene.recorder.Records();
    // The last two records belong to the X key, whatever came before them.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(L"event 3", records[records.size() - 2].what);
    EXPECT_EQ(static_cast<WPARAM>('X'), records[records.size() - 2].wParam);
    // The first Tab: a loses the focus (KillFocus, "killfocus"), b gains it.
    ASSERT_GE(records.size(), 5u);
    // Record 0 is the "tab" mark, so the events of the first Tab start at index 1.
    EXPECT_EQ(L"event 23", records[1].what);
    EXPECT_EQ(L"a", records[1].sender);
    EXPECT_EQ(L"notify killfocus", records[2].what);
    EXPECT_EQ(L"event 24", records[3].what);
    EXPECT_EQ(L"b", records[3].sender);
    EXPECT_EQ(L"notify setfocus", records[4].what);
    EXPECT_EQ(L"event 5", records.back().what);
    EXPECT_EQ(L"b", records.back().sender);
}

TEST(PaintManagerMessagesTest, AltWithALabelsShortcutFocusesAndActivatesTheNextNonLabel) {
    Scene scene;
    // Searched from the last child to the first: the label is met, then the
    // next control in that order that is not a label takes it.
    RecordingControl* field = scene.Add(L"field");
    // Stands between the two others on purpose: the search goes other, label, field, so the
    // control that takes the focus is the one added before the label.
    RecordingControl* label = scene.Add(L"label", 0, L"LabelUI");
    label->SetShortcut(L'N');
    scene.Add(L"other", InputTabStop);
    scene.Attach();
    scene.recorder.Mark(L"alt+n");
    skinuitest::PostAltChar(scene.host.Get(), L'n');
    skinuitest::PumpMessages();
    EXPECT_RECORDS(scene.recorder, {{L"alt+n", L"", 0},
                                    {L"event 23", L"other", 0},  // the first paint focused the only tab stop
                                    {L"notify killfocus", L"other", 0},
                                    {L"event 24", L"field", 0},
                                    {L"notify setfocus", L"field", 0},
                                    {L"activate", L"field", 0}});
    EXPECT_EQ(field, scene.pm.GetFocus());
    // A shortcut no control has is not consumed and changes nothing.
    scene.recorder.Clear();
    // Handed to the filter directly, because its return value tells whether the message was
    // consumed.
    MSG msg = {scene.host.Get(), WM_SYSCHAR, L'q', 0, 0, {0, 0}};
    EXPECT_FALSE(CPaintManagerUI::FilterQueuedMessage(&msg));
    EXPECT_RECORDS(scene.recorder, {});
}

TEST(PaintManagerMessagesTest, AFilterThatHandlesTheMouseMoveStillUpdatesTheMousePosition) {
    Scene scene;
    scene.Add(L"a");
    scene.Attach();
    skinuitest::CMessageTaker filter(WM_MOUSEMOVE, 42);
    scene.pm.AddMessageFilter(&filter);
    // The filter's answer becomes the result of the window message itself.
    EXPECT_EQ(42, skinuitest::SendMouse(scene.host.Get(), WM_MOUSEMOVE, 0, 33, 14));
    EXPECT_EQ(33, scene.pm.GetMousePos().x);
    EXPECT_EQ(14, scene.pm.GetMousePos().y);
    EXPECT_RECORDS(scene.recorder, {});  // no control saw it
    // The filter is destroyed before the scene, so the manager must let go of it first.
    scene.pm.RemoveMessageFilter(&filter);
    skinuitest::SendMouse(scene.host.Get(), WM_MOUSEMOVE, 0, 10, 10);
    // The enter event shows that the filtered move had not started a hover.
    EXPECT_RECORDS(scene.recorder, {{L"event 11", L"a", 0}, {L"event 9", L"a", 0}});
}

TEST(PaintManagerMessagesTest, MouseLeaveOutsideTheClientAreaEndsTheHover) {
    Scene scene;
    scene.Add(L"a");
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, 10, 10);
    scene.recorder.Clear();
    POINT outside = {500, 500};  // off the window
    ClientToScreen(hwnd, &outside);
    // The real cursor moves as well, so that its position agrees with the leave message.
    SetCursorPos(outside.x, outside.y);
    SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_RECORDS(scene.recorder, {{L"event 10", L"a", 0}});
    // No position is left, which -1 stands for.
    EXPECT_EQ(-1, scene.pm.GetMousePos().x);
}

TEST(PaintManagerMessagesTest, RightButtonThenContextMenuSendsMenuFromTheClickControl) {
    Scene scene;
    RecordingControl* a = scene.Add(L"a");
    a->SetContextMenuEnabled(true);
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    skinuitest::SendMouse(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, 10, 10);
    POINT screen = {10, 10};
    // WM_CONTEXTMENU carries screen coordinates, while the press above used client ones.
    ClientToScreen(hwnd, &screen);
    scene.recorder.Clear();
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
    EXPECT_RECORDS(scene.recorder,
                   {{L"event 20", L"a", reinterpret_cast<WPARAM>(hwnd)}, {L"notify menu", L"a", reinterpret_cast<WPARAM>(hwnd)}});
    // No button release was sent, yet after the menu the mouse must not stay captured.
    EXPECT_FALSE(scene.pm.IsCaptured());
}

TEST(PaintManagerMessagesTest, RunMessageLoopFiltersQueuedKeysAndEndsAtQuit) {
    Scene scene;
    scene.Add(L"a", InputTabStop);
    scene.Add(L"b", InputTabStop);
    scene.Attach();
    scene.pm.SetFocus(scene.children[0]);
    skinuitest::PostKey(scene.host.Get(), VK_TAB);
    // Posted before the loop starts. WM_QUIT is delivered after the other posted messages, so the
    // Tab is still handled first.
    PostQuitMessage(0);
    {
        // Stops a loop that fails to end from hanging the whole run.
        skinuitest::Watchdog watchdog(60000, "RunMessageLoop");
        CPaintManagerUI::RunMessageLoop();
    }
    EXPECT_EQ(scene.children[1], scene.pm.GetFocus());
}

TEST(PaintManagerMessagesTest, ManagerWithoutAWindowHandlesNothingAndInvalidatesNothing) {
    CPaintManagerUI pm;
    LRESULT result = 0;
    EXPECT_FALSE(pm.HandleWindowMessage(WM_PAINT, 0, 0, result));
    pm.Invalidate();  // must not touch the desktop
    pm.Invalidate(RECT{0, 0, 10, 10});
    pm.SetLayeredOpacity(100);
    // The value is stored even though there is no window to apply it to.
    EXPECT_EQ(100, pm.GetOpacity());
    pm.SendNotify(nullptr, L"queued", 0, 0, true);  // no window to post to: stays queued, freed with the manager
    // No window, no timer: SetTimer would otherwise make a thread timer that
    // nothing here could match or kill.
    EXPECT_FALSE(pm.SetTimer(FakeControl(1), 1, 10));
    EXPECT_EQ(nullptr, pm.FindTimer(FakeControl(1), 1));
}

TEST(PaintManagerMessagesTest, HoverOverAControlWithATooltipShowsItInTheTooltipWindow) {
    Scene scene;
    RecordingControl* a = scene.Add(L"a");
    a->SetToolTip(L"Tip text");
    scene.Add(L"plain");
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, 50, 10);  // hover: plain, no tooltip
    scene.recorder.Clear();
    EXPECT_EQ(0, skinuitest::SendMouse(hwnd, WM_MOUSEHOVER, 0, 50, 10));
    // The tooltip window is created when a tip is first needed, so a control without one leaves it
    // null.
    EXPECT_EQ(nullptr, scene.pm.GetTooltipWindow());
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, 10, 10);
    skinuitest::SendMouse(hwnd, WM_MOUSEHOVER, 0, 10, 10);
    EXPECT_RECORDS(scene.recorder, {{L"event 12", L"plain", 0},
                                    {L"event 10", L"plain", 0},
                                    {L"event 11", L"a", 0},
                                    {L"event 9", L"a", 0},
                                    {L"event 12", L"a", 0}});
    const HWND tip = scene.pm.GetTooltipWindow();
    ASSERT_NE(nullptr, tip);
    wchar_t className[64] = {};
    GetClassNameW(tip, className, 64);
    EXPECT_STREQ(L"tooltips_class32", className);
    EXPECT_EQ(hwnd, GetWindow(tip, GW_OWNER));
    wchar_t text[64] = {};
    TOOLINFOW info = {};
    // The size of the structure up to lParam, which older versions of the common controls accept
    // as well; a larger size can make the tooltip refuse it.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = hwnd;
    // The tooltip finds a tool by window and id together, and the manager uses the window's own
    // handle as the id.
    info.uId = reinterpret_cast<UINT_PTR>(hwnd);
    info.lpszText = text;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_STREQ(L"Tip text", text);
    // The tool covers the control's own area, x from 0 to 40, not the whole window.
    EXPECT_EQ(0, info.rect.left);
    EXPECT_EQ(40, info.rect.right);
    EXPECT_EQ(300, SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0));
    // Outside every control the hover is not handled.
    LRESULT result = 0;
    // The point lies beyond the 200 x 100 client area, so no control is under it and the message
    // is left to others.
    EXPECT_FALSE(scene.pm.HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(500, 500), result));
}

namespace {

// A native child that answers reflected messages (message + 0x2000).
LRESULT CALLBACK ReflectTargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NOTIFY gets 0x71 and the other two 0x70, values that show the answer came from this
    // procedure and not from the default one.
    if (message == WM_COMMAND + 0x2000 || message == WM_NOTIFY + 0x2000 || message == WM_CTLCOLOREDIT + 0x2000)
        return 0x70 + (message - 0x2000 == WM_NOTIFY ? 1 : 0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateChild(HWND parent) {
    // The static makes the registration run once for the process; registering the same class name
    // again would fail.
    static const ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ReflectTargetProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SkinUIReflectTarget";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return CreateWindowExW(0, L"SkinUIReflectTarget", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

class CAccelerator : public ITranslateAccelerator {
public:
    explicit CAccelerator(UINT take) : m_take(take) {}
    // Zero means the message was taken and nonzero that it passes on.
    LRESULT TranslateAccelerator(MSG* msg) override { return msg->message == m_take ? 0 : 1; }

private:
    UINT m_take;
};

}  // namespace

TEST(PaintManagerMessagesTest, CommandsNotificationsAndColoursAreReflectedToTheNativeChild) {
    Scene scene;
    scene.Attach();
    const HWND child = CreateChild(scene.host.Get());
    ASSERT_NE(nullptr, child);
    SetWindowPos(child, nullptr, 12, 7, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
    // Position (12, 7) and size 10 x 10 give right 22 and bottom 17, in the parent's client
    // coordinates.
    const RECT inClient = scene.pm.GetChildRectInClient(child);
    EXPECT_EQ(12, inClient.left);
    EXPECT_EQ(7, inClient.top);
    EXPECT_EQ(22, inClient.right);
    EXPECT_EQ(17, inClient.bottom);
    NMHDR header = {child, 1, 0};
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    };
    // The child's handle sits in a different place by message: lParam for a command or a colour
    // request, the NMHDR that lParam points to for a notification.
    const Case cases[] = {
        {WM_COMMAND, 1, reinterpret_cast<LPARAM>(child), 0x70},
        {WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header), 0x71},
        {WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(child), 0x70},
    };
    for (const Case& c : cases) {
        LRESULT result = 0;
        EXPECT_TRUE(scene.pm.HandleWindowMessage(c.message, c.wParam, c.lParam, result)) << c.message;
        EXPECT_EQ(c.expected, result) << c.message;
    }
    LRESULT result = 0;
    EXPECT_FALSE(scene.pm.HandleWindowMessage(WM_COMMAND, 1, 0, result));  // a menu command: no child
    DestroyWindow(child);
}

TEST(PaintManagerMessagesTest, QueuedMessagesPassAcceleratorsPreFiltersAndTheManagersOfAChildsAncestors) {
    Scene scene;
    scene.Add(L"a", InputTabStop);
    scene.Add(L"b", InputTabStop);
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    const HWND child = CreateChild(hwnd);
    ASSERT_EQ(L"a", std::wstring(scene.pm.GetFocus()->GetName().GetData()));

    // A Tab for a native child: the parent's manager moves the focus, and the
    // child still gets the message.
    MSG msg = {child, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    // False although the focus moved: a key meant for a native child is not withheld from it.
    EXPECT_FALSE(CPaintManagerUI::FilterQueuedMessage(&msg));
    EXPECT_EQ(L"b", std::wstring(scene.pm.GetFocus()->GetName().GetData()));

    // An accelerator that takes the message consumes it, for the window and
    // for its children.
    CAccelerator accelerator(WM_KEYDOWN);
    scene.pm.AddTranslateAccelerator(&accelerator);
    msg.hwnd = child;
    EXPECT_TRUE(CPaintManagerUI::FilterQueuedMessage(&msg));
    msg.hwnd = hwnd;
    EXPECT_TRUE(CPaintManagerUI::FilterQueuedMessage(&msg));
    // Both messages were Tabs, so an unchanged focus proves the accelerator came before the Tab
    // handling.
    EXPECT_EQ(L"b", std::wstring(scene.pm.GetFocus()->GetName().GetData()));
    scene.pm.RemoveTranslateAccelerator(&accelerator);

    // A pre-message filter that handles the key consumes it before Tab moves anything.
    skinuitest::CMessageTaker filter(WM_KEYDOWN);
    scene.pm.AddPreMessageFilter(&filter);
    // The message is still the Tab addressed to the host window, as set above.
    EXPECT_TRUE(CPaintManagerUI::FilterQueuedMessage(&msg));
    EXPECT_EQ(L"b", std::wstring(scene.pm.GetFocus()->GetName().GetData()));
    scene.pm.RemovePreMessageFilter(&filter);
    // With the filter gone the same message moves the focus on from b and wraps to a. Here the
    // window itself is the target, so the Tab is consumed.
    EXPECT_TRUE(CPaintManagerUI::FilterQueuedMessage(&msg));  // Tab, consumed by the manager
    EXPECT_EQ(L"a", std::wstring(scene.pm.GetFocus()->GetName().GetData()));
    DestroyWindow(child);
}

TEST(PaintManagerMessagesTest, DeferredFocusLandsOnTheControlAtTheNextPaint) {
    Scene scene;
    scene.Add(L"a", InputTabStop);
    scene.Add(L"b", InputTabStop);
    RecordingControl* c = scene.Add(L"c", InputTabStop);
    scene.Attach();
    scene.pm.DeferFocus(c);
    EXPECT_EQ(nullptr, scene.pm.GetFocus());  // no control has it until the paint
    // UpdateWindow paints only when some area is invalid, so this also shows that deferring the
    // focus asked for a paint.
    UpdateWindow(scene.host.Get());
    EXPECT_EQ(c, scene.pm.GetFocus());
    EXPECT_RECORDS(scene.recorder, {{L"event 23", L"a", 0},
                                    {L"notify killfocus", L"a", 0},
                                    {L"event 24", L"c", 0},
                                    {L"notify setfocus", L"c", 0}});
}

TEST(PaintManagerMessagesTest, WheelCursorAndKeyUpReachTheirControls) {
    Scene scene;
    scene.Add(L"a", InputTabStop | InputSetCursor);
    scene.Add(L"b");
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    POINT screen = {50, 10};  // over b
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    LRESULT result = 0;
    // The cursor is over b, which did not ask to set it, so the message is left to default
    // handling.
    EXPECT_FALSE(scene.pm.HandleWindowMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT, result));
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, 10, 10);  // over a, which wants the cursor
    scene.recorder.Clear();
    EXPECT_TRUE(scene.pm.HandleWindowMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT, result));
    SendMessageW(hwnd, WM_KEYDOWN, VK_SPACE, 0);
    // The key-up goes to the control that got the key-down and ends that link, so the second
    // key-up below has nobody to go to.
    SendMessageW(hwnd, WM_KEYUP, VK_SPACE, 0);
    SendMessageW(hwnd, WM_KEYUP, VK_SPACE, 0);  // no key target any more
    // Space was pressed without any click: a has the focus from the first paint, as the only tab
    // stop.
    EXPECT_RECORDS(scene.recorder, {{L"event 26", L"a", reinterpret_cast<WPARAM>(hwnd)},
                                    {L"event 3", L"a", VK_SPACE},
                                    {L"event 4", L"a", VK_SPACE}});
}

TEST(PaintManagerMessagesTest, TheWheelTellsWhichWayItTurnedAndFollowsWithAMouseMove) {
    Scene scene;
    scene.Add(L"a");
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    POINT screen = {10, 10};
    ClientToScreen(hwnd, &screen);
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, 10, 10);
    scene.recorder.Clear();
    SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    // The low word tells the direction, 1 towards the user and 0 away, and the high word keeps the
    // signed delta. The Shift state sent in the low word does not appear there.
    const WPARAM towardsUser = MAKEWPARAM(1, static_cast<WORD>(-WHEEL_DELTA));
    const WPARAM away = MAKEWPARAM(0, WHEEL_DELTA);
    // Each turn is followed by a mouse move, so that hover can catch up when the content under a
    // still cursor has scrolled.
    EXPECT_RECORDS(scene.recorder, {{L"event 21", L"a", towardsUser},
                                    {L"event 9", L"a", 0},
                                    {L"event 21", L"a", away},
                                    {L"event 9", L"a", 0}});
}

TEST(PaintManagerMessagesTest, LayeredWindowsAnswerNonClientMessagesAndOpacityUsesTheWindowsAlpha) {
    Scene scene;
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    // Starts at neither 0 nor 1, the two answers expected below, so each check proves that the
    // result was written.
    LRESULT result = 5;
    EXPECT_FALSE(scene.pm.HandleWindowMessage(WM_NCCALCSIZE, 0, 0, result));
    scene.pm.SetLayered(true);
    ASSERT_TRUE(scene.pm.IsLayered());
    EXPECT_TRUE(scene.pm.HandleWindowMessage(WM_NCCALCSIZE, 0, 0, result));
    EXPECT_EQ(0, result);
    // The answer is the opposite of the active flag: 0 when the frame becomes active, 1 when it
    // becomes inactive.
    EXPECT_TRUE(scene.pm.HandleWindowMessage(WM_NCACTIVATE, TRUE, 0, result));
    EXPECT_EQ(0, result);
    EXPECT_TRUE(scene.pm.HandleWindowMessage(WM_NCACTIVATE, FALSE, 0, result));
    EXPECT_EQ(1, result);

    scene.pm.SetOpacity(128);
    EXPECT_NE(0, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    // This call fails for a window drawn with UpdateLayeredWindow, so its success also shows that
    // the opacity was set as a window attribute.
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags));
    EXPECT_EQ(128, alpha);
    EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA), flags);

    // A child window is never layered.
    CPaintManagerUI childManager;
    // A WS_CHILD window, for which the request to be layered has no effect.
    const HWND child = CreateChild(hwnd);
    childManager.AttachWindow(child, L"child");
    childManager.SetLayered(true);
    EXPECT_FALSE(childManager.IsLayered());
    DestroyWindow(child);
}

TEST(PaintManagerMessagesTest, ClosingEndsHoverAndPressAndDropsTheFocusAndTheTooltip) {
    Scene scene;
    RecordingControl* a = scene.Add(L"a", InputTabStop);
    a->SetToolTip(L"tip");
    scene.Attach();
    const HWND hwnd = scene.host.Get();
    skinuitest::SendMouse(hwnd, WM_MOUSEMOVE, 0, 10, 10);
    skinuitest::SendMouse(hwnd, WM_MOUSEHOVER, 0, 10, 10);
    skinuitest::SendMouse(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    const HWND tip = scene.pm.GetTooltipWindow();
    ASSERT_NE(nullptr, tip);
    scene.recorder.Clear();
    LRESULT result = 0;
    // Handed to the manager directly, so the host window is not closed. False lets the normal
    // close go on after the manager has tidied up.
    EXPECT_FALSE(scene.pm.HandleWindowMessage(WM_CLOSE, 0, 0, result));
    // The hover ends first, then the press gets its button-up although no release was sent, and
    // the focus goes last, so a control is not left believing it is still pressed.
    EXPECT_RECORDS(scene.recorder, {{L"event 10", L"a", 0},
                                    {L"event 14", L"a", 0},
                                    {L"event 23", L"a", 0},
                                    {L"notify killfocus", L"a", 0}});
    EXPECT_EQ(nullptr, scene.pm.GetFocus());
    EXPECT_EQ(nullptr, scene.pm.GetTooltipWindow());
    // The tooltip window itself is destroyed, not merely forgotten by the manager.
    EXPECT_FALSE(IsWindow(tip));
}
