// The list's selection: the keys and the wheel that move it, the
// notifications, and the selection kept in step when rows come, go and move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/controls/listctrl/list_skins.h"
#include "tests/uiframework/support/message_pump.h"

using namespace SkinUI;
using listctrltest::ItemSelect;
using listctrltest::ListedSelection;
using listctrltest::ListSkin;
using listctrltest::SelectedRows;
using skinuitest::ControlWindow;
using skinuitest::TRecord;

namespace {

// Seven rows: 2 and 6 disabled, 4 hidden.
const std::vector<std::wstring> kMixedRows = {L"", L"", L"enabled=\"false\"", L"", L"visible=\"false\"", L"",
                                              L"enabled=\"false\""};

// Each fixture builds its own window from a skin, so no selection or recorded notification carries
// over from one case to the next.
struct TListFixture {
    explicit TListFixture(const std::wstring& skin, int height = 240) : window(skin.c_str(), 320, height) {
        // The tests compare the recorded notes as whole lists, some of them empty. Focus,
        // creation, click and scroll notifications would break those comparisons, so they are left
        // out from the start.
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize", L"itemclick", L"scroll"});
        // The lookup needs a built window, hence its place in the body. A skin that fails to build
        // shows up as a null list, which is why the tests check the pointer before using it.
        list = window.Find<CListUI>(L"list");
    }
    ControlWindow window;
    // Borrowed from the window's controls; the fixture never deletes it.
    CListUI* list;
};

// With kMixedRows only rows 0, 1, 3 and 5 can be selected. Every case checks the result three
// ways: the current row, the flags the rows carry, and the chain the list reports.
TEST(ListSelection, KeysMoveTheSelectionOverDisabledAndHiddenRows) {
    skinuitest::Watchdog dog(60000, "list keys");
    struct Case {
        const char* what;
        int start;  // selected first, -1 for none
        UINT key;
        int selection;
        // Exactly what the key may send; empty where the selection has to stay put.
        std::vector<TRecord> notes;
    };
    // Traced over the selectable rows 0, 1, 3, 5: Down from 1 passes 2 and lands on 3, Down from 3
    // passes 4 and lands on 5, and Down from 5 finds only the disabled 6 and stays. End gives 5
    // for the same reason, although 6 is the last row.
    const Case cases[] = {
        {"down to the next row", 0, VK_DOWN, 1, ItemSelect(1)},
        {"down over a disabled row", 1, VK_DOWN, 3, ItemSelect(3)},
        {"down over a hidden row", 3, VK_DOWN, 5, ItemSelect(5)},
        {"down with only a disabled row below", 5, VK_DOWN, 5, {}},
        {"up to the row above", 1, VK_UP, 0, ItemSelect(0)},
        {"up over a hidden and a disabled row", 5, VK_UP, 3, ItemSelect(3)},
        {"up on the first row", 0, VK_UP, 0, {}},
        {"down without a selection", -1, VK_DOWN, -1, {}},
        {"home", 5, VK_HOME, 0, ItemSelect(0)},
        {"end stops at the last selectable row", 0, VK_END, 5, ItemSelect(5)},
        {"end on it", 5, VK_END, 5, {}},
        {"return activates", 3, VK_RETURN, 3, {{L"notify itemactivate", L"r3", 0}}},
    };
    for (const Case& c : cases) {
        TListFixture f(ListSkin(L"", kMixedRows));
        ASSERT_NE(nullptr, f.list) << f.window.BuildError();
        if (c.start >= 0) {
            ASSERT_TRUE(f.list->SelectItem(c.start)) << c.what;
        }
        f.list->SetFocus();
        // Selecting the start row sends an itemselect of its own. Without clearing after it, a
        // case expecting no notes, such as End on row 5, would see that record.
        f.window.Notes().Clear();
        f.window.PressKey(c.key);
        EXPECT_EQ(c.selection, f.list->GetCurSel()) << c.what;
        const std::vector<int> shown = c.selection >= 0 ? std::vector<int>{c.selection} : std::vector<int>{};
        EXPECT_EQ(shown, SelectedRows(f.list)) << c.what;
        EXPECT_EQ(shown, ListedSelection(f.list)) << c.what;
        EXPECT_RECORDS(f.window.Notes(), c.notes);
    }
}

TEST(ListSelection, ItemSelectIsSentOnlyForAChangeUnlessSelectingMany) {
    skinuitest::Watchdog dog(20000, "list itemselect");
    TListFixture f(ListSkin(L"", {L"", L"", L""}));
    ASSERT_NE(nullptr, f.list) << f.window.BuildError();
    f.window.Notes().Clear();
    EXPECT_TRUE(f.list->SelectItem(1));
    // Selecting the selected row again succeeds but is silent, so the two calls leave a single
    // record.
    EXPECT_TRUE(f.list->SelectItem(1));
    EXPECT_RECORDS(f.window.Notes(), ItemSelect(1));
    EXPECT_EQ(std::vector<int>{1}, SelectedRows(f.list));

    // A refused choice leaves nothing selected and says nothing.
    f.window.Notes().Clear();
    // Row 1 is still selected at this point and the valid rows are 0 to 2. The refusals therefore
    // have to clear an existing selection, not merely avoid making one.
    EXPECT_FALSE(f.list->SelectItem(7));
    EXPECT_FALSE(f.list->SelectItem(-1));
    EXPECT_EQ(-1, f.list->GetCurSel());
    EXPECT_TRUE(SelectedRows(f.list).empty());
    EXPECT_RECORDS(f.window.Notes(), {});

    TListFixture many(ListSkin(L"multiselect=\"true\"", {L"", L"", L""}));
    ASSERT_NE(nullptr, many.list);
    many.window.Notes().Clear();
    EXPECT_TRUE(many.list->SelectMultiItem(0));
    EXPECT_TRUE(many.list->SelectMultiItem(2));
    // Unlike SelectItem, which returns true for a row already selected, SelectMultiItem returns
    // false, and the records below hold no third entry.
    EXPECT_FALSE(many.list->SelectMultiItem(2)) << "already selected";
    EXPECT_RECORDS(many.window.Notes(), std::vector<TRecord>{{L"notify itemselect", L"list", 0},
                                                              {L"notify itemselect", L"list", 2}});
    EXPECT_EQ((std::vector<int>{0, 2}), ListedSelection(many.list));
    EXPECT_EQ(2, many.list->GetSelectItemCount());
}

TEST(ListSelection, RemovingInsertingAndMovingRowsKeepTheSelectedRows) {
    skinuitest::Watchdog dog(30000, "list selection bookkeeping");
    TListFixture f(ListSkin(L"multiselect=\"true\"", {L"", L"", L"", L"", L"", L""}));
    ASSERT_NE(nullptr, f.list) << f.window.BuildError();
    for (int i : {1, 3, 5}) {
        ASSERT_TRUE(f.list->SelectMultiItem(i));
    }

    // Row 3 goes: its entry goes with it, row 5 is now row 4.
    ASSERT_TRUE(f.list->RemoveAt(3));
    // The list's entries and the rows' own flags are separate views of the selection, so both are
    // compared after every change of rows.
    EXPECT_EQ((std::vector<int>{1, 4}), ListedSelection(f.list));
    EXPECT_EQ((std::vector<int>{1, 4}), SelectedRows(f.list));
    EXPECT_EQ(2, f.list->GetSelectItemCount());

    // A row comes in at the top: the selected rows move down.
    CListLabelElementUI* added = new CListLabelElementUI;
    // Same height as the skin's rows. The test hands the row to the list and does not delete it.
    added->SetFixedHeight(20);
    ASSERT_TRUE(f.list->AddAt(added, 0));
    EXPECT_EQ((std::vector<int>{2, 5}), ListedSelection(f.list));
    EXPECT_EQ((std::vector<int>{2, 5}), SelectedRows(f.list));
    // The new row must learn its own index too, not just push the others down.
    EXPECT_EQ(0, static_cast<IListItemUI*>(added->GetInterface(L"ListItem"))->GetIndex());

    // The last row moves to the front.
    ASSERT_TRUE(f.list->SetItemIndex(f.list->GetItemAt(5), 0));
    // The list reports its entries in the order they are kept, not by row. The moved row turns
    // entry 5 into 0 and pushes entry 2 to 3, giving {3, 0}; SelectedRows scans from the top and
    // gives {0, 3}.
    EXPECT_EQ((std::vector<int>{3, 0}), ListedSelection(f.list));
    EXPECT_EQ((std::vector<int>{0, 3}), SelectedRows(f.list));
    // The move shifts every row it passes, so each row's stored index is checked against its
    // actual position.
    for (int i = 0; i < f.list->GetCount(); ++i)
        EXPECT_EQ(i, static_cast<IListItemUI*>(f.list->GetItemAt(i)->GetInterface(L"ListItem"))->GetIndex());

    // Unselecting everything reaches every row that shows itself selected.
    f.list->UnSelectAllItems();
    EXPECT_TRUE(SelectedRows(f.list).empty());
    EXPECT_EQ(-1, f.list->GetNextSelItem(-1));
    EXPECT_EQ(-1, f.list->GetCurSel());
}

TEST(ListSelection, RemovingTheSelectedRowSelectsTheNearestOneBefore) {
    skinuitest::Watchdog dog(30000, "list removal");
    struct Case {
        const char* what;
        std::vector<std::wstring> rows;
        int selected;
        int removed;
        // Counted after the removal, -1 for none.
        int selection;
    };
    // In the second case row 2 goes and row 1 is disabled, so the search back ends at 0. Removing
    // row 0 leaves nothing before it, and the old row 1, now 0, takes over. Removing row 1 below a
    // selection at 3 only renumbers it to 2.
    const Case cases[] = {
        {"the row before", {L"", L"", L"", L""}, 2, 2, 1},
        {"over a disabled row", {L"", L"enabled=\"false\"", L"", L""}, 2, 2, 0},
        {"the first row: the one after", {L"", L"", L""}, 0, 0, 0},
        {"another row: the selection follows", {L"", L"", L"", L""}, 3, 1, 2},
        {"the only row", {L""}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        TListFixture f(ListSkin(L"", c.rows));
        ASSERT_NE(nullptr, f.list) << f.window.BuildError();
        ASSERT_TRUE(f.list->SelectItem(c.selected)) << c.what;
        ASSERT_TRUE(f.list->RemoveAt(c.removed)) << c.what;
        EXPECT_EQ(c.selection, f.list->GetCurSel()) << c.what;
        const std::vector<int> shown = c.selection >= 0 ? std::vector<int>{c.selection} : std::vector<int>{};
        EXPECT_EQ(shown, SelectedRows(f.list)) << c.what;
        EXPECT_EQ(shown, ListedSelection(f.list)) << c.what;
    }
}

// A row selected right after it was added has no place yet: it is scrolled
// into view once the list has laid it out. Rows added before the selected
// one move it; the list scrolls to where it ends up.
TEST(ListSelection, ARowSelectedAsItIsAddedIsScrolledIntoView) {
    skinuitest::Watchdog dog(30000, "list append and select");
    const struct {
        const char* what;
        int at;  // where the new row goes, -1 at the end
    } cases[] = {{"appended", -1}, {"inserted above the selection's old place", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Five rows of 20 in a list 100 high: the body shows the first ones.
        TListFixture f(ListSkin(L"height=\"100\" vscrollbar=\"true\"", std::vector<std::wstring>(5, L"")));
        ASSERT_NE(nullptr, f.list) << f.window.BuildError();
        // Lays out the first five rows, so the rows below join a list that already has its
        // positions.
        f.window.Paint();
        // No paint happens inside the loop, so every selection is made before the added rows are
        // laid out. The list ends with 17 rows of 20, 340 pixels against a height of 100.
        for (int i = 0; i < 12; ++i) {
            CListLabelElementUI* row = new CListLabelElementUI;
            row->SetText(L"added");
            row->SetFixedHeight(20);
            // Taken before the row is added, when the count is still the index an appended row
            // will get.
            const int index = c.at < 0 ? f.list->GetCount() : c.at;
            ASSERT_TRUE(c.at < 0 ? f.list->Add(row) : f.list->AddAt(row, index));
            // When inserting at the top, the selected row is always the skin's last one: it starts
            // at 4, is at 5 after the first insertion and at 16 after the twelfth.
            ASSERT_TRUE(f.list->SelectItem(c.at < 0 ? index : f.list->GetCount() - 1));
        }
        // The positions read below are only meaningful once this paint has laid the list out.
        f.window.Paint();
        const RECT body = f.list->GetBody()->GetPos();
        const RECT row = f.list->GetItemAt(f.list->GetCurSel())->GetPos();
        EXPECT_EQ(f.list->GetCount() - 1, f.list->GetCurSel());
        EXPECT_GE(row.top, body.top);
        EXPECT_LE(row.bottom, body.bottom);
        EXPECT_GT(f.list->GetScrollPos().cy, 0);
    }
}

TEST(ListSelection, ControlClicksAddAndDropRowsOfAMultipleSelection) {
    skinuitest::Watchdog dog(30000, "list control clicks");
    TListFixture f(ListSkin(L"multiselect=\"true\"", {L"", L"", L"", L""}));
    ASSERT_NE(nullptr, f.list) << f.window.BuildError();
    // A plain click starts the selection with r0 alone; the Ctrl clicks then extend it.
    f.window.Click(L"r0");
    f.window.ClickWith(f.window.CenterOf(L"r2"), MK_CONTROL);
    f.window.ClickWith(f.window.CenterOf(L"r3"), MK_CONTROL);
    EXPECT_EQ((std::vector<int>{0, 2, 3}), ListedSelection(f.list));
    // Ctrl on a selected row lets it go, and the list forgets it.
    f.window.ClickWith(f.window.CenterOf(L"r2"), MK_CONTROL);
    EXPECT_EQ((std::vector<int>{0, 3}), ListedSelection(f.list));
    EXPECT_EQ((std::vector<int>{0, 3}), SelectedRows(f.list));

    // Ctrl+A selects every selectable row.
    f.list->SetFocus();
    // Ctrl has to be down when the A arrives, and up again before the plain click further on.
    f.window.HoldKey(VK_CONTROL, true);
    f.window.PressKey('A');
    f.window.HoldKey(VK_CONTROL, false);
    // The entries come in row order, not as {0, 3} with the missing rows appended.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), ListedSelection(f.list));

    // A plain click keeps only the clicked row.
    f.window.Click(L"r1");
    EXPECT_EQ(std::vector<int>{1}, ListedSelection(f.list));
    EXPECT_EQ(std::vector<int>{1}, SelectedRows(f.list));
}

TEST(ListSelection, TheWheelSelectsWithScrollSelectAndScrollsOtherwise) {
    skinuitest::Watchdog dog(30000, "list wheel");
    std::vector<std::wstring> rows(12, L"");
    rows[3] = L"enabled=\"false\"";
    // 100 pixels show five of the twelve rows.
    const std::wstring listSize = L"height=\"100\" vscrollbar=\"true\" ";
    {
        TListFixture f(ListSkin(listSize + L"scrollselect=\"true\"", rows));
        ASSERT_NE(nullptr, f.list) << f.window.BuildError();
        ASSERT_TRUE(f.list->SelectItem(2));
        f.window.Notes().Clear();
        // From row 2 one notch passes the disabled row 3 and selects 4; the notch back passes it
        // again and returns to 2.
        f.window.Wheel(f.window.CenterOf(L"list"), -1);
        EXPECT_EQ(4, f.list->GetCurSel()) << "towards the user: down, over the disabled row";
        f.window.Wheel(f.window.CenterOf(L"list"), 1);
        EXPECT_EQ(2, f.list->GetCurSel());
        // ItemSelect returns a list of one record, so the two are unpacked to form the expected
        // sequence.
        EXPECT_RECORDS(f.window.Notes(), std::vector<TRecord>{ItemSelect(4)[0], ItemSelect(2)[0]});
        // The selection far down is scrolled into view.
        ASSERT_TRUE(f.list->SelectItem(11));
        f.window.Paint();
        const RECT& body = f.list->GetBody()->GetPos();
        const RECT& last = f.list->GetItemAt(11)->GetPos();
        EXPECT_LE(last.bottom, body.bottom);
        EXPECT_GE(last.top, body.top);
    }
    // Scrollselect has no effect together with multiselect: in both modes the wheel moves the view
    // and leaves row 2 selected.
    for (const wchar_t* mode : {L"", L"scrollselect=\"true\" multiselect=\"true\""}) {
        TListFixture f(ListSkin(listSize + mode, rows));
        ASSERT_NE(nullptr, f.list) << f.window.BuildError();
        ASSERT_TRUE(f.list->SelectItem(2));
        f.window.Wheel(f.window.CenterOf(L"list"), -1);
        EXPECT_EQ(2, f.list->GetCurSel());
        EXPECT_GT(f.list->GetScrollPos().cy, 0) << "the rows scrolled";
    }
}

}  // namespace
