// The combo's selection: choosing, refusing, removing and the keys that move it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/controls/list/list_controls.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::TRecord;

namespace {

// Attributes for the four items by index; the entry at 2 disables the third item.
const wchar_t* const kThirdDisabled[4] = {L"", L"", L"enabled=\"false\"", L""};

// Holds a window with a combo built from the given skin, and the checks on its selection. The
// selection is kept in two places, the combo's index and each row's selected flag, and the helpers
// compare both so that they cannot drift apart unnoticed. The pointer combo may be null until a
// test has asserted it.
struct TComboFixture {
    explicit TComboFixture(const std::wstring& skin) : window(skin.c_str(), 320, 240) {
        // Leaves the focus and window notifications out, so an expected empty record list means
        // that the combo reported no selection.
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
        combo = window.Find<CComboUI>(L"cmb");
    }
    // Which items show themselves selected, in order.
    std::vector<bool> SelectedFlags() const {
        std::vector<bool> flags;
        for (int i = 0; i < combo->GetCount(); ++i) {
            // Rows are asked through their ListItem interface, which also gives the index and the
            // owner.
            IListItemUI* item = static_cast<IListItemUI*>(combo->GetItemAt(i)->GetInterface(L"ListItem"));
            flags.push_back(item->IsSelected());
        }
        return flags;
    }
    // The selection and its text, and every item numbered by its place and
    // showing itself selected only when it is the selection.
    void ExpectSelection(const char* what, int curSel, const wchar_t* text) const {
        EXPECT_EQ(curSel, combo->GetCurSel()) << what;
        EXPECT_EQ(std::wstring(text), combo->GetText().GetData()) << what;
        // With curSel at -1 the comparison below is false for every index, so no row may show
        // itself selected.
        for (int i = 0; i < combo->GetCount(); ++i) {
            IListItemUI* item = static_cast<IListItemUI*>(combo->GetItemAt(i)->GetInterface(L"ListItem"));
            EXPECT_EQ(i, item->GetIndex()) << what;
            EXPECT_EQ(i == curSel, item->IsSelected()) << what << ", item " << i;
        }
    }
    ControlWindow window;
    CComboUI* combo;
};

// The one record a change of selection leaves: the new index as wParam and the old one as lParam,
// with -1 when nothing was selected before.
std::vector<TRecord> ItemSelect(int index, int old) {
    return {TRecord::WithLParam(L"notify itemselect", L"cmb", static_cast<WPARAM>(index), static_cast<LPARAM>(old))};
}

// Runs SelectItem from a prepared start and compares the result, the index, the rows' flags, the
// notifications and the text. A refusal is not a no-op: it also drops the selection the combo had.
TEST(ComboSelection, SelectItemChoosesOrRefusesAndKeepsTheRowsInStep) {
    skinuitest::Watchdog dog(30000, "combo SelectItem");
    struct Case {
        const char* what;
        int start;        // selected first, -1 for none
        int disable;      // disabled after that, -1 for none
        int index;
        bool result;
        int curSel;
        std::vector<TRecord> notes;
        std::vector<bool> flags;
    };
    // Index 9 is brought down to the last item, so it selects 3 and returns true. Index 2 is
    // disabled and -1 is out of range: both return false, end at -1 and send no notification.
    // Choosing the selected item again returns true, but is not reported.
    const Case cases[] = {
        {"another item", 1, -1, 3, true, 3, ItemSelect(3, 1), {false, false, false, true}},
        {"the first choice", -1, -1, 0, true, 0, ItemSelect(0, -1), {true, false, false, false}},
        {"already selected", 1, -1, 1, true, 1, {}, {false, true, false, false}},
        {"a disabled item", 1, -1, 2, false, -1, {}, {false, false, false, false}},
        {"past the end", 1, -1, 9, true, 3, ItemSelect(3, 1), {false, false, false, true}},
        {"negative", 1, -1, -1, false, -1, {}, {false, false, false, false}},
        // A row disabled while selected still lets go of its selection.
        {"away from a row disabled while selected", 1, 1, 3, true, 3, ItemSelect(3, 1),
         {false, false, false, true}},
    };
    for (const Case& c : cases) {
        TComboFixture f(listtest::ComboSkin(L"", kThirdDisabled));
        ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
        if (c.start >= 0) {
            ASSERT_TRUE(f.combo->SelectItem(c.start)) << c.what;
        }
        // Done after the selection, as the case is about a row that was selectable when chosen and
        // is not any more.
        if (c.disable >= 0) f.combo->GetItemAt(c.disable)->SetEnabled(false);
        // Drops the record of the starting selection, so that only the call under test is
        // compared.
        f.window.Notes().Clear();
        EXPECT_EQ(c.result, f.combo->SelectItem(c.index)) << c.what;
        EXPECT_EQ(c.curSel, f.combo->GetCurSel()) << c.what;
        EXPECT_EQ(c.flags, f.SelectedFlags()) << c.what;
        EXPECT_RECORDS(f.window.Notes(), c.notes);
        // The skin's items are named by their index, so selection 3 means the text "item3";
        // without a selection the text is empty.
        const std::wstring text = c.curSel >= 0 ? L"item" + std::to_wstring(c.curSel) : L"";
        EXPECT_EQ(text, f.combo->GetText().GetData()) << c.what;
    }

    TComboFixture empty(L"<Window><VerticalLayout><Combo name=\"cmb\"/></VerticalLayout></Window>");
    ASSERT_NE(nullptr, empty.combo);
    // With no items there is no last one to fall back to, so an index past the end is refused here
    // instead of being brought down.
    EXPECT_FALSE(empty.combo->SelectItem(0));
    EXPECT_EQ(-1, empty.combo->GetCurSel());
    EXPECT_TRUE(empty.combo->GetText().IsEmpty());
}

// Removing the selected item passes the selection to another one and reports it; removing a
// different item only shifts the index, silently.
TEST(ComboSelection, RemovingItemsRenumbersThemAndMovesTheSelection) {
    skinuitest::Watchdog dog(30000, "combo removal");
    const wchar_t* const secondThirdDisabled[4] = {L"", L"", L"enabled=\"false\"", L""};
    struct Case {
        const char* what;
        int start;
        int remove;
        int curSel;
        const wchar_t* text;
        std::vector<TRecord> notes;
    };
    // Removing item 1 puts the disabled item2 at index 1, so the choice falls back to item0.
    // Removing the last item, 3, leaves the disabled item2 at the end, so item1 is chosen. In both
    // cases the old index is reported as -1, because the item it named is gone. Removing item 0
    // with 3 selected gives index 2, still with the text "item3".
    const Case cases[] = {
        // The item that now holds the index is disabled: the nearest one before it.
        {"the selected item", 1, 1, 0, L"item0", ItemSelect(0, -1)},
        {"the selected last item", 3, 3, 1, L"item1", ItemSelect(1, -1)},
        {"an item before the selection", 3, 0, 2, L"item3", {}},
        {"an item after the selection", 0, 3, 0, L"item0", {}},
        {"nothing selected", -1, 1, -1, L"", {}},
    };
    for (const Case& c : cases) {
        TComboFixture f(listtest::ComboSkin(L"", secondThirdDisabled));
        ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
        if (c.start >= 0) {
            ASSERT_TRUE(f.combo->SelectItem(c.start)) << c.what;
        }
        f.window.Notes().Clear();
        EXPECT_TRUE(f.combo->RemoveAt(c.remove)) << c.what;
        // Lets anything the removal posted run before the rows are checked.
        skinuitest::PumpMessages();
        f.ExpectSelection(c.what, c.curSel, c.text);
        EXPECT_RECORDS(f.window.Notes(), c.notes);
    }

    TComboFixture f(listtest::ComboSkin(L"", nullptr));
    ASSERT_NE(nullptr, f.combo);
    ASSERT_TRUE(f.combo->SelectItem(2));
    // Emptying the combo chooses no substitute: the selection ends at -1, and a further removal is
    // refused.
    f.combo->RemoveAll();
    EXPECT_EQ(-1, f.combo->GetCurSel());
    EXPECT_EQ(0, f.combo->GetCount());
    EXPECT_FALSE(f.combo->RemoveAt(0));
}

// The selection belongs to an item, not to a place: whatever shifts that item must shift the index
// with it and leave the text as it was.
TEST(ComboSelection, InsertedAndMovedItemsAreRenumberedAndTheSelectionFollowsItsItem) {
    skinuitest::Watchdog dog(30000, "combo insertion");
    struct Case {
        const char* what;
        int start;     // selected first, -1 for none
        int insertAt;  // a new item "new" goes there; -1: none
        int move;      // else the item moved by SetItemIndex
        int moveTo;
        int curSel;
        const wchar_t* text;
    };
    // Inserting at the selection puts the new item in front of it, so 2 becomes 3, while inserting
    // at 3 leaves 2 alone; 4 equals the count and appends. Moving item 3 to the front pushes the
    // selected item1 from 1 to 2, and moving item 2 to 3 does not touch it.
    const Case cases[] = {
        {"inserted before the selection", 2, 0, -1, 0, 3, L"item2"},
        {"inserted at the selection", 2, 2, -1, 0, 3, L"item2"},
        {"inserted after the selection", 2, 3, -1, 0, 2, L"item2"},
        {"appended", 2, 4, -1, 0, 2, L"item2"},
        {"inserted with nothing selected", -1, 1, -1, 0, -1, L""},
        {"the selected item moved down", 1, -1, 1, 3, 3, L"item1"},
        {"an item moved across the selection", 1, -1, 3, 0, 2, L"item1"},
        {"an item moved behind the selection", 1, -1, 2, 3, 1, L"item1"},
    };
    for (const Case& c : cases) {
        TComboFixture f(listtest::ComboSkin(L"", nullptr));
        ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
        if (c.start >= 0) {
            ASSERT_TRUE(f.combo->SelectItem(c.start)) << c.what;
        }
        f.window.Notes().Clear();
        if (c.insertAt >= 0) {
            // Made on the heap, because the combo takes the item over once AddAt succeeds.
            CListLabelElementUI* added = new CListLabelElementUI;
            added->SetText(L"new");
            ASSERT_TRUE(f.combo->AddAt(added, c.insertAt)) << c.what;
            // The new row must know the combo as its owner. The cast gives the combo's address as
            // the interface type that GetOwner returns.
            EXPECT_EQ(static_cast<IListOwnerUI*>(f.combo),
                      static_cast<IListItemUI*>(added->GetInterface(L"ListItem"))->GetOwner())
                << c.what;
        } else {
            ASSERT_TRUE(f.combo->SetItemIndex(f.combo->GetItemAt(c.move), c.moveTo)) << c.what;
        }
        f.ExpectSelection(c.what, c.curSel, c.text);
        // Moving the selection along with its item is no new choice.
        EXPECT_RECORDS(f.window.Notes(), {});
    }

    // Outside 0..count nothing is inserted and the selection stays.
    TComboFixture f(listtest::ComboSkin(L"", nullptr));
    ASSERT_NE(nullptr, f.combo);
    ASSERT_TRUE(f.combo->SelectItem(1));
    // Lives on the stack, so a refused AddAt must neither keep nor delete it.
    CListLabelElementUI stray;
    // With four items, 4 would still append; 5 is the first index beyond that.
    EXPECT_FALSE(f.combo->AddAt(&stray, 5));
    EXPECT_FALSE(f.combo->AddAt(&stray, -1));
    EXPECT_EQ(4, f.combo->GetCount());
    EXPECT_EQ(1, f.combo->GetCurSel());
}

// Unlike a removal, hiding the selected item does not choose a neighbour: index, flags and text
// all go back to no selection.
TEST(ComboSelection, HidingTheSelectedItemLeavesNoSelection) {
    skinuitest::Watchdog dog(20000, "combo hidden item");
    TComboFixture f(listtest::ComboSkin(L"", nullptr));
    ASSERT_NE(nullptr, f.combo);
    ASSERT_TRUE(f.combo->SelectItem(1));
    f.combo->GetItemAt(1)->SetVisible(false);
    EXPECT_EQ(-1, f.combo->GetCurSel());
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), f.SelectedFlags());
    EXPECT_TRUE(f.combo->GetText().IsEmpty());
}

