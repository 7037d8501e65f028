// The combo's drop-down: where it opens, choosing in it, Escape, and the
// items going back to the combo however the drop-down ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/controls/list/list_controls.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/combo_wnd.h"
#include "uiframework/core/controls/vertical_layout.h"
#include "uiframework/core/shadow/shadow.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::TRecord;

namespace {

// Holds a host window with a combo named "cmb" and the steps the drop-down tests share. A test
// first asserts that combo is not null, since the constructor does not check it, then calls Open()
// and works with the returned handle.
struct TDropFixture {
    explicit TDropFixture(const wchar_t* comboAttributes = L"")
        : window(listtest::ComboSkin(comboAttributes, nullptr).c_str(), 320, 240) {
        // Focus and window notifications come and go with opening and closing; leaving them out
        // keeps the records down to what the combo itself reports.
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
        combo = window.Find<CComboUI>(L"cmb");
    }
    // Opens the drop-down with a click on the combo and lets it paint once,
    // which lays the items out in it.
    HWND Open() {
        // The window handle is returned rather than the CComboWnd, because a handle can still be
        // given to IsWindow after the drop-down has closed. A null result means that the click
        // opened nothing.
        window.Click(L"cmb");
        CComboWnd* drop = combo->GetDropWindow();
        if (drop == nullptr) return nullptr;
        HWND hwnd = drop->GetHWND();
        ::UpdateWindow(hwnd);
        // Handles what the click and the first paint left in the queue, so a test starts from a
        // settled drop-down.
        skinuitest::PumpMessages();
        return hwnd;
    }
    // Every item is the combo's child again, in the window's manager.
    void ExpectItemsAtHome() {
        // Checks the manager and the parent separately, since an item could be back under the
        // combo and still point to the drop-down's manager, which is gone once the drop-down is.
        for (int i = 0; i < combo->GetCount(); ++i) {
            CControlUI* item = combo->GetItemAt(i);
            EXPECT_EQ(&window.Manager(), item->GetManager()) << "item " << i;
            EXPECT_EQ(combo, item->GetParent()) << "item " << i;
        }
    }
    // Owns the control tree, so combo below is a plain pointer into it and must not be used once
    // the combo has been removed from the tree.
    ControlWindow window;
    CComboUI* combo;
};

// Gives a control's rectangle in screen coordinates, the ones GetWindowRect uses. The RECT is
// mapped as two points, its top left and bottom right corners, hence the count of 2.
RECT ScreenRectOf(CControlUI* control, HWND hwnd) {
    RECT rc = control->GetPos();
    ::MapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

RECT WorkAreaOf(HWND hwnd) {
    MONITORINFO info = {};
    // GetMonitorInfoW needs the structure's size filled in beforehand and fails without it.
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// Each case moves the host, opens the drop-down and compares its window rectangle with the combo's
// on the screen. The combo's own height plays no part in the expected height, which comes from the
// items, the frame and the drop box size.
TEST(ComboDropDown, OpensBelowTheComboOrAboveItNearTheBottomOfTheWorkArea) {
    skinuitest::Watchdog dog(30000, "combo drop-down placement");
    struct Case {
        const char* what;
        int hostBottomGap;  // the host's top this far above the work area's bottom; 0: at the top
        const wchar_t* comboAttributes;
        bool above;
        int height;
    };
    // Four items of 20 and the frame of 4.
    const Case cases[] = {
        {"room below", 0, L"", false, 84},
        {"a short drop box cuts the height", 0, L"dropboxsize=\"0,50\"", false, 50},
        {"no room below", 40, L"", true, 84},
        {"a wider drop box", 0, L"dropboxsize=\"260,150\"", false, 84},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so no placement or open drop-down carries over.
        TDropFixture f(c.comboAttributes);
        ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
        const RECT work = WorkAreaOf(f.window.Hwnd());
        // With a gap of 40 the host's top lies 40 pixels above the end of the work area, too
        // little for a drop-down of 84. With 0 the host starts 20 below the work area's top, and
        // the drop-down fits under the combo.
        const int top = c.hostBottomGap > 0 ? work.bottom - c.hostBottomGap : work.top + 20;
        ::SetWindowPos(f.window.Hwnd(), nullptr, 40, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The host has to be moved before this, because the drop-down is placed against the
        // combo's position at the time it opens.
        HWND drop = f.Open();
        ASSERT_NE(nullptr, drop) << c.what;
        RECT rc = {};
        ::GetWindowRect(drop, &rc);
        const RECT combo = ScreenRectOf(f.combo, f.window.Hwnd());
        const SIZE box = f.combo->GetDropBoxSize();
        EXPECT_EQ(combo.left, rc.left) << c.what;
        // A drop box width of 0 stands for the combo's own width: "0,50" keeps that width, while
        // "260,150" makes the drop-down 260 wide.
        EXPECT_EQ(box.cx > 0 ? box.cx : combo.right - combo.left, rc.right - rc.left) << c.what;
        // The drop box height is an upper limit, not a fixed size: 50 cuts the 84 down to 50,
        // while 150 leaves it at 84.
        EXPECT_EQ(c.height, rc.bottom - rc.top) << c.what;
        if (c.above)
            EXPECT_EQ(combo.top, rc.bottom) << c.what;
        else
            EXPECT_EQ(combo.bottom, rc.top) << c.what;
        EXPECT_LE(rc.bottom, work.bottom) << c.what;
        // The tool window style keeps the drop-down out of the taskbar.
        EXPECT_EQ(WS_EX_TOOLWINDOW, ::GetWindowLongPtrW(drop, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) << c.what;
        // Windows destroys an owned window together with its owner and keeps it above the owner.
        EXPECT_EQ(f.window.Hwnd(), ::GetWindow(drop, GW_OWNER)) << c.what;
    }
}

TEST(ComboDropDown, AClickOnAnItemSelectsItClosesAndHandsTheItemsBack) {
    skinuitest::Watchdog dog(20000, "combo item click");
    TDropFixture f;
    ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
    // Gives the click a known old selection, which comes back as the last value, 0, in the
    // itemselect record below. Its own notification is cleared before the drop-down opens.
    ASSERT_TRUE(f.combo->SelectItem(0));
    f.window.Notes().Clear();
    HWND drop = f.Open();
    ASSERT_NE(nullptr, drop);
    CComboWnd* wnd = f.combo->GetDropWindow();
    // While open the items live in the drop-down.
    EXPECT_EQ(wnd->GetManager(), f.combo->GetItemAt(2)->GetManager());
    EXPECT_EQ(4, wnd->GetLayout()->GetCount());

    const RECT item = f.combo->GetItemAt(2)->GetPos();
    // An empty rectangle would mean that the items were not laid out yet, and the click below
    // would miss the item.
    ASSERT_FALSE(::IsRectEmpty(&item));
    const int x = (item.left + item.right) / 2;
    const int y = (item.top + item.bottom) / 2;
    // The messages go straight to the drop-down's window in its client coordinates, which the
    // item's position already uses.
    skinuitest::SendMouse(drop, WM_MOUSEMOVE, 0, x, y);
    skinuitest::SendMouse(drop, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    skinuitest::SendMouse(drop, WM_LBUTTONUP, 0, x, y);
    skinuitest::PumpMessages();

    // The order counts: predropdown comes before dropdown, and the choice is reported once, with
    // the new index 2 and the old index 0.
    EXPECT_RECORDS(f.window.Notes(), std::vector<TRecord>{{L"notify predropdown", L"cmb", 0},
                                                         {L"notify dropdown", L"cmb", 0},
                                                         TRecord::WithLParam(L"notify itemselect", L"cmb", 2, 0)});
    EXPECT_FALSE(::IsWindow(drop));
    EXPECT_EQ(nullptr, f.combo->GetDropWindow());
    EXPECT_EQ(2, f.combo->GetCurSel());
    EXPECT_STREQ(L"item2", f.combo->GetText().GetData());
    // The combo must not keep looking pressed after its drop-down is gone.
    EXPECT_EQ(0u, f.combo->GetButtonState() & StatePushed);
    f.ExpectItemsAtHome();
}

TEST(ComboDropDown, EscapeRestoresTheSelectionItOpenedWith) {
    skinuitest::Watchdog dog(20000, "combo escape");
    TDropFixture f;
    ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
    ASSERT_TRUE(f.combo->SelectItem(1));
    HWND drop = f.Open();
    ASSERT_NE(nullptr, drop);
    // Cleared after opening, so predropdown and dropdown do not show up in the records compared
    // below.
    f.window.Notes().Clear();
    skinuitest::PostKey(drop, VK_DOWN);
    skinuitest::PumpMessages();
    // The arrow key changes the selection at once while the drop-down stays open, so Escape has
    // something to undo.
    EXPECT_EQ(2, f.combo->GetCurSel());
    ASSERT_TRUE(::IsWindow(drop));
    skinuitest::PostKey(drop, VK_ESCAPE);
    skinuitest::PumpMessages();

    // Escape goes back by an ordinary selection that is reported as well: first 2 with old 1, then
    // 1 with old 2. A listener that follows the notifications thus ends on the right item.
    EXPECT_RECORDS(f.window.Notes(), std::vector<TRecord>{TRecord::WithLParam(L"notify itemselect", L"cmb", 2, 1),
                                                         TRecord::WithLParam(L"notify itemselect", L"cmb", 1, 2)});
    EXPECT_EQ(1, f.combo->GetCurSel());
    EXPECT_FALSE(::IsWindow(drop));
    f.ExpectItemsAtHome();
}

TEST(ComboDropDown, NoRowStaysHotAfterTheDropDownCloses) {
    skinuitest::Watchdog dog(20000, "combo hot row");
    // Escape and Return both close the drop-down from the keyboard, with no mouse message that
    // would tell the row it was left.
    for (const UINT key : {VK_ESCAPE, VK_RETURN}) {
        TDropFixture f(L"itemhotbkcolor=\"#FF00FF00\"");
        ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
        HWND drop = f.Open();
        ASSERT_NE(nullptr, drop);
        // The interface name has to match the type in the cast, because a static_cast checks
        // nothing.
        CListElementUI* row = static_cast<CListElementUI*>(f.combo->GetItemAt(1)->GetInterface(L"ListElement"));
        ASSERT_NE(nullptr, row);
        const RECT rc = row->GetPos();
        skinuitest::SendMouse(drop, WM_MOUSEMOVE, 0, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        skinuitest::PumpMessages();
        // Without this the check after closing would pass even if the row had never become hot.
        ASSERT_TRUE(row->IsHot());

        // The drop-down closes under the mouse: the row it left must not
        // show itself hot when the list opens again.
        skinuitest::PostKey(drop, key);
        skinuitest::PumpMessages();
        ASSERT_FALSE(::IsWindow(drop));
        EXPECT_FALSE(row->IsHot()) << "key " << key;
        f.ExpectItemsAtHome();
    }
}

TEST(ComboDropDown, TheHostDestroyedWhileOpenTakesTheDropDownAndLeavesTheItemsWithTheCombo) {
    skinuitest::Watchdog dog(20000, "combo host destroyed");
    TDropFixture f;
    ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
    HWND drop = f.Open();
    ASSERT_NE(nullptr, drop);
    ::DestroyWindow(f.window.Hwnd());
    skinuitest::PumpMessages();
    EXPECT_FALSE(::IsWindow(drop));
    // Only the host's native window is gone; the fixture's window object and the control tree live
    // on, so the combo can still be asked.
    EXPECT_EQ(nullptr, f.combo->GetDropWindow());
    f.ExpectItemsAtHome();
    // The fixture now deletes the tree with the items, through their manager.
}

TEST(ComboDropDown, TheComboDeletedOrItsItemsRemovedWhileOpen) {
    skinuitest::Watchdog dog(20000, "combo changed while open");
    TDropFixture f;
    ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
    HWND drop = f.Open();
    ASSERT_NE(nullptr, drop);
    // Fetched before the removal, to count the layout's children afterwards: four items less one
    // leave three.
    CComboWnd* wnd = f.combo->GetDropWindow();

    // A removed item leaves the drop-down before it is deleted; the drop-down
    // paints on without it.
    ASSERT_TRUE(f.combo->RemoveAt(1));
    skinuitest::PumpMessages();
    EXPECT_EQ(3, wnd->GetLayout()->GetCount());
    ::InvalidateRect(drop, nullptr, FALSE);
    ::UpdateWindow(drop);
    skinuitest::PumpMessages();
    ASSERT_TRUE(::IsWindow(drop));

    // The combo deleted while its drop-down is open takes the drop-down along.
    IContainerUI* parent = static_cast<IContainerUI*>(f.combo->GetParent()->GetInterface(L"IContainer"));
    // Remove deletes the combo, so f.combo is dangling from here on and only the window handle is
    // looked at.
    ASSERT_TRUE(parent->Remove(f.combo));
    skinuitest::PumpMessages();
    EXPECT_FALSE(::IsWindow(drop));
}

}  // namespace

namespace {

TEST(ComboDropDown, TakesTheWindowsShadowSettingsAndShowsTheShadowOnlyWhenAsked) {
    skinuitest::Watchdog dog(20000, "combo drop-down shadow");
    // Both runs expect the size and darkness to be taken over; only the showing depends on the
    // combo's showshadow attribute.
    for (const bool show : {true, false}) {
        TDropFixture f(show ? L"showshadow=\"true\"" : L"");
        ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
        // Set on the host's manager before opening, so that finding 7 and 90 in the drop-down's
        // own manager shows they were carried across.
        ASSERT_TRUE(f.window.Manager().GetShadow()->SetSize(7));
        ASSERT_TRUE(f.window.Manager().GetShadow()->SetDarkness(90));
        HWND drop = f.Open();
        ASSERT_NE(nullptr, drop);
        CShadowUI* shadow = f.combo->GetDropWindow()->GetManager()->GetShadow();
        EXPECT_EQ(7, shadow->GetSize());
        EXPECT_EQ(90u, shadow->GetDarkness());
        EXPECT_EQ(show, shadow->IsShowShadow());
        EXPECT_EQ(show, CShadowUI::FindShadow(drop) != nullptr);
        skinuitest::PostKey(drop, VK_RETURN);
        skinuitest::PumpMessages();
        EXPECT_FALSE(::IsWindow(drop));
        // The handle serves only as a lookup key here; a result other than null would be a shadow
        // that outlived its window.
        EXPECT_EQ(nullptr, CShadowUI::FindShadow(drop));
        f.ExpectItemsAtHome();
    }
}

}  // namespace
