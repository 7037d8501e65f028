// The message maps: which row a notification reaches, as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/window/notify_pump.h"

using namespace SkinUI;

namespace {

// The root of a small hierarchy with a map of its own over CNotifyPump's.
class BasePump : public CNotifyPump {
    SKINUI_DECLARE_MESSAGE_MAP()

public:
    // One log for the whole hierarchy, in call order. The tests check its length as well as its
    // text, so a second handler running for the same notification is noticed.
    std::vector<std::wstring> calls;
    WPARAM lastWParam = 0;
    LPARAM lastLParam = 0;

    // Virtual on purpose: the map row names this function, and a subclass that overrides it is
    // reached through the same row.
    virtual void OnClick(TNotifyMsg&) { calls.push_back(L"Base::OnClick"); }
    void OnTimer(WPARAM wParam, LPARAM lParam) {
        calls.push_back(L"Base::OnTimer");
        lastWParam = wParam;
        lastLParam = lParam;
    }
    void OnSelect(TNotifyMsg&) { calls.push_back(L"Base::OnSelect"); }
    void OnEditKillFocus(TNotifyMsg&) { calls.push_back(L"Base::OnEditKillFocus"); }
};

// A row holds a type, a control name and a handler; an empty name matches any control. The
// killfocus row is the named one here, to be set against the any-control row for the same type in
// the derived map.
SKINUI_BEGIN_MESSAGE_MAP(BasePump, CNotifyPump)
    SKINUI_ON_NOTIFY(L"click", L"", &BasePump::OnClick)
    SKINUI_ON_NOTIFY_PARAMS(L"timer", L"", &BasePump::OnTimer)
    SKINUI_ON_NOTIFY(L"itemselect", L"", &BasePump::OnSelect)
    SKINUI_ON_NOTIFY(L"killfocus", L"edit", &BasePump::OnEditKillFocus)
SKINUI_END_MESSAGE_MAP()

// Some state before the pump part, so that the handlers' object adjustment
// matters.
struct Padding {
    // The virtual function and the bytes give this base a size of its own, so in a class that
    // lists it first the pump part does not start at the object's address.
    virtual ~Padding() {}
    char bytes[24] = {};
};

class DerivedPump : public Padding, public BasePump {
    SKINUI_DECLARE_MESSAGE_MAP()

public:
    // Read by the handlers below through Record. A handler called with a wrongly adjusted object
    // pointer would not find this text, and the expected log entry would not match. The tag also
    // tells two pumps of this class apart.
    std::wstring tag = L"derived";
    void Record(const wchar_t* what) { calls.push_back(tag + L":" + what); }
    void OnAnyClickFirst(TNotifyMsg&) { Record(L"AnyClickFirst"); }
    void OnOkClick(TNotifyMsg&) { Record(L"OkClick"); }
    void OnAnyClickLast(TNotifyMsg&) { Record(L"AnyClickLast"); }
    void OnCancelFocus(TNotifyMsg&) { Record(L"CancelFocus"); }
    void OnAnyFocus(TNotifyMsg&) { Record(L"AnyFocus"); }
    void OnUpperClick(TNotifyMsg&) { Record(L"UpperClick"); }
    void OnAnyKillFocus(TNotifyMsg&) { Record(L"AnyKillFocus"); }
};

// The order of the rows is part of the test: the named click row stands between two any-control
// rows, and the named setfocus row stands before its any-control row. One test counts these rows
// and looks at the second, so adding or moving one means changing it too.
SKINUI_BEGIN_MESSAGE_MAP(DerivedPump, BasePump)
    SKINUI_ON_NOTIFY(L"click", L"", &DerivedPump::OnAnyClickFirst)
    SKINUI_ON_NOTIFY(L"click", L"ok", &DerivedPump::OnOkClick)
    SKINUI_ON_NOTIFY(L"click", L"", &DerivedPump::OnAnyClickLast)
    SKINUI_ON_NOTIFY(L"setfocus", L"cancel", &DerivedPump::OnCancelFocus)
    SKINUI_ON_NOTIFY(L"setfocus", L"", &DerivedPump::OnAnyFocus)
    SKINUI_ON_NOTIFY(L"Click", L"", &DerivedPump::OnUpperClick)
    SKINUI_ON_NOTIFY(L"killfocus", L"", &DerivedPump::OnAnyKillFocus)
SKINUI_END_MESSAGE_MAP()

// No map of its own; overrides the base's virtual click handler.
class OverridePump : public BasePump {
public:
    void OnClick(TNotifyMsg&) override { calls.push_back(L"Override::OnClick"); }
};

// Leaves virtualWnd as the message's constructor set it; tests that need a virtual window fill it
// in themselves.
TNotifyMsg MakeNotify(const wchar_t* type, CControlUI* sender, WPARAM wParam = 0, LPARAM lParam = 0) {
    TNotifyMsg msg;
    msg.type = type;
    msg.sender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;
}

struct RouteCase {
    const wchar_t* type;
    const wchar_t* senderName;  // null: no sender
    const wchar_t* expected;    // null: no handler runs
    const char* why;
};

}  // namespace

