// The extended list: the check boxes of the header and the rows, and the
// cell editors that open on a click and write the cell back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/combo_box.h"
#include "uiframework/controls/list_container_header_item.h"
#include "uiframework/controls/list_ex.h"
#include "uiframework/controls/list_label_element.h"
#include "uiframework/controls/list_text_ext_element.h"
#include "uiframework/controls/rich_edit.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::TRecord;

namespace {

// Columns: "h0" checkable, "h1" editable, "h2" comboable; rows "r0" to "r2",
// "r2" hidden; a label "away" below the list to take the focus.
const wchar_t kListExSkin[] =
    L"<Window><VerticalLayout><ListEx name=\"list\" height=\"150\">"
    L"<ListHeader height=\"24\">"
    L"<ListContainerHeaderItem name=\"h0\" text=\"Pick\" width=\"60\" checkable=\"true\" checkboxwidth=\"14\" "
    L"checkboxheight=\"14\"/>"
    L"<ListContainerHeaderItem name=\"h1\" text=\"Name\" width=\"120\" editable=\"true\"/>"
    L"<ListContainerHeaderItem name=\"h2\" text=\"Kind\" width=\"100\" comboable=\"true\"/>"
    L"</ListHeader>"
    L"<ListTextExtElement name=\"r0\" height=\"24\" checkboxwidth=\"14\" checkboxheight=\"14\"/>"
    L"<ListTextExtElement name=\"r1\" height=\"24\" checkboxwidth=\"14\" checkboxheight=\"14\"/>"
    L"<ListTextExtElement name=\"r2\" height=\"24\" checkboxwidth=\"14\" checkboxheight=\"14\" visible=\"false\"/>"
    L"</ListEx><Label name=\"away\" text=\"elsewhere\" height=\"30\"/><Control/></VerticalLayout></Window>";

class TFiller : public IListComboFiller {
public:
    // Notes the cell it was asked for, then adds the two choices. The combo is handed the new
    // items; nothing here deletes them.
    void FillCombo(CComboBoxUI* combo, int row, int column) override {
        calls.push_back({row, column});
        for (const wchar_t* text : {L"alpha", L"beta"}) {
            CListLabelElementUI* item = new CListLabelElementUI;
            item->SetText(text);
            combo->Add(item);
        }
    }
    // One entry per fill, as row and column, so a test can tell both which cell was asked for and
    // how often.
    std::vector<std::pair<int, int>> calls;
};

struct TListExFixture {
    // A constructor cannot use the ASSERT macros, which return from the function. It stops early
    // instead when the skin gave no list, leaving the list and header null and the rows empty, so
    // a test must check f.list before anything else.
    TListExFixture() : window(kListExSkin, 360, 260) {
        // What remains are the check and header notifications, which the tests compare exactly.
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize", L"itemclick", L"itemselect",
                       L"click", L"scroll", L"textchanged"});
        list = window.Find<CListExUI>(L"list");
        if (list == nullptr) return;
        for (const wchar_t* name : {L"r0", L"r1", L"r2"}) rows.push_back(window.Find<CListTextExtElementUI>(name));
        // Each row gets a text of its own in the editable column, the hidden one included, so a
        // text written to the wrong row is noticed.
        for (int i = 0; i < 3; ++i) rows[static_cast<size_t>(i)]->SetColumnText(1, (L"name" + std::to_wstring(i)).c_str());
        header = window.Find<CListContainerHeaderItemUI>(L"h0");
    }
    // The states in row order, with the hidden "r2" as the last one.
    std::vector<bool> Checks() const {
        std::vector<bool> checks;
        for (CListTextExtElementUI* row : rows) checks.push_back(row->GetCheck());
        return checks;
    }
    // Takes a rectangle in window coordinates and clicks its centre. The paint at the end brings
    // the window up to date before a test reads positions or states.
    void ClickAt(const RECT& rc) {
        const POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        window.MouseMove(pt);
        window.MouseDown(pt);
        window.MouseUp(pt);
        window.Paint();
    }
    // A click in the middle of a cell of the row.
    void ClickCell(int row, int column) {
        // Cell rectangles are relative to the list, so its position is added before the click. The
        // check box rectangles need no such step and go to ClickAt as they are.
        RECT cell = rows[static_cast<size_t>(row)]->GetCellRect(column);
        const RECT& pos = list->GetPos();
        ::OffsetRect(&cell, pos.left, pos.top);
        ClickAt(cell);
    }
    // Looked up by name on each call, because the list may not have made its editor yet; the
    // result is null until then.
    CRichEditUI* Edit() const { return window.Find<CRichEditUI>(L"ListEx_Edit"); }
    // The pointers below lead into this window's controls and own nothing, so they are of use only
    // while it lives.
    ControlWindow window;
    CListExUI* list = nullptr;
    CListContainerHeaderItemUI* header = nullptr;
    std::vector<CListTextExtElementUI*> rows;
};