// Moves the selection of a closed combo by key or wheel and checks that disabled items are passed
// over and that the drop-down stays shut.
TEST(ComboSelection, KeysAndTheWheelMoveToSelectableItemsOnly) {
    skinuitest::Watchdog dog(30000, "combo keys");
    // Items 0 and 3 are disabled.
    const wchar_t* const endsDisabled[4] = {L"enabled=\"false\"", L"", L"", L"enabled=\"false\""};
    struct Case {
        const char* what;
        const wchar_t* comboAttributes;
        int start;
        UINT key;     // 0: a wheel turn towards the user instead
        int curSel;
    };
    // Only 1 and 2 can be selected, so Home lands on 1 instead of 0 and End on 2 instead of 3.
    // Down from 2 and Up from 1 find only a disabled item and stay where they are. With
    // scrollselect="false" the wheel leaves the selection at 1.
    const Case cases[] = {
        {"Down", L"", 1, VK_DOWN, 2},
        {"Down with nothing selectable below", L"", 2, VK_DOWN, 2},
        {"Up with nothing selectable above", L"", 1, VK_UP, 1},
        {"Page Up", L"", 2, VK_PRIOR, 1},
        {"Home", L"", 2, VK_HOME, 1},
        {"End", L"", 1, VK_END, 2},
        {"the wheel", L"", 1, 0, 2},
        {"the wheel without scroll select", L"scrollselect=\"false\"", 1, 0, 1},
    };
    for (const Case& c : cases) {
        TComboFixture f(listtest::ComboSkin(c.comboAttributes, endsDisabled));
        ASSERT_NE(nullptr, f.combo) << f.window.BuildError();
        ASSERT_TRUE(f.combo->SelectItem(c.start)) << c.what;
        // Key presses go to the focused control, so the combo needs the focus first.
        f.combo->SetFocus();
        if (c.key != 0) {
            f.window.PressKey(c.key);
        } else {
            const POINT pt = f.window.CenterOf(L"cmb");
            // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages, so the
            // point is converted. The cursor is put there too, and the negative delta in the high
            // word means a turn towards the user.
            POINT screen = pt;
            ::ClientToScreen(f.window.Hwnd(), &screen);
            ::SetCursorPos(screen.x, screen.y);
            ::SendMessageW(f.window.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                           MAKELPARAM(screen.x, screen.y));
            skinuitest::PumpMessages();
        }
        EXPECT_EQ(c.curSel, f.combo->GetCurSel()) << c.what;
        // None of these inputs may open the drop-down; the selection changes in the closed combo.
        EXPECT_EQ(nullptr, f.combo->GetDropWindow()) << c.what;
    }
}

}  // namespace