TEST(MessageMapTest, RoutesEachNotificationToItsRow) {
    const RouteCase cases[] = {
        {L"click", L"ok", L"derived:OkClick", "a named row beats any-control rows before and after it"},
        {L"click", L"other", L"derived:AnyClickLast", "the later of two any-control rows wins"},
        {L"click", nullptr, L"derived:AnyClickLast", "no sender: only any-control rows match"},
        {L"click", L"OK", L"derived:AnyClickLast", "control names compare case-sensitively"},
        {L"setfocus", L"cancel", L"derived:CancelFocus", "a named row before an any-control row wins too"},
        {L"setfocus", L"other", L"derived:AnyFocus", "the any-control row otherwise"},
        {L"Click", L"ok", L"derived:UpperClick", "\"Click\" is its own type: types compare case-sensitively"},
        {L"CLICK", L"ok", nullptr, "no row of any map has this spelling"},
        {L"itemselect", L"list", L"Base::OnSelect", "a type the derived map lacks falls back to the base map"},
        {L"timer", L"t", L"Base::OnTimer", "a SigParams row of the base map"},
        {L"killfocus", L"edit", L"derived:AnyKillFocus",
         "the first map with a matching row wins, even with an any-control row over a base's named row"},
        {L"menu", L"ok", nullptr, "no map has the type"},
        {L"", L"ok", nullptr, "an empty type matches no row (the end rows are not rows)"},
    };
    for (const RouteCase& c : cases) {
        // A new pump for each case, so the log holds only what this one notification caused.
        DerivedPump pump;
        CControlUI control;
        if (c.senderName) control.SetName(c.senderName);
        // A case without a sender name passes no sender at all, which is different from a control
        // whose name is empty.
        TNotifyMsg msg = MakeNotify(c.type, c.senderName ? &control : nullptr, 5, 6);
        const bool handled = pump.DispatchByMessageMap(msg);
        SCOPED_TRACE(c.why);
        if (c.expected) {
            EXPECT_TRUE(handled);
            // Asserted before the first entry is read. Exactly one call is expected even where
            // several rows match, as for a click from "ok", which fits three rows of the derived
            // map.
            ASSERT_EQ(pump.calls.size(), 1u);
            EXPECT_EQ(pump.calls[0], c.expected);
        } else {
            EXPECT_FALSE(handled);
            EXPECT_TRUE(pump.calls.empty());
        }
    }
}

// The timer row lives in the base map, so the values also have to survive the fallback from the
// derived map. The negative LPARAM shows that the sign is kept.
TEST(MessageMapTest, ParamsRowsReceiveTheNotificationsWParamAndLParam) {
    DerivedPump pump;
    CControlUI control;
    TNotifyMsg msg = MakeNotify(L"timer", &control, 0x1234, -77);
    EXPECT_TRUE(pump.RouteNotify(msg));
    EXPECT_EQ(pump.lastWParam, 0x1234u);
    EXPECT_EQ(pump.lastLParam, -77);
}

// OverridePump inherits the map, whose row names BasePump::OnClick. Calling a virtual function
// through a member pointer picks the object's override, so the log shows the override and not the
// base's own entry.
TEST(MessageMapTest, TheBaseMapsRowCallsTheDerivedOverrideThroughTheVirtualSlot) {
    OverridePump pump;
    CControlUI control;
    TNotifyMsg msg = MakeNotify(L"click", &control);
    EXPECT_TRUE(pump.DispatchByMessageMap(msg));
    ASSERT_EQ(pump.calls.size(), 1u);
    EXPECT_EQ(pump.calls[0], L"Override::OnClick");
}