TEST(ListEx, HeaderAndRowChecksFollowEachOther) {
    skinuitest::Watchdog dog(30000, "list ex checks");
    TListExFixture f;
    ASSERT_NE(nullptr, f.list) << f.window.BuildError();
    ASSERT_NE(nullptr, f.header);
    EXPECT_STREQ(L"XListUI", f.list->GetClass());
    EXPECT_TRUE(f.list->IsColumnCheckable(0));
    EXPECT_TRUE(f.list->IsColumnEditable(1));
    EXPECT_TRUE(f.list->IsColumnComboable(2));
    EXPECT_FALSE(f.list->IsColumnEditable(0));
    struct Step {
        const char* what;
        int click;  // -1: the header's box, else the row's
        std::vector<bool> rows;
        bool header;
        std::vector<TRecord> notes;
    };
    // Each step starts from the state the one before it left, so their order matters. The hidden
    // row counts throughout: in the third step the header becomes checked only because "r2" still
    // is from the first. Each step expects a single note, so a change that merely follows another
    // is not reported. The last number is the new state.
    const Step steps[] = {
        {"the header box checks every row, the hidden one too", -1, {true, true, true}, true,
         {TRecord::WithLParam(L"notify listheaditemchecked", L"h0", 0, 1)}},
        {"unchecking one row unchecks the header", 0, {false, true, true}, false,
         {TRecord::WithLParam(L"notify listitemchecked", L"r0", 0, 0)}},
        {"checking the last unchecked row checks it", 0, {true, true, true}, true,
         {TRecord::WithLParam(L"notify listitemchecked", L"r0", 0, 1)}},
        {"the header box unchecks every row", -1, {false, false, false}, false,
         {TRecord::WithLParam(L"notify listheaditemchecked", L"h0", 0, 0)}},
        {"one row of several", 1, {false, true, false}, false,
         {TRecord::WithLParam(L"notify listitemchecked", L"r1", 1, 1)}},
    };
    for (const Step& s : steps) {
        f.window.Notes().Clear();
        // Every row of the skin has its own box, so a step needs only the row's index, or -1 for
        // the header.
        f.ClickAt(s.click < 0 ? f.header->GetCheckBoxRect() : f.rows[static_cast<size_t>(s.click)]->GetCheckBoxRect());
        EXPECT_EQ(s.rows, f.Checks()) << s.what;
        EXPECT_EQ(s.header, f.header->GetCheck()) << s.what;
        EXPECT_RECORDS(f.window.Notes(), s.notes);
    }
    // Negative sizes are refused: the box keeps its size.
    f.header->SetAttribute(L"checkboxwidth", L"-5");
    f.header->SetAttribute(L"checkboxheight", L"-1");
    // The 14 given in the skin is still in force.
    EXPECT_EQ(14, f.header->GetCheckBoxWidth());
    EXPECT_EQ(14, f.header->GetCheckBoxHeight());

    // A press beside the header's box is a click on the column.
    f.window.Notes().Clear();
    f.window.Click(L"h1");
    // These header items report listheaderclick, where the plain ListHeaderItem of the column
    // tests reports headerclick.
    EXPECT_RECORDS(f.window.Notes(), std::vector<TRecord>{{L"notify listheaderclick", L"h1", 0}});
}

