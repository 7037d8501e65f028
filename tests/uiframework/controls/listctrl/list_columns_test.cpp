// The list's header and columns: what reaches the rows' TListInfo, dragging
// a column's separator, and the row and column lines under the columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/controls/listctrl/list_skins.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/controls/list_header.h"
#include "uiframework/controls/list_header_item.h"
#include "uiframework/controls/list_text_element.h"

using namespace SkinUI;
using listctrltest::ListSkin;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// Builds the header markup that the tests place in a list. The attributes go into the ListHeader
// tag as they are, quotes included, and each width makes one item: {100, 80} gives "h0" with text
// "C0" and width 100, then "h1" with "C1" and 80.
std::wstring Header(const std::wstring& attributes, const std::vector<int>& widths) {
    std::wstring header = L"<ListHeader name=\"head\" height=\"24\" " + attributes + L">";
    for (size_t i = 0; i < widths.size(); ++i)
        header += L"<ListHeaderItem name=\"h" + std::to_wstring(i) + L"\" text=\"C" + std::to_wstring(i) +
                  L"\" width=\"" + std::to_wstring(widths[i]) + L"\"/>";
    return header + L"</ListHeader>";
}

TEST(ListColumns, TheFactoryBuildsAListWithItsHeaderAndRows) {
    skinuitest::Watchdog dog(20000, "list from a skin");
    ControlWindow window(ListSkin(L"", {L"", L""}, Header(L"", {100, 80})).c_str(), 320, 200);
    CListUI* list = window.Find<CListUI>(L"list");
    ASSERT_NE(nullptr, list) << window.BuildError();
    EXPECT_EQ(window.Find(L"head"), list->GetHeader());
    EXPECT_NE(nullptr, dynamic_cast<CListHeaderUI*>(list->GetHeader()));
    EXPECT_NE(nullptr, window.Find<CListHeaderItemUI>(L"h1"));
    EXPECT_EQ(2, list->GetCount()) << "the rows are the body's, the header is not among them";
    EXPECT_EQ(2, list->GetHeader()->GetCount());
    EXPECT_EQ(window.Find(L"r1"), list->GetItemAt(1));
    // Given a header item, the index is that of its column, although GetCount and GetItemAt deal
    // with the rows only.
    EXPECT_EQ(1, list->GetItemIndex(window.Find(L"h1")));
    const TListInfo* info = list->GetListInfo();
    // The rows see the columns as running edges, not as widths: 100 and 80 become 0 to 100 and 100
    // to 180.
    ASSERT_EQ(2, info->columnCount);
    EXPECT_EQ(0, info->columns[0].left);
    EXPECT_EQ(100, info->columns[0].right);
    EXPECT_EQ(100, info->columns[1].left);
    EXPECT_EQ(180, info->columns[1].right);
    EXPECT_STREQ(L"ListUI", list->GetClass());
    EXPECT_EQ(list, list->GetInterface(L"List"));
    EXPECT_NE(nullptr, list->GetInterface(L"IList"));
}

TEST(ListColumns, AHeaderOfMoreThan32ItemsGivesTheRows32Columns) {
    skinuitest::Watchdog dog(20000, "list 33 columns");
    // 33 columns of 20 take 660 pixels in a window of 400, which leaves room for the sideways
    // scroll further down. 33 is also the smallest count above the limit.
    std::vector<int> widths(33, 20);
    ControlWindow window(ListSkin(L"hscrollbar=\"true\"", {L""}, Header(L"", widths)).c_str(), 400, 120);
    CListUI* list = window.Find<CListUI>(L"list");
    ASSERT_NE(nullptr, list) << window.BuildError();
    // The header keeps all its items; only the rows' column information is cut to 32.
    EXPECT_EQ(33, list->GetHeader()->GetCount());
    const TListInfo* info = list->GetListInfo();
    EXPECT_EQ(TListInfo::kMaxColumns, info->columnCount);
    for (int i = 0; i < TListInfo::kMaxColumns; ++i) EXPECT_EQ(i * 20, info->columns[i].left) << i;
    // What lies behind the 32 rectangles is still intact.
    EXPECT_EQ(-1, info->font);
    // Font and text style must still hold these values. A 33rd rectangle written past the array
    // would spoil what follows it.
    EXPECT_EQ(static_cast<UINT>(DT_VCENTER | DT_SINGLELINE), info->textStyle);
    // Scrolling sideways moves 32 columns, never a 33rd.
    list->SetScrollPos({40, 0});
    EXPECT_EQ(40, list->GetScrollPos().cx);
    EXPECT_EQ(TListInfo::kMaxColumns, info->columnCount);
    // The pointer was fetched before the scroll and shows the moved columns, so the list updates
    // the same structure in place. Column 31 goes from 620 to 580.
    EXPECT_EQ(-40, info->columns[0].left);
    EXPECT_EQ(31 * 20 - 40, info->columns[31].left);
    // The 33rd header item still scrolls with the others, from 640 to 600, though the rows have no
    // column for it.
    EXPECT_EQ(32 * 20 - 40, window.Find(L"h32")->GetPos().left);
}