// The chain is followed link by link, from the derived map to the base map to the framework's root
// map, which has no base. The pointers are asserted because each one is dereferenced right after.
TEST(MessageMapTest, MapsAreLinkedToTheirBaseAndEndWithAnEmptyEndRow) {
    DerivedPump pump;
    const TMessageMap* map = pump.GetMessageMap();
    ASSERT_EQ(map, &DerivedPump::s_messageMap);
    ASSERT_EQ(map->base, &BasePump::s_messageMap);
    ASSERT_EQ(map->base->base, &CNotifyPump::s_messageMap);
    EXPECT_EQ(map->base->base->base, nullptr);
    const TMessageMapEntry* rows = map->entries;
    // The table carries no length; its end is the row with the SigEnd signature, so a walk depends
    // on that row being there. The count of 7 leaves it out.
    int count = 0;
    while (rows[count].signature != SigEnd) ++count;
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(rows[count].type.IsEmpty());
    EXPECT_TRUE(rows[count].controlName.IsEmpty());
    // The second row is the named click row, as written in the map, so the table keeps the order
    // of declaration.
    EXPECT_EQ(rows[1].signature, SigNotify);
    EXPECT_EQ(rows[1].type, L"click");
    EXPECT_EQ(rows[1].controlName, L"ok");
    // The root map has no rows of its own: its first entry is already the end row.
    EXPECT_EQ(CNotifyPump::s_messageMap.entries[0].signature, SigEnd);
}

// One message is looked up in two tables. The derived table gives its any-control row although the
// linked base table has a row naming "edit", so following the links is left to the caller. A null
// table gives null.
TEST(MessageMapTest, FindMessageEntryWalksOneTableOnly) {
    CControlUI control;
    control.SetName(L"edit");
    TNotifyMsg msg = MakeNotify(L"killfocus", &control);
    const TMessageMapEntry* own = CNotifyPump::FindMessageEntry(DerivedPump::s_messageMap.entries, msg);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->controlName.IsEmpty());
    const TMessageMapEntry* base = CNotifyPump::FindMessageEntry(BasePump::s_messageMap.entries, msg);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->controlName, L"edit");
    EXPECT_EQ(CNotifyPump::FindMessageEntry(nullptr, msg), nullptr);
}

TEST(NotifyPumpTest, VirtualWindowNotificationsGoToTheNamedSubPumpFirst) {
    DerivedPump window;
    window.tag = L"window";
    DerivedPump sub;
    sub.tag = L"sub";
    BasePump plain;
    ASSERT_TRUE(window.AddVirtualWnd(L"Sub", &sub));
    // A name can be taken only once: the second pump is refused and the lookup below still gives
    // the first.
    EXPECT_FALSE(window.AddVirtualWnd(L"Sub", &plain));
    ASSERT_TRUE(window.AddVirtualWnd(L"plain", &plain));
    EXPECT_EQ(window.FindVirtualWnd(L"Sub"), &sub);

    CControlUI control;
    control.SetName(L"ok");
    TNotifyMsg msg = MakeNotify(L"click", &control);
    msg.virtualWnd = L"SUB";  // compared without case
    EXPECT_TRUE(window.RouteNotify(msg));
    ASSERT_EQ(sub.calls.size(), 1u);
    EXPECT_EQ(sub.calls[0], L"sub:OkClick");
    // Once the sub-pump has handled the notification, the window's own maps are not asked.
    EXPECT_TRUE(window.calls.empty());

    // The sub-pump has no row for the type: the window's own maps take it.
    TNotifyMsg focus = MakeNotify(L"setfocus", &control);
    focus.virtualWnd = L"plain";
    EXPECT_TRUE(window.RouteNotify(focus));
    // BasePump has no setfocus row, so nothing is logged there and the notification moves on to
    // the window, whose any-control row takes it because the sender is named "ok".
    EXPECT_TRUE(plain.calls.empty());
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0], L"window:AnyFocus");

    // No virtual window: the window's maps only.
    sub.calls.clear();
    window.calls.clear();
    TNotifyMsg direct = MakeNotify(L"click", &control);
    EXPECT_TRUE(window.RouteNotify(direct));
    EXPECT_TRUE(sub.calls.empty());
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0], L"window:OkClick");

    EXPECT_TRUE(window.RemoveVirtualWnd(L"Sub"));
    // Removing a name that is no longer there reports false.
    EXPECT_FALSE(window.RemoveVirtualWnd(L"Sub"));
    EXPECT_EQ(window.FindVirtualWnd(L"Sub"), nullptr);
}