// A row's box belongs to the first checkable column, whichever that is: the
// row names it with its toggle, and that column's header box follows it.
TEST(ListEx, ACheckableColumnOtherThanTheFirstFollowsItsRows) {
    skinuitest::Watchdog dog(30000, "list ex second column checks");
    ControlWindow window(
        L"<Window><VerticalLayout><ListEx name=\"list\" height=\"150\"><ListHeader height=\"24\">"
        L"<ListContainerHeaderItem name=\"h0\" text=\"Name\" width=\"100\"/>"
        L"<ListContainerHeaderItem name=\"h1\" text=\"Pick\" width=\"60\" checkable=\"true\" "
        L"checkboxwidth=\"14\" checkboxheight=\"14\"/></ListHeader>"
        L"<ListTextExtElement name=\"r0\" height=\"24\" checkboxwidth=\"14\" checkboxheight=\"14\"/>"
        L"<ListTextExtElement name=\"r1\" height=\"24\" checkboxwidth=\"14\" checkboxheight=\"14\"/>"
        L"</ListEx><Control/></VerticalLayout></Window>",
        360, 260);
    window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize", L"itemclick", L"itemselect", L"click",
                   L"scroll"});
    // The fixture is not used here, as its skin has the checkable column first. This one has it
    // second.
    CListExUI* list = window.Find<CListExUI>(L"list");
    ASSERT_NE(nullptr, list) << window.BuildError();
    CListContainerHeaderItemUI* h1 = window.Find<CListContainerHeaderItemUI>(L"h1");
    CListTextExtElementUI* rows[2] = {window.Find<CListTextExtElementUI>(L"r0"),
                                      window.Find<CListTextExtElementUI>(L"r1")};
    ASSERT_NE(nullptr, h1);
    ASSERT_NE(nullptr, rows[0]);
    ASSERT_NE(nullptr, rows[1]);
    // Does the same as the fixture's ClickAt for this test's own window.
    auto click = [&window](const RECT& rc) {
        const POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        window.MouseMove(pt);
        window.MouseDown(pt);
        window.MouseUp(pt);
        window.Paint();
    };
    window.Notes().Clear();
    click(rows[0]->GetCheckBoxRect());
    EXPECT_FALSE(h1->GetCheck()) << "one row of two";
    click(rows[1]->GetCheckBoxRect());
    EXPECT_TRUE(h1->GetCheck()) << "every row checked";
    click(rows[0]->GetCheckBoxRect());
    EXPECT_FALSE(h1->GetCheck()) << "one row unchecked again";
    // The first number packs the row into the low word and the column into the high one: row 0 in
    // column 1 is 0x10000, row 1 is 0x10001. With the check in column 0, as in the test above, it
    // is simply the row. The header's own changes leave no note.
    EXPECT_RECORDS(window.Notes(), {TRecord::WithLParam(L"notify listitemchecked", L"r0", MAKEWPARAM(0, 1), 1),
                                    TRecord::WithLParam(L"notify listitemchecked", L"r1", MAKEWPARAM(1, 1), 1),
                                    TRecord::WithLParam(L"notify listitemchecked", L"r0", MAKEWPARAM(0, 1), 0)});
}

TEST(ListEx, TheEditOpensOnTheSecondClickAndWritesTheCellWhenLeft) {
    skinuitest::Watchdog dog(30000, "list ex edit");
    TListExFixture f;
    ASSERT_NE(nullptr, f.list) << f.window.BuildError();
    // The window gave the list, its first tab stop, the focus: take it away.
    f.window.Click(L"away");
    // Without this the next check would mean nothing: the first click must find a list that lacks
    // the focus.
    ASSERT_FALSE(f.list->IsFocused());
    f.ClickCell(0, 1);
    // Either is right at this point: no editor made yet, or one that is still hidden.
    EXPECT_TRUE(f.Edit() == nullptr || !f.Edit()->IsVisible()) << "the first click only brings the focus";
    f.ClickCell(0, 1);
    CRichEditUI* edit = f.Edit();
    ASSERT_NE(nullptr, edit);
    ASSERT_TRUE(edit->IsVisible());
    // The editor must hold the focus, since the typing below goes to it and losing the focus is
    // what ends the edit.
    EXPECT_EQ(edit, f.window.Manager().GetFocus());
    EXPECT_STREQ(L"name0", edit->GetText().GetData());
    RECT cell = f.rows[0]->GetCellRect(1);
    ::OffsetRect(&cell, f.list->GetPos().left, f.list->GetPos().top);
    EXPECT_TRUE(::EqualRect(&cell, &edit->GetPos())) << "over the cell, one pixel inside";
    EXPECT_EQ(0, f.list->GetEditRow());
    EXPECT_EQ(1, f.list->GetEditColumn());

    // With everything selected, the typed text replaces "name0" instead of being added to it.
    edit->SetSelAll();
    f.window.TypeText(L"renamed");
    // No key confirms the edit. Clicking elsewhere takes the focus away, and that alone writes the
    // cell and hides the editor.
    f.window.Click(L"away");
    EXPECT_STREQ(L"renamed", f.rows[0]->GetColumnText(1));
    EXPECT_FALSE(edit->IsVisible());
    EXPECT_STREQ(L"name1", f.rows[1]->GetColumnText(1));
    // Another click on a cell of a column without an editor opens none.
    f.ClickCell(1, 0);
    // Two clicks again, because the list has lost the focus to the label and a single one might
    // only bring it back.
    f.ClickCell(1, 0);
    EXPECT_FALSE(edit->IsVisible());
}

