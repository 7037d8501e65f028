/*
 * Checks the control base apart from its drawing: geometry, invalidation, layout flags,
 * visibility, focus, lookup, texts and event routing. The ControlTest fixture joins a manager to a
 * real window, and its tests read effects back through the window's update region, the
 * notifications a listener collects and the events a parent control records. Since the update
 * region gathers everything since it was last validated, a test must validate it before the step
 * it wants to measure. The ControlFindTest and ControlBaseTest cases use a bare control without
 * window or manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/resource_registry.h"

using namespace SkinUI;

namespace {

// A plain top-level window for the manager: invalidation lands in its update
// region, which the tests read back.
class HostWindow {
public:
    HostWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        // Each HostWindow registers this name again and none unregisters it. From the second time
        // on the call fails because the class exists, and the window is created from the class
        // already there.
        wc.lpszClassName = L"SkinUIControlTestHost";
        ::RegisterClassW(&wc);
        // A popup without border styles has no frame, so the client area is the full 300 by 200
        // and the test controls, parents of 100 by 100, fit inside it.
        m_hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        // A hidden window keeps no update region.
        ::ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    }
    ~HostWindow() { ::DestroyWindow(m_hwnd); }
    HWND Handle() const { return m_hwnd; }
    // A null rectangle validates the whole client area, so the next Dirty() reports only later
    // invalidations.
    void Validate() const { ::ValidateRect(m_hwnd, nullptr); }
    // The bounding box of what is waiting to be painted; empty for nothing.
    RECT Dirty() const {
        // GetUpdateRect only reads the region and leaves it pending, so Dirty() can be called
        // repeatedly. Separate areas come back as one rectangle around them all.
        RECT rc = {0, 0, 0, 0};
        ::GetUpdateRect(m_hwnd, &rc, FALSE);
        return rc;
    }

private:
    HWND m_hwnd;
};

// Turns the text into a std::wstring, so that EXPECT_EQ compares contents and not pointers.
std::wstring TextOfUI(const CUIString& s) { return s.GetData(); }

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const RECT& actual, const RECT& expected) {
    // Returning an AssertionResult lets a failed EXPECT_TRUE print both rectangles, not merely
    // that the value was false.
    if (SameRect(actual, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << actual.left << "," << actual.top << "," << actual.right << ","
                                         << actual.bottom << "} instead of {" << expected.left << ","
                                         << expected.top << "," << expected.right << "," << expected.bottom << "}";
}

// One notification or event as the tests compare them.
struct Seen {
    std::wstring what;
    CControlUI* sender;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen& o) const {
        return what == o.what && sender == o.sender && wParam == o.wParam && lParam == o.lParam;
    }
};

// gtest picks this operator up to print a Seen when a comparison of recorded lists fails. Each
// wide character is narrowed by itself, which suits the plain ASCII names used here.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << std::string(s.what.begin(), s.what.end()) << "(" << s.sender << "," << s.wParam << ","
               << s.lParam << ")";
}

class NotifyRecorder : public INotifyUI {
public:
    // The name is copied into a std::wstring, so an entry stays readable after the message it came
    // from is gone.
    void Notify(TNotifyMsg& msg) override { seen.push_back({msg.type.GetData(), msg.sender, msg.wParam, msg.lParam}); }
    std::vector<Seen> seen;
};

// Counts the calls of a control's delegate list (m_onInit, m_onDestroy...).
struct DelegateCounter {
    int calls = 0;
    // Returns true so that the caller carries on; the m_onEvent test further down shows that false
    // can stop an event.
    bool Count(void*) {
        ++calls;
        return true;
    }
};

// A control that records what reaches it.
class RecordingControl : public CControlUI {
public:
    void HandleEvent(TControlEvent& event) override {
        // Recorded before the base class acts on the event. The event's type takes the wParam
        // place, so the event's own wParam is not kept and an expected entry must carry the type
        // there.
        handled.push_back({L"event", event.sender, static_cast<WPARAM>(event.type), event.lParam});
        CControlUI::HandleEvent(event);
    }
    void OnInit() override { ++inits; }
    std::vector<Seen> handled;
    int inits = 0;
};

// Gives each test its own window, manager and notification recorder, so nothing dirty or recorded
// carries over between tests. The window is declared before the manager and therefore destroyed
// after it, which keeps the attached handle valid for the manager's whole life.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, m_host.Handle());
        m_manager.AttachWindow(m_host.Handle(), L"test");
        m_manager.AddNotifier(&m_notes);
    }
    // Parent at {0,0,100,100} with the child inside, both laid out, nothing dirty.
    void BuildPair(CControlUI& parent, CControlUI& child, const RECT& childPos) {
        // The managers come before the positions because without one SetPos only stores the
        // rectangle and leaves the update flag set. The parent goes first so that the child joins
        // a control already in place. Validating last discards what the layout itself invalidated.
        parent.SetManager(&m_manager, nullptr, false);
        child.SetManager(&m_manager, &parent, false);
        parent.SetPos({0, 0, 100, 100});
        child.SetPos(childPos);
        m_host.Validate();
    }
    HostWindow m_host;
    CPaintManagerUI m_manager;
    NotifyRecorder m_notes;
};

TEST_F(ControlTest, SetPosNormalisesFiresOnSizeOnceAndClearsTheUpdateFlag) {
    struct SizeCounter {
        CControlUI* control;
        int calls = 0;
        bool OnSize(void*) {
            ++calls;
            // This re-enters SetPos from inside its own notification. Without a guard in the
            // control it would recurse without end; with it, the count stays at 1.
            control->SetPos(control->GetPos());  // a resize inside the handler does not fire again
            return true;
        }
    } counter;
    CControlUI control;
    counter.control = &control;
    control.m_onSize.Add(CDelegate<SizeCounter, SizeCounter>(&counter, &SizeCounter::OnSize));

    control.SetPos({10, 20, 5, 8});  // no manager: stored only
    // A right or bottom edge that lies before its opposite is pulled up to it: right 5 becomes 10
    // and bottom 8 becomes 20, which gives an empty rectangle and no negative size.
    EXPECT_TRUE(RectIs(control.GetPos(), {10, 20, 10, 20}));
    EXPECT_EQ(0, counter.calls);
    EXPECT_TRUE(control.IsUpdateNeeded());

    control.SetManager(&m_manager, nullptr, false);
    control.SetPos({10, 20, 50, 60});
    EXPECT_EQ(1, counter.calls);
    EXPECT_FALSE(control.IsUpdateNeeded());
    EXPECT_EQ(40, control.GetWidth());
    control.SetManager(nullptr, nullptr, false);
}

TEST_F(ControlTest, GeometryReadsFromThePosition) {
    CControlUI parent;
    CControlUI child;
    BuildPair(parent, child, {10, 20, 40, 60});
    // Only the parent moves. Positions are kept in window coordinates, so the child stays at
    // {10,20,40,60} and only its relative position changes: 10 - 5 = 5, 20 - 5 = 15, 40 - 5 = 35
    // and 60 - 5 = 55.
    parent.SetPos({5, 5, 100, 100});
    EXPECT_TRUE(RectIs(child.GetRelativePos(), {5, 15, 35, 55}));
    EXPECT_TRUE(RectIs(parent.GetRelativePos(), {0, 0, 0, 0}));  // no parent
    EXPECT_TRUE(RectIs(child.GetClientPos(), {10, 20, 40, 60}));
    EXPECT_EQ(10, child.GetX());
    EXPECT_EQ(20, child.GetY());
    EXPECT_EQ(30, child.GetWidth());
    EXPECT_EQ(40, child.GetHeight());
    child.SetManager(nullptr, nullptr, false);
    parent.SetManager(nullptr, nullptr, false);
}

TEST_F(ControlTest, SetPosRepaintsOldAndNewPlaceWithinTheAncestors) {
    CControlUI parent;
    CControlUI child;
    BuildPair(parent, child, {10, 10, 30, 30});
    // Old place {10,10,30,30} and new place {50,50,150,150} together span {10,10,150,150}; the
    // parent ends at 100, so {10,10,100,100} is left to repaint.
    child.SetPos({50, 50, 150, 150});
    EXPECT_TRUE(RectIs(m_host.Dirty(), {10, 10, 100, 100}));

    m_host.Validate();
    // With false as the last argument the control moves without asking for a repaint.
    child.SetPos({20, 20, 40, 40}, false);
    EXPECT_TRUE(RectIs(m_host.Dirty(), {0, 0, 0, 0}));

    // Outside the parent, or under a hidden parent: nothing to repaint.
    child.SetPos({200, 150, 250, 190});
    child.SetPos({210, 150, 260, 190});
    // The old place {20,20,40,40} and the new one {200,150,250,190} are joined before clipping,
    // giving {20,20,250,190}, which the parent cuts to {20,20,100,100}. Clipping each place first
    // would leave only {20,20,40,40}. The second move lies wholly outside the parent and adds
    // nothing.
    EXPECT_TRUE(RectIs(m_host.Dirty(), {20, 20, 100, 100}));  // only the move out of the parent
    m_host.Validate();
    child.SetPos({10, 10, 20, 20});
    m_host.Validate();
    parent.SetVisible(false);
    // Hiding the parent may itself leave something to repaint, so the region is emptied again
    // before the move under test.
    m_host.Validate();
    child.SetPos({30, 30, 40, 40});
    EXPECT_TRUE(RectIs(m_host.Dirty(), {0, 0, 0, 0}));
    child.SetManager(nullptr, nullptr, false);
    parent.SetManager(nullptr, nullptr, false);
}

TEST_F(ControlTest, InvalidateRepaintsOnlyWhatTheAncestorsShow) {
    struct Case {
        const char* what;
        RECT child;
        bool childVisible;
        RECT dirty;
    };
    const Case cases[] = {
        {"inside", {10, 10, 30, 30}, true, {10, 10, 30, 30}},
        {"half outside", {80, 90, 130, 140}, true, {80, 90, 100, 100}},
        {"outside", {120, 120, 130, 130}, true, {0, 0, 0, 0}},
        {"hidden", {10, 10, 30, 30}, false, {0, 0, 0, 0}},
        {"empty", {10, 10, 10, 30}, true, {0, 0, 0, 0}},
    };
    // Each expected area is the child cut to the parent's {0,0,100,100}; for the half-outside
    // child, {80,90,130,140} becomes {80,90,100,100}. A hidden or empty child has nothing to
    // repaint.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CControlUI parent;
        CControlUI child;
        BuildPair(parent, child, c.child);
        child.SetVisible(c.childVisible);
        // Drops whatever SetVisible invalidated, so that only the explicit Invalidate() is
        // measured.
        m_host.Validate();
        child.Invalidate();
        EXPECT_TRUE(RectIs(m_host.Dirty(), c.dirty));
        child.SetManager(nullptr, nullptr, false);
        parent.SetManager(nullptr, nullptr, false);
    }
}

// The steps share one child and build on each other, so their order matters: "same min width",
// "same float" and "hide again" expect no mark only because the step before them set that value.
// The checks after the loop also read the sum of all steps.
TEST_F(ControlTest, LayoutValuesMarkTheParentForUpdateAndIgnoreBadValues) {
    CControlUI parent;
    CControlUI child;
    BuildPair(parent, child, {10, 10, 30, 30});
    struct Step {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers; a step that
        // needs a local variable would not fit this field.
        void (*apply)(CControlUI&);
        bool marks;
    };
    const Step steps[] = {
        {"padding", [](CControlUI& c) { c.SetPadding({1, 1, 1, 1}); }, true},
        {"fixed xy", [](CControlUI& c) { c.SetFixedXY({3, 4}); }, true},
        {"width", [](CControlUI& c) { c.SetFixedWidth(20); }, true},
        {"negative width", [](CControlUI& c) { c.SetFixedWidth(-1); }, false},
        {"negative height", [](CControlUI& c) { c.SetFixedHeight(-1); }, false},
        {"min width", [](CControlUI& c) { c.SetMinWidth(5); }, true},
        {"same min width", [](CControlUI& c) { c.SetMinWidth(5); }, false},
        {"negative max height", [](CControlUI& c) { c.SetMaxHeight(-3); }, false},
        {"float", [](CControlUI& c) { c.SetFloat(true); }, true},
        {"same float", [](CControlUI& c) { c.SetFloat(true); }, false},
        {"float align", [](CControlUI& c) { c.SetFloatAlign(FloatAlignRight); }, true},
        {"move", [](CControlUI& c) { c.Move(2, 3); }, true},
        {"hide", [](CControlUI& c) { c.SetVisible(false); }, true},
        {"hide again", [](CControlUI& c) { c.SetVisible(false); }, false},
        {"tooltip width", [](CControlUI& c) { c.SetToolTipWidth(10); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        parent.SetPos(parent.GetPos());  // clears its flag
        step.apply(child);
        EXPECT_EQ(step.marks, parent.IsUpdateNeeded());
    }
    EXPECT_EQ(5, child.GetFixedXY().cx);  // 3 + the move's 2
    EXPECT_EQ(7, child.GetFixedXY().cy);
    // Still the 20 from the "width" step: the later -1 was ignored and not stored.
    EXPECT_EQ(20, child.GetFixedWidth());
    // 9999 is the maximum height the control had before the steps; the attempt to set -3 leaves it
    // as it was.
    EXPECT_EQ(9999, child.GetMaxHeight());
    child.SetManager(nullptr, nullptr, false);
    parent.SetManager(nullptr, nullptr, false);
}

// A control that cannot be seen must not keep the focus. Both ways of hiding are tried, and both
// the manager's pointer and the control's own flag are affected.
TEST_F(ControlTest, HidingTheFocusedControlTakesTheManagersFocus) {
    CControlUI control;
    control.SetManager(&m_manager, nullptr, false);
    control.SetPos({0, 0, 10, 10});
    control.SetFocus();
    ASSERT_EQ(&control, m_manager.GetFocus());
    EXPECT_TRUE(control.IsFocused());

    control.SetVisible(false);
    EXPECT_EQ(nullptr, m_manager.GetFocus());
    EXPECT_FALSE(control.IsFocused());
    EXPECT_FALSE(control.IsVisible());

    // Inherited hiding does the same.
    control.SetVisible(true);
    control.SetFocus();
    ASSERT_EQ(&control, m_manager.GetFocus());
    control.SetInheritedVisible(false);
    EXPECT_EQ(nullptr, m_manager.GetFocus());
    // The control's own visible flag is still on from the SetVisible(true) above. IsVisible()
    // needs both that and the inherited flag, so it reports false.
    EXPECT_FALSE(control.IsVisible());
    control.SetManager(nullptr, nullptr, false);
}

// Deleting a control directly, while it is the root and holds the focus, must fire m_onDestroy
// once and remove it from the manager's focus and name lookup. Otherwise the manager would hand
// out a pointer to freed memory.
TEST_F(ControlTest, ADeletedControlLeavesTheManager) {
    DelegateCounter watch;
    CControlUI* control = new CControlUI;
    control->SetName(L"gone");
    control->m_onDestroy.Add(CDelegate<DelegateCounter, DelegateCounter>(&watch, &DelegateCounter::Count));
    m_manager.AttachRoot(control);
    ASSERT_EQ(control, m_manager.FindControl(L"gone"));
    control->SetPos({0, 0, 10, 10});
    control->SetFocus();
    ASSERT_EQ(control, m_manager.GetFocus());
    delete control;
    EXPECT_EQ(1, watch.calls);
    EXPECT_EQ(nullptr, m_manager.GetFocus());
    EXPECT_EQ(nullptr, m_manager.FindControl(L"gone"));
    // Leaves the manager without a root before the fixture tears it down, since the control
    // attached above has been deleted.
    m_manager.AttachRoot(nullptr);
}

// Finds any control (hit tests hand in the point).
CControlUI* CALLBACK AcceptAny(CControlUI* control, void*) { return control; }

// Each flag adds one condition, and with no flags even a hidden, disabled control is found. The
// point counts only with FindHitTest: (5, 5) lies outside the control, yet the disabled control is
// found when only visibility is asked for. A hit test also requires the mouse to be enabled.
TEST(ControlFindTest, FlagsFilterTheControl) {
    struct Case {
        const char* what;
        bool visible, enabled, mouse;
        POINT pt;
        UINT flags;
        bool found;
    };
    const Case cases[] = {
        {"no flags find a hidden one", false, false, false, {0, 0}, 0, true},
        {"visible flag skips hidden", false, true, true, {5, 5}, FindVisible, false},
        {"enabled flag skips disabled", true, false, true, {5, 5}, FindEnabled, false},
        {"disabled passes the visible flag", true, false, true, {5, 5}, FindVisible, true},
        {"hit inside", true, true, true, {10, 10}, FindHitTest, true},
        {"hit on the right edge misses", true, true, true, {30, 10}, FindHitTest, false},
        {"hit outside", true, true, true, {5, 5}, FindHitTest, false},
        {"hit skips mouse-disabled", true, true, false, {15, 15}, FindHitTest, false},
        {"all flags", true, true, true, {29, 29}, FindVisible | FindEnabled | FindHitTest, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CControlUI control;
        // Right and bottom are exclusive for hits: (10, 10) and (29, 29) are inside, while (30,
        // 10) on the right edge is not.
        control.SetPos({10, 10, 30, 30});
        control.SetVisible(c.visible);
        control.SetEnabled(c.enabled);
        control.SetMouseEnabled(c.mouse);
        POINT pt = c.pt;
        CControlUI* found = control.FindControl(AcceptAny, &pt, c.flags);
        EXPECT_EQ(c.found ? &control : nullptr, found);
    }
}

TEST(ControlBaseTest, IdentityActivationAndTexts) {
    CControlUI control;
    EXPECT_STREQ(L"ControlUI", control.GetClass());
    EXPECT_EQ(&control, control.GetInterface(L"CONTROL"));
    EXPECT_EQ(nullptr, control.GetInterface(L"Button"));
    EXPECT_EQ(0u, control.GetInputFlags());
    // Activate() succeeds only for a control that is both enabled and visible; the following lines
    // take away one condition at a time.
    EXPECT_TRUE(control.Activate());
    control.SetEnabled(false);
    EXPECT_FALSE(control.Activate());
    control.SetEnabled(true);
    control.SetVisible(false);
    EXPECT_FALSE(control.Activate());

    // The doubled backslash is C++ escaping. The control receives the four characters {, \, n and
    // }, and each such group is read back as one line break.
    control.SetText(L"{\\n}x{\\n}");
    EXPECT_EQ(L"\nx\n", TextOfUI(control.GetText()));
    control.SetText(nullptr);
    EXPECT_TRUE(control.GetText().IsEmpty());
}

TEST(ControlBaseTest, ResourceTextResolvesThroughTheRegistry) {
    class Texts : public IQueryControlText {
    public:
        const wchar_t* QueryControlText(const wchar_t* id, const wchar_t*) override {
            return ::wcscmp(id, L"ctl_greeting") == 0 ? L"Hello" : L"?";
        }
    } texts;
    // The registry is a singleton that outlives this test, while the callback is a local object.
    // The reset at the end is needed so that the registry is not left with a pointer to a
    // destroyed object.
    CResourceRegistry::GetInstance()->SetTextQueryCallback(&texts);
    CControlUI control;
    control.SetText(L"ctl_greeting");
    control.SetToolTip(L"ctl_greeting");
    EXPECT_EQ(L"ctl_greeting", TextOfUI(control.GetText()));
    // The texts were set before this flag, so turning it on also affects strings already stored:
    // what was returned as a literal is now used as an id, for the tooltip as well as the text.
    control.SetResourceText(true);
    EXPECT_EQ(L"Hello", TextOfUI(control.GetText()));
    EXPECT_EQ(L"Hello", TextOfUI(control.GetToolTip()));
    CResourceRegistry::GetInstance()->SetTextQueryCallback(nullptr);
}

TEST_F(ControlTest, VirtualWindowNamesComeFromTheNearestAncestor) {
    CControlUI root;
    CControlUI middle;
    CControlUI leaf;
    root.SetManager(&m_manager, nullptr, false);
    middle.SetManager(&m_manager, &root, false);
    leaf.SetManager(&m_manager, &middle, false);
    // Neither the leaf nor an ancestor has a name yet, so the search ends at the root with an
    // empty string.
    EXPECT_TRUE(leaf.GetVirtualWnd().IsEmpty());
    EXPECT_FALSE(m_manager.IsUseVirtualWindows());
    root.SetAttribute(L"virtualwnd", L"outer");
    EXPECT_TRUE(m_manager.IsUseVirtualWindows());
    middle.SetVirtualWnd(L"inner");
    // The leaf has no name of its own and takes the closest one above it; "outer" on the root is
    // not reached because the middle control answers first.
    EXPECT_EQ(L"inner", TextOfUI(leaf.GetVirtualWnd()));
    EXPECT_EQ(L"outer", TextOfUI(root.GetVirtualWnd()));
    // Detached from leaf to root, so no control is left pointing at a parent that has already gone
    // from the manager.
    leaf.SetManager(nullptr, nullptr, false);
    middle.SetManager(nullptr, nullptr, false);
    root.SetManager(nullptr, nullptr, false);
}

TEST_F(ControlTest, SetManagerInitialisesControlsWithAParent) {
    DelegateCounter watch;
    RecordingControl root;
    RecordingControl child;
    child.m_onInit.Add(CDelegate<DelegateCounter, DelegateCounter>(&watch, &DelegateCounter::Count));
    // Initialisation needs both a parent and the last argument set to true. The root has the
    // argument but no parent, the child's first call has a parent but not the argument, so neither
    // is initialised yet.
    root.SetManager(&m_manager, nullptr, true);
    child.SetManager(&m_manager, &root, false);
    EXPECT_EQ(0, root.inits);
    EXPECT_EQ(0, child.inits);
    // Same manager and parent as before, now with initialisation asked for: OnInit and the
    // m_onInit delegates each run exactly once.
    child.SetManager(&m_manager, &root, true);
    EXPECT_EQ(1, child.inits);
    EXPECT_EQ(1, watch.calls);
    EXPECT_EQ(&m_manager, child.GetManager());
    EXPECT_EQ(&root, child.GetParent());
    child.SetManager(nullptr, nullptr, false);
    root.SetManager(nullptr, nullptr, false);
}

// An input event addressed to the child, and what must follow: the
// notifications the manager's listeners see and the events that reach the
// parent's HandleEvent.
struct EventCase {
    const char* what;
    int type;
    bool menu;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<Seen> notes;      // sender filled with the child
    std::vector<Seen> atParent;   // sender filled with the child, wParam = the event type
};

// Sends one event to the child and compares both outlets in full, so an extra notification or an
// unexpected event at the parent fails as well as a missing one. The context menu shows the split:
// with the menu enabled it becomes a notification, without it the event goes to the parent.
TEST_F(ControlTest, HandleEventTurnsEventsIntoNotificationsOrHandsThemUp) {
    const EventCase cases[] = {
        {"timer", EventTimer, false, 5, 9, {{L"timer", nullptr, 5, 9}}, {}},
        {"context menu with the menu on", EventContextMenu, true, 1, 2, {{L"menu", nullptr, 1, 2}}, {}},
        {"context menu with the menu off goes up", EventContextMenu, false, 1, 2, {},
         {{L"event", nullptr, EventContextMenu, 2}}},
        {"button down goes up", EventButtonDown, false, 0, 7, {}, {{L"event", nullptr, EventButtonDown, 7}}},
        {"key down goes up", EventKeyDown, true, 0, 0, {}, {{L"event", nullptr, EventKeyDown, 0}}},
        {"set focus stays", EventSetFocus, false, 0, 0, {}, {}},
        {"kill focus stays", EventKillFocus, false, 0, 0, {}, {}},
        {"set cursor stays", EventSetCursor, false, 0, 0, {}, {}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingControl parent;
        CControlUI child;
        BuildPair(parent, child, {10, 10, 30, 30});
        child.SetContextMenuEnabled(c.menu);
        // The recorder belongs to the fixture and is shared by all cases, so entries from the
        // previous case, or from building the pair, have to go first.
        m_notes.seen.clear();

        TControlEvent event;
        event.type = c.type;
        event.sender = &child;
        event.wParam = c.wParam;
        event.lParam = c.lParam;
        child.HandleEvent(event);

        std::vector<Seen> notes = c.notes;
        // The table cannot name the child, which is created anew for each case, so its null
        // senders are filled in here.
        for (Seen& s : notes) s.sender = &child;
        std::vector<Seen> atParent = c.atParent;
        for (Seen& s : atParent) s.sender = &child;
        EXPECT_EQ(notes, m_notes.seen);
        EXPECT_EQ(atParent, parent.handled);
        child.SetManager(nullptr, nullptr, false);
        parent.SetManager(nullptr, nullptr, false);
    }
}

TEST_F(ControlTest, FocusEventsSetTheFlagAndRepaint) {
    CControlUI parent;
    CControlUI child;
    BuildPair(parent, child, {10, 10, 30, 30});
    TControlEvent event;
    event.sender = &child;
    event.type = EventSetFocus;
    child.HandleEvent(event);
    EXPECT_TRUE(child.IsFocused());
    EXPECT_TRUE(RectIs(m_host.Dirty(), {10, 10, 30, 30}));
    // Without this the area left by the set-focus event would still be pending and would hide a
    // missing repaint on losing the focus.
    m_host.Validate();
    event.type = EventKillFocus;
    child.HandleEvent(event);
    EXPECT_FALSE(child.IsFocused());
    EXPECT_TRUE(RectIs(m_host.Dirty(), {10, 10, 30, 30}));
    child.SetManager(nullptr, nullptr, false);
    parent.SetManager(nullptr, nullptr, false);
}

TEST_F(ControlTest, SetCursorShowsTheControlsCursorOrTheArrow) {
    CControlUI control;
    control.SetManager(&m_manager, nullptr, false);
    TControlEvent event;
    event.sender = &control;
    event.type = EventSetCursor;
    control.SetAttribute(L"cursor", L"hand");
    control.HandleEvent(event);
    // With a null instance LoadCursorW returns the shared system cursor, the same handle on each
    // call, so handles can be compared directly.
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_HAND), ::GetCursor());
    // 0 stands for no cursor of its own, so the same event now falls back to the arrow.
    control.SetCursor(0);
    control.HandleEvent(event);
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), ::GetCursor());
    control.SetManager(nullptr, nullptr, false);
}

// The delegate runs before the control's own handling and decides whether it happens. Both
// dispatches reach the gate, but only the first, answered with true, goes on to become a timer
// notification.
TEST_F(ControlTest, DispatchEventLetsTheEventSourceStopTheEvent) {
    struct Gate {
        bool pass = true;
        int seen = 0;
        bool OnEvent(void* param) {
            ++seen;
            // The delegate's untyped parameter is the event being dispatched, which is why the
            // cast back to TControlEvent is valid.
            EXPECT_EQ(EventTimer, static_cast<TControlEvent*>(param)->type);
            return pass;
        }
    } gate;
    CControlUI control;
    control.SetManager(&m_manager, nullptr, false);
    control.m_onEvent.Add(CDelegate<Gate, Gate>(&gate, &Gate::OnEvent));
    TControlEvent event;
    event.type = EventTimer;
    event.sender = &control;
    event.wParam = 3;
    control.DispatchEvent(event);
    gate.pass = false;
    control.DispatchEvent(event);
    EXPECT_EQ(2, gate.seen);
    // One entry for two dispatches: the 3 is the wParam set above, and the 0 is the lParam, which
    // the test leaves at its default.
    const std::vector<Seen> expected = {{L"timer", &control, 3, 0}};
    EXPECT_EQ(expected, m_notes.seen);
    control.SetManager(nullptr, nullptr, false);
}

}  // namespace
