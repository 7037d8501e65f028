#include <gtest/gtest.h>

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

CControlUI* FakeControl(int n) { return reinterpret_cast<CControlUI*>(static_cast<UINT_PTR>(0x1000 + n * 16)); }

// A window with a root container and children placed side by side, each
// 40 wide and 30 high, recording into one journal.
struct Scene {
    CPaintManagerUI pm;
    HostWindow host{pm, 200, 100};
    Recorder recorder;
    RecordingContainer* root = nullptr;

    Scene() {
        // Keep the real cursor off the window: only the test's own mouse
        // messages may reach it.
        SetCursorPos(900, 700);
        pm.AddNotifier(&recorder);
    }
    ~Scene() { pm.RemoveNotifier(&recorder); }

    RecordingControl* Add(const wchar_t* name, UINT flags = 0, const wchar_t* cls = nullptr) {
        if (!root) {
            root = new RecordingContainer(recorder, L"root");
            root->SetPos({0, 0, 200, 100}, false);
        }
        RecordingControl* child = new RecordingControl(recorder, name, flags, cls);
        const int n = static_cast<int>(children.size());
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
        UpdateWindow(host.Get());
        skinuitest::PumpMessages();  // "windowsize" comes through the queue
        recorder.Clear();
    }
    std::vector<RecordingControl*> children;
};

}  // namespace

TEST(PaintManagerTimersTest, NativeIdsStartAt17WrapTo0AndSkipIdsStillHeld) {
    CPaintManagerUI pm;
    HostWindow host(pm);
    ASSERT_TRUE(pm.SetTimer(FakeControl(0), 1, 10000));
    EXPECT_EQ(17u, pm.FindTimer(FakeControl(0), 1)->nativeId);
    for (int i = 1; i < 224; ++i) ASSERT_TRUE(pm.SetTimer(FakeControl(i), 1, 10000)) << i;
    EXPECT_EQ(0u, pm.FindTimer(FakeControl(223), 1)->nativeId);  // the 224th
    // Once the counter comes round, ids held by live timers, and by killed
    // ones waiting to be revived, are skipped.
    for (int i = 224; i < 239; ++i) ASSERT_TRUE(pm.SetTimer(FakeControl(i), 1, 10000));
    ASSERT_TRUE(pm.KillTimer(FakeControl(100), 1));
    ASSERT_TRUE(pm.SetTimer(FakeControl(239), 1, 10000));
    const UINT fresh = pm.FindTimer(FakeControl(239), 1)->nativeId;
    EXPECT_LT(fresh, 240u);
    for (int i = 0; i < 239; ++i) EXPECT_NE(fresh, pm.FindTimer(FakeControl(i), 1)->nativeId) << i;
    EXPECT_FALSE(pm.SetTimer(FakeControl(240), 1, 10000));  // all 240 ids are held
    EXPECT_EQ(nullptr, pm.FindTimer(FakeControl(240), 1));
    // Removing a control's timers frees its id for the next one.
    const UINT freed = pm.FindTimer(FakeControl(5), 1)->nativeId;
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
    SendMessageW(scene.host.Get(), WM_TIMER, native, 0);
    EXPECT_TRUE(scene.pm.KillTimer(a, 7));
    EXPECT_FALSE(scene.pm.KillTimer(a, 7));
    SendMessageW(scene.host.Get(), WM_TIMER, native, 0);  // killed: nobody receives it
    ASSERT_TRUE(scene.pm.SetTimer(a, 7, 10000));
    EXPECT_EQ(native, scene.pm.FindTimer(a, 7)->nativeId);
    SendMessageW(scene.host.Get(), WM_TIMER, native, 0);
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
    gone->SetManager(&scene.pm, nullptr, false);
    scene.pm.SendNotify(gone, L"first", 1, 0, true);
    scene.pm.SendNotify(keep, L"second", 2, 0, true);
    scene.pm.SendNotify(keep, L"now", 3, 0, false);
    delete gone;  // forgets itself through its manager
    skinuitest::PumpMessages();
    EXPECT_RECORDS(scene.recorder,
                   {{L"notify now", L"keep", 3}, {L"notify first", L"(null)", 1}, {L"notify second", L"keep", 2}});
}

TEST(PaintManagerNotifyTest, AScheduledDeleteHappensOnTheWakeUpMessageAndForgetsTheControl) {
    Scene scene;
    RecordingControl* a = scene.Add(L"a", InputTabStop);
    scene.Attach();
    RecordingControl* loose = new RecordingControl(scene.recorder, L"loose");
    loose->SetName(L"loose");
    scene.pm.RegisterControlTree(loose, scene.root);
    EXPECT_EQ(loose, scene.pm.FindControl(L"loose"));
    EXPECT_EQ(a, scene.pm.FindControl(L"a"));
    EXPECT_EQ(nullptr, scene.pm.FindControl(L"A"));  // names are case-sensitive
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
    scene.pm.SetFocus(scene.children[0]);
    scene.recorder.Clear();
    struct Step {
        bool shift;
        const wchar_t* focus;
    };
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
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(L"event 3", records[records.size() - 2].what);
    EXPECT_EQ(static_cast<WPARAM>('X'), records[records.size() - 2].wParam);
    // The first Tab: a loses the focus (KillFocus, "killfocus"), b gains it.
    ASSERT_GE(records.size(), 5u);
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
    MSG msg = {scene.host.Get(), WM_SYSCHAR, L'q', 0, 0, {0, 0}};
    EXPECT_FALSE(CPaintManagerUI::FilterQueuedMessage(&msg));
    EXPECT_RECORDS(scene.recorder, {});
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
    Scene scene;
    scene.Add(L"a");
    scene.Attach();
    CMouseMoveFilter filter;
    scene.pm.AddMessageFilter(&filter);
    EXPECT_EQ(42, skinuitest::SendMouse(scene.host.Get(), WM_MOUSEMOVE, 0, 33, 14));
    EXPECT_EQ(33, scene.pm.GetMousePos().x);
    EXPECT_EQ(14, scene.pm.GetMousePos().y);
    EXPECT_RECORDS(scene.recorder, {});  // no control saw it
    scene.pm.RemoveMessageFilter(&filter);
    skinuitest::SendMouse(scene.host.Get(), WM_MOUSEMOVE, 0, 10, 10);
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
    SetCursorPos(outside.x, outside.y);
    SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_RECORDS(scene.recorder, {{L"event 10", L"a", 0}});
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
    ClientToScreen(hwnd, &screen);
    scene.recorder.Clear();
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
    EXPECT_RECORDS(scene.recorder,
                   {{L"event 20", L"a", reinterpret_cast<WPARAM>(hwnd)}, {L"notify menu", L"a", reinterpret_cast<WPARAM>(hwnd)}});
    EXPECT_FALSE(scene.pm.IsCaptured());
}

TEST(PaintManagerMessagesTest, RunMessageLoopFiltersQueuedKeysAndEndsAtQuit) {
    Scene scene;
    scene.Add(L"a", InputTabStop);
    scene.Add(L"b", InputTabStop);
    scene.Attach();
    scene.pm.SetFocus(scene.children[0]);
    skinuitest::PostKey(scene.host.Get(), VK_TAB);
    PostQuitMessage(0);
    {
        skinuitest::Watchdog watchdog(5000, "RunMessageLoop");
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
    EXPECT_EQ(100, pm.GetOpacity());
    pm.SendNotify(nullptr, L"queued", 0, 0, true);  // no window to post to: stays queued, freed with the manager
}