TEST(ListEx, ClosingTheEditByTheWheelOrRemovingItsRowWritesNothing) {
    skinuitest::Watchdog dog(30000, "list ex edit closed");
    // Each round builds a new window, so the removed row or the scrolling of one cannot affect the
    // other.
    for (bool removeRow : {false, true}) {
        SCOPED_TRACE(removeRow ? "row removed" : "wheel");
        TListExFixture f;
        ASSERT_NE(nullptr, f.list) << f.window.BuildError();
        f.ClickCell(1, 1);
        // The second click makes sure that the editor is open even if the first one only brought
        // the focus to the list.
        f.ClickCell(1, 1);
        CRichEditUI* edit = f.Edit();
        ASSERT_NE(nullptr, edit);
        ASSERT_TRUE(edit->IsVisible());
        edit->SetSelAll();
        // This text must not turn up in any cell afterwards.
        f.window.TypeText(L"lost");
        if (removeRow) {
            // Removes the very row being edited. "r2" then moves up to index 1, the row number the
            // editor was opened for, so a late write by number would land in it.
            ASSERT_TRUE(f.list->RemoveAt(1));
        } else {
            f.window.Wheel(f.window.CenterOf(L"list"), -1);
        }
        // In the test before, this click is what writes the cell. Here the edit is already over,
        // so it must change nothing.
        f.window.Click(L"away");
        EXPECT_FALSE(edit->IsVisible());
        // -1 stands for no cell being edited.
        EXPECT_EQ(-1, f.list->GetEditColumn());
        EXPECT_STREQ(L"name0", f.rows[0]->GetColumnText(1));
        EXPECT_STREQ(L"name2", f.rows[2]->GetColumnText(1)) << "the row that moved up keeps its text";
        // Only the wheel round may look at this row, as the other one has removed it from the
        // list.
        if (!removeRow) {
            EXPECT_STREQ(L"name1", f.rows[1]->GetColumnText(1));
        }
    }
}

TEST(ListEx, TheComboIsFilledForItsCellAndWritesTheChoice) {
    skinuitest::Watchdog dog(30000, "list ex combo");
    TListExFixture f;
    ASSERT_NE(nullptr, f.list) << f.window.BuildError();
    TFiller filler;
    // Set before the clicks, because the list asks for the choices when the combo opens.
    f.list->SetComboFiller(&filler);
    // The cell starts with the first choice, so that picking the second one makes a visible
    // difference.
    f.rows[1]->SetColumnText(2, L"alpha");
    f.ClickCell(1, 2);
    f.ClickCell(1, 2);
    CComboBoxUI* combo = f.window.Find<CComboBoxUI>(L"ListEx_Combo");
    ASSERT_NE(nullptr, combo);
    EXPECT_TRUE(combo->IsVisible());
    // One fill for the two clicks. A second would also show in the count of items, giving four
    // instead of two.
    ASSERT_EQ(1u, filler.calls.size());
    EXPECT_EQ(std::make_pair(1, 2), filler.calls[0]);
    EXPECT_EQ(2, combo->GetCount());
    RECT cell = f.rows[1]->GetCellRect(2);
    ::OffsetRect(&cell, f.list->GetPos().left, f.list->GetPos().top);
    EXPECT_TRUE(::EqualRect(&cell, &combo->GetPos()));
    // 150 is the height from the skin.
    EXPECT_EQ(150, f.list->GetHeight()) << "the combo floats over the list, the body keeps its room";

    // Item 1 is "beta", the second one added by the filler. Unlike the edit, the combo does not
    // wait for the focus to leave: the choice itself writes the cell, hides the combo and ends the
    // edit.
    ASSERT_TRUE(combo->SelectItem(1));
    EXPECT_STREQ(L"beta", f.rows[1]->GetColumnText(2));
    EXPECT_FALSE(combo->IsVisible());
    EXPECT_EQ(-1, f.list->GetEditColumn());
}

}  // namespace
