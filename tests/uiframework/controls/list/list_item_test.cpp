// The list rows: their background from the owner's list information, and the
// links of a text row, of which only the first eight are kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/controls/list/list_controls.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/controls/vertical_layout.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;
using skinuitest::TRecord;

namespace {

// A plain list owner: it numbers the rows added to it, lends them its list
// information, and accepts every selection.
class StubList : public CVerticalLayoutUI, public IListUI {
public:
    // Each name is cast to its own base before it becomes a void*. StubList has several bases,
    // whose parts lie at different addresses, so a caller casting the void* back needs exactly the
    // pointer of the interface it asked for.
    void* GetInterface(const wchar_t* name) override {
        if (::_wcsicmp(name, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
        if (::_wcsicmp(name, L"IList") == 0) return static_cast<IListUI*>(this);
        return CVerticalLayoutUI::GetInterface(name);
    }
    bool Add(CControlUI* control) override {
        // The index is read before the base class adds the control, so a row gets the position it
        // is about to take: 0 for the first. A control without the ListItem interface, such as the
        // plain Control in the skins, is added without owner or index, yet it counts for the rows
        // after it.
        if (IListItemUI* item = static_cast<IListItemUI*>(control->GetInterface(L"ListItem"))) {
            item->SetOwner(this);
            item->SetIndex(GetCount());
        }
        return CVerticalLayoutUI::Add(control);
    }
    void HandleEvent(TControlEvent& event) override { CVerticalLayoutUI::HandleEvent(event); }

    int GetListType() override { return ListTypeList; }
    // Hands out the member itself, not a copy, so what a test writes into info is what the rows
    // read through their owner.
    TListInfo* GetListInfo() override { return &info; }
    int GetCurSel() const override { return -1; }
    // Says yes without recording anything: GetCurSel stays at -1 and GetSelectItemCount at 0, so a
    // selected state can only show in the row itself.
    bool SelectItem(int, bool) override { return true; }
    bool SelectMultiItem(int, bool) override { return true; }
    bool UnSelectItem(int, bool) override { return false; }
    CContainerUI* GetHeader() const override { return nullptr; }
    CContainerUI* GetBody() const override { return nullptr; }
    IListTextCallback* GetTextCallback() const override { return nullptr; }
    void SetTextCallback(IListTextCallback*) override {}
    bool ExpandItem(int, bool) override { return false; }
    int GetExpandedItem() const override { return -1; }
    void SetMultiSelect(bool) override {}
    bool IsMultiSelect() const override { return false; }
    void SelectAllItems() override {}
    void UnSelectAllItems() override {}
    int GetSelectItemCount() const override { return 0; }
    int GetNextSelItem(int) const override { return -1; }

    TListInfo info;
};

class StubListCreator : public IDialogBuilderCallback {
public:
    // Makes a new StubList for that one tag and does not keep the pointer. Every other class name
    // gets nullptr, so the ListTextElement and the Control of the skins do not come from here.
    CControlUI* CreateControl(const wchar_t* className) override {
        if (::_wcsicmp(className, L"StubList") == 0) return new StubList;
        return nullptr;
    }
};

// Drops the alpha byte, 0xFF102030 becoming 0x102030, because drawing through a DC does not keep
// alpha dependably.
uint32_t RgbOf(uint32_t argb) { return argb & 0x00FFFFFFu; }

TEST(ListItem, RowBackgroundFollowsStateAndAlternation) {
    // All the colours differ, so the colour of a single pixel tells which of them was used.
    const DWORD bk = 0xFF102030, hot = 0xFF405060, selected = 0xFF708090, disabled = 0xFFA0B0C0, line = 0xFF0000FF;
    struct Case {
        const char* what;
        int index;
        bool alternate;
        bool hot;
        bool selected;
        bool enabled;
        DWORD hotBk;   // the list's hot background colour
        uint32_t fill; // expected inside the row; the sentinel for none
    };
    // Together the cases fix the precedence: disabled wins over selected, selected over hot, and
    // hot over the plain background. With alternation an odd row is left unfilled, so the sentinel
    // must still be there, and a hot colour of 0 counts as none.
    const Case cases[] = {
        {"an even row", 0, true, false, false, true, hot, bk},
        {"an odd row without alternation", 1, false, false, false, true, hot, bk},
        {"an odd row with alternation", 1, true, false, false, true, hot, PixelCanvas::kSentinel},
        {"hot on an odd row", 1, true, true, false, true, hot, hot},
        {"hot without a hot colour", 0, false, true, false, true, 0, bk},
        {"selected and hot", 0, false, true, true, true, hot, selected},
        {"disabled and selected", 0, false, false, true, false, hot, disabled},
    };
    for (const Case& c : cases) {
        StubList owner;
        owner.info.bkColor = bk;
        owner.info.alternateBk = c.alternate;
        owner.info.hotBkColor = c.hotBk;
        owner.info.selectedBkColor = selected;
        owner.info.disabledBkColor = disabled;
        owner.info.lineColor = line;
        owner.info.showRowLine = true;
        // Declared after the owner and so destroyed before it: the row holds a bare pointer to the
        // owner.
        CListLabelElementUI row;
        row.SetOwner(&owner);
        row.SetIndex(c.index);
        if (c.selected) ASSERT_TRUE(row.Select(true)) << c.what;
        if (c.hot) {
            // The row belongs to no window that could send it mouse messages, so the hover is
            // delivered by hand.
            TControlEvent enter;
            enter.type = EventMouseEnter;
            enter.sender = &row;
            row.HandleEvent(enter);
        }
        // Disabling comes last, so that no case depends on whether a disabled row would still
        // accept a selection or a hover.
        row.SetEnabled(c.enabled);
        // The row covers 40 by 10 pixels of the 50 by 16 canvas. The margin left on every side is
        // where painting beyond the row would show.
        row.SetPos({2, 2, 42, 12}, false);

        PixelCanvas canvas(50, 16);
        ASSERT_TRUE(canvas.IsValid());
        const RECT all = {0, 0, 50, 16};
        row.Paint(canvas.GetDC(), all, nullptr);
        EXPECT_EQ(RgbOf(c.fill), RgbOf(canvas.At(20, 6))) << c.what;
        // The bottom edge of 12 is exclusive, so the last pixel row is 11. The line is expected in
        // every state, even where the row has no fill.
        EXPECT_EQ(RgbOf(line), RgbOf(canvas.At(20, 11))) << c.what << ": the row line on the bottom pixel row";
        EXPECT_EQ(0, canvas.CountDifferentOutside({2, 2, 42, 12}, PixelCanvas::kSentinel)) << c.what;
    }
}

TEST(ListItem, ATextRowKeepsItsFirstEightLinks) {
    skinuitest::Watchdog dog(20000, "list text row links");
    StubListCreator creator;
    ControlWindow window(L"<Window><StubList name=\"list\"><ListTextElement name=\"row\" height=\"24\"/>"
                         L"<Control/></StubList></Window>",
                         320, 100, &creator);
    // These come from focus changes and window setup and would disturb the exact comparison of the
    // notes at the end.
    window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
    StubList* list = window.Find<StubList>(L"list");
    CListTextElementUI* row = window.Find<CListTextElementUI>(L"row");
    ASSERT_NE(nullptr, list) << window.BuildError();
    ASSERT_NE(nullptr, row);
    list->info.showHtml = true;
    // The columns are written by hand, as this owner has no header to derive them from. Three
    // cells of four links make twelve, so the limit of eight falls exactly between the second and
    // the third column.
    list->info.columnCount = 3;
    for (int i = 0; i < 3; ++i) {
        list->info.columns[i] = {i * 100, 0, i * 100 + 100, 0};
        std::wstring text;
        // Numbers the links through all the cells: L0 to L3, L4 to L7, then L8 to L11.
        for (int k = 0; k < 4; ++k) text += L"<a>L" + std::to_wstring(i * 4 + k) + L"</a> ";
        row->SetColumnText(i, text.c_str());
    }
    window.Paint();

    ASSERT_EQ(8, row->GetLinkCount());
    for (int i = 0; i < 8; ++i) {
        const RECT rc = row->GetLinkRect(i);
        EXPECT_FALSE(::IsRectEmpty(&rc)) << "link " << i;
        // Links 0 to 7 fill columns 0 and 1, which end at 200. A larger right edge would mean that
        // a link of the third column took a place.
        EXPECT_LE(rc.right, 200) << "link " << i << " lies in the first two columns";
    }
    // A link of the third column was not kept: a click there is a plain click.
    const RECT kept = row->GetLinkRect(5);
    const RECT& pos = row->GetPos();
    const int y = (pos.top + pos.bottom) / 2;
    window.Notes().Clear();
    // Link 5 is the second one of the second column, since 1 * 4 + 1 = 5. Its index is expected
    // back in the link notification.
    window.MouseMove({(kept.left + kept.right) / 2, y});
    window.MouseDown({(kept.left + kept.right) / 2, y});
    window.MouseUp({(kept.left + kept.right) / 2, y});
    // The third column starts at 200, so 203 lies at the start of its text, where L8 is drawn.
    window.MouseMove({203, y});
    window.MouseDown({203, y});
    window.MouseUp({203, y});
    // The records are compared as a whole: the click on the link must not report an item click as
    // well, nor the second click a link.
    EXPECT_RECORDS(window.Notes(), std::vector<TRecord>{{L"notify link", L"row", 5}, {L"notify itemclick", L"row", 0}});
}

TEST(ListItem, ATextRowScalesTheListsTextPadding) {
    skinuitest::Watchdog dog(20000, "list text row padding");
    StubListCreator creator;
    ControlWindow window(L"<Window><StubList name=\"list\"><ListTextElement name=\"row\" height=\"24\"/>"
                         L"<Control/></StubList></Window>",
                         320, 100, &creator);
    StubList* list = window.Find<StubList>(L"list");
    CListTextElementUI* row = window.Find<CListTextElementUI>(L"row");
    ASSERT_NE(nullptr, list) << window.BuildError();
    ASSERT_NE(nullptr, row);
    list->info.showHtml = true;
    list->info.columnCount = 1;
    list->info.columns[0] = {0, 0, 300, 0};
    list->info.textPadding = {10, 0, 0, 0};
    row->SetColumnText(0, L"<a>link</a>");
    // At 200% the padding of 10 takes 20 pixels, as in every other row.
    window.Manager().GetDpiScaler()->SetDPI(192);
    // 192 DPI is twice the standard 96, hence a scale of 200.
    ASSERT_EQ(200, window.Manager().GetDpiScaler()->GetScale());
    window.Paint();

    ASSERT_EQ(1, row->GetLinkCount());
    // The column starts at 0 and the link is the first thing in its text, so its left edge is the
    // padding alone: 10 * 2 = 20. Unscaled padding would give 10.
    EXPECT_EQ(20, row->GetLinkRect(0).left);
}

}  // namespace