TEST(ListColumns, DraggingASeparatorStopsAtTheMinimumWidth) {
    skinuitest::Watchdog dog(20000, "list column drag");
    ControlWindow window(ListSkin(L"", {L""}, Header(L"", {100, 80})).c_str(), 320, 120);
    CListUI* list = window.Find<CListUI>(L"list");
    CListHeaderItemUI* column = window.Find<CListHeaderItemUI>(L"h0");
    ASSERT_NE(nullptr, column) << window.BuildError();
    window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
    const RECT thumb = column->GetThumbRect();
    const int y = (thumb.top + thumb.bottom) / 2;
    // Two pixels inside the right end of the thumb, so the press takes hold of the separator and
    // not of the column's face.
    const POINT grip = {thumb.right - 2, y};
    window.Notes().Clear();
    window.MouseMove(grip);
    window.MouseDown(grip);
    window.MouseMove({grip.x + 30, y});
    window.Paint();
    // 100 at the press plus the 30 moved. The second column's left edge must move by the same
    // amount, or the rows' cells would part from the header.
    EXPECT_EQ(130, column->GetWidth());
    EXPECT_EQ(130, list->GetListInfo()->columns[1].left) << "the next column follows";
    window.MouseMove({grip.x - 200, y});
    window.Paint();
    // The mouse asks for 100 - 200 = -100, and the width stops at 16.
    EXPECT_EQ(16, column->GetWidth()) << "never below the minimum";
    window.MouseMove({grip.x - 60, y});
    window.Paint();
    // The width is reckoned from where the drag began: 100 - 60 = 40. Adding each move to the
    // current width would give 16 + 140 = 156 instead, and the separator would no longer be under
    // the mouse.
    EXPECT_EQ(40, column->GetWidth()) << "the mouse takes the column along again";
    window.MouseUp({grip.x - 60, y});
    window.Paint();
    EXPECT_EQ(40, column->GetWidth());
    // Only the dragging bit is tested, as the other state bits may depend on where the mouse
    // rests.
    EXPECT_EQ(0u, column->GetButtonState() & kColumnDragging);
    EXPECT_RECORDS(window.Notes(), {});  // a drag is no click

    // A press beside the separator is a click on the column.
    window.Click(L"h1");
    // This also shows that the release ended the drag: the click reaches the second column instead
    // of the first one.
    EXPECT_RECORDS(window.Notes(), std::vector<skinuitest::TRecord>{{L"notify headerclick", L"h1", 0}});
}

TEST(ListColumns, RowAndColumnLinesAreDrawnUnderTheColumns) {
    skinuitest::Watchdog dog(20000, "list lines");
    const uint32_t line = 0xFF0000FF, back = 0xFF00FF00;
    // A hidden header takes no room, so the rows start at 0 instead of 24, but it must still
    // supply the column edges: the same pixels are expected to hold lines in both rounds.
    for (bool hiddenHeader : {false, true}) {
        SCOPED_TRACE(hiddenHeader ? "hidden header" : "header shown");
        const std::wstring attributes = std::wstring(L"bkcolor=\"#FF00FF00\" itemlinecolor=\"#FF0000FF\" "
                                                     L"itemshowrowline=\"true\" itemshowcolumnline=\"true\" ") +
                                        (hiddenHeader ? L"header=\"hidden\"" : L"");
        // The rows get empty texts so that no glyph can colour a pixel that is checked below.
        ControlWindow window(ListSkin(attributes, {L"text=\"\"", L"text=\"\""}, Header(L"", {100, 80})).c_str(),
                             320, 120);
        CListUI* list = window.Find<CListUI>(L"list");
        ASSERT_NE(nullptr, list) << window.BuildError();
        const RECT row = window.Find(L"r0")->GetPos();
        EXPECT_EQ(hiddenHeader ? 0 : 24, row.top);
        PixelCanvas canvas(320, 120);
        window.PrintTo(canvas);
        // Half the row's height keeps the column checks away from the row line at the bottom.
        const int mid = (row.top + row.bottom) / 2;
        // Right edges are exclusive: the column from 0 to 100 has its line at 99 and the one from
        // 100 to 180 at 179. The background at 98 and 100 shows that the line is one pixel wide.
        EXPECT_EQ(line & 0xFFFFFF, canvas.At(99, mid) & 0xFFFFFF) << "the first column's right edge";
        EXPECT_EQ(line & 0xFFFFFF, canvas.At(179, mid) & 0xFFFFFF) << "the second column's";
        EXPECT_EQ(back & 0xFFFFFF, canvas.At(98, mid) & 0xFFFFFF);
        EXPECT_EQ(back & 0xFFFFFF, canvas.At(100, mid) & 0xFFFFFF);
        // x = 50 is well inside the first column, clear of both column lines. The pixel above must
        // be background, so the row line is one pixel thick.
        EXPECT_EQ(line & 0xFFFFFF, canvas.At(50, row.bottom - 1) & 0xFFFFFF) << "the row line";
        EXPECT_EQ(back & 0xFFFFFF, canvas.At(50, row.bottom - 2) & 0xFFFFFF);
        // The columns end at 180, so 240 lies in the empty part of the row.
        EXPECT_EQ(back & 0xFFFFFF, canvas.At(240, mid) & 0xFFFFFF) << "no line past the columns";
    }
}

TEST(ListColumns, TextRowsDrawTheirCellsInTheColumns) {
    skinuitest::Watchdog dog(20000, "list text cells");
    ControlWindow window((L"<Window><VerticalLayout><List name=\"list\" bkcolor=\"#FFFFFFFF\">" +
                          Header(L"", {100, 100}) +
                          L"<ListTextElement name=\"t0\" height=\"24\"/></List></VerticalLayout></Window>")
                             .c_str(),
                         320, 120);
    CListUI* list = window.Find<CListUI>(L"list");
    CListTextElementUI* row = window.Find<CListTextElementUI>(L"t0");
    ASSERT_NE(nullptr, row) << window.BuildError();
    // Only the second cell gets a text, so anything drawn in the first would have strayed out of
    // its column.
    row->SetColumnText(1, L"WWWW");
    window.Paint();
    PixelCanvas canvas(320, 120);
    window.PrintTo(canvas);
    const RECT& rc = row->GetPos();
    // Anything but pure white counts, so the pale pixels of smoothed glyph edges are included.
    auto ink = [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; };
    EXPECT_EQ(0, canvas.CountInside({0, rc.top, 100, rc.bottom}, ink)) << "the first cell is empty";
    EXPECT_GT(canvas.CountInside({100, rc.top, 200, rc.bottom}, ink), 0) << "the second cell holds the text";
    EXPECT_EQ(2, list->GetListInfo()->columnCount);
}

// A row keeps texts and colours only for the columns its list has (at most
// 32 when it has no list yet): a huge column index is refused at once
// instead of growing the row's arrays towards it.
TEST(ListColumns, TextRowsRefuseColumnsTheListDoesNotHave) {
    skinuitest::Watchdog dog(20000, "list text row columns");
    ControlWindow window((L"<Window><VerticalLayout><List name=\"list\">" + Header(L"", {100, 100}) +
                          L"<ListTextElement name=\"t0\" height=\"24\"/></List></VerticalLayout></Window>")
                             .c_str(),
                         320, 120);
    CListTextElementUI* inList = window.Find<CListTextElementUI>(L"t0");
    ASSERT_NE(nullptr, inList) << window.BuildError();
    // This row has no owner, so only the general limit of 32 columns applies to it.
    CListTextElementUI alone;
    // Each limit is tested on both sides: 1 and 2 for the list with two columns, 31 and 32 for the
    // row without a list. Column 31 is refused in the list, so the list's own count decides there
    // and not the maximum.
    const struct {
        CListTextElementUI* row;
        int column;
        bool kept;
    } cases[] = {
        {inList, 1, true},         {inList, 2, false},        {inList, 31, false},
        {inList, -1, false},       {inList, 0x7FFFFFFF, false}, {&alone, 31, true},
        {&alone, 32, false},       {&alone, 0x7FFFFFFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        c.row->SetColumnText(c.column, L"kept");
        c.row->SetColumnTextColor(c.column, 0xFF102030);
        // Reading a refused column must be harmless too: it gives an empty text and the colour 0
        // instead of reaching into the arrays.
        EXPECT_EQ(c.kept ? std::wstring(L"kept") : std::wstring(), c.row->GetColumnText(c.column).GetData());
        EXPECT_EQ(c.kept ? 0xFF102030u : 0u, c.row->GetColumnTextColor(c.column));
    }
}

}  // namespace
