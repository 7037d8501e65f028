/*
 * Checks that a tab layout keeps one page selected and visible while pages come and go, and that
 * it places and announces that page correctly. The first test runs a chain of edits on a single
 * layout and compares the selected page and the visible pages by name after each one. The second
 * looks at the rectangle given to the selected page. The third attaches a window and a recorder,
 * since selection changes are reported through the manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/core/controls/stack_layout_cases.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/notification_recorder.h"
#include "uiframework/core/controls/tab_layout.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;
using stacktest::RectText;

namespace {

// Pages named "a", "b", ... so the selection reads as a name; the visible
// pages as a string.
CControlUI* Page(const wchar_t* name) {
    CControlUI* page = new CControlUI;
    page->SetName(name);
    return page;
}

// Goes from index to page to name, so a selection that kept its index but slid onto another page
// is noticed. With no page at the current index the result is "-".
std::wstring Selected(const CTabLayoutUI& tab) {
    CControlUI* page = tab.GetItemAt(tab.GetCurSel());
    return page != nullptr ? std::wstring(page->GetName().GetData()) : L"-";
}

// Joins the names of the visible pages, so a page that was not hidden when the selection moved
// shows up as an extra letter.
std::wstring VisiblePages(const CTabLayoutUI& tab) {
    std::wstring out;
    for (int i = 0; i < tab.GetCount(); ++i)
        if (tab.GetItemAt(i)->IsVisible()) out += tab.GetItemAt(i)->GetName().GetData();
    return out;
}

TEST(TabLayoutTest, SelectionFollowsItsPageThroughInsertionsRemovalsAndMoves) {
    CTabLayoutUI tab;
    tab.SetDelayedDestroy(false);
    struct Step {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(CTabLayoutUI&);
        const wchar_t* selected;
        const wchar_t* visible;
    };
    // The steps build on one another, so their order matters. After c is selected the pages run:
    // abc, xabc, xabcy, abcy, bcy, then cby once c is moved to the front. Removing c leaves by
    // with b selected, and index 9 changes nothing. Removing index 1 before index 0 then empties
    // the layout.
    const Step steps[] = {
        {"the first visible page becomes the selection",
         [](CTabLayoutUI& t) { t.Add(Page(L"a")); t.Add(Page(L"b")); t.Add(Page(L"c")); }, L"a", L"a"},
        {"select by index", [](CTabLayoutUI& t) { t.SelectItem(2); }, L"c", L"c"},
        {"insert before the selection", [](CTabLayoutUI& t) { t.AddAt(Page(L"x"), 0); }, L"c", L"c"},
        {"insert after it", [](CTabLayoutUI& t) { t.AddAt(Page(L"y"), 4); }, L"c", L"c"},
        {"remove a page before it", [](CTabLayoutUI& t) { t.Remove(t.GetItemAt(0)); }, L"c", L"c"},
        {"remove by index before it", [](CTabLayoutUI& t) { t.RemoveAt(0); }, L"c", L"c"},
        {"move it", [](CTabLayoutUI& t) { t.SetItemIndex(t.GetItemAt(1), 0); }, L"c", L"c"},
        {"remove it by index: the first page shows", [](CTabLayoutUI& t) { t.RemoveAt(0); }, L"b", L"b"},
        {"out of range selects nothing", [](CTabLayoutUI& t) { t.SelectItem(9); }, L"b", L"b"},
        {"remove the last pages by index",
         [](CTabLayoutUI& t) { t.RemoveAt(1); t.RemoveAt(0); }, L"-", L""},
        {"a page added to the empty layout is selected", [](CTabLayoutUI& t) { t.Add(Page(L"z")); }, L"z", L"z"},
        {"remove all", [](CTabLayoutUI& t) { t.RemoveAll(); }, L"-", L""},
    };
    for (const Step& step : steps) {
        step.apply(tab);
        EXPECT_EQ(std::wstring(step.selected), Selected(tab)) << step.what;
        EXPECT_EQ(std::wstring(step.visible), VisiblePages(tab)) << step.what;
        // Every layout pass copes with what is selected, or with nothing.
        tab.SetPos({0, 0, 100, 100});
    }
}

TEST(TabLayoutTest, OnlyTheSelectedPageIsPlacedWithinItsPadding) {
    CTabLayoutUI tab;
    tab.SetInset({5, 5, 5, 5});
    CControlUI* first = Page(L"a");
    CControlUI* second = Page(L"b");
    second->SetPadding({1, 2, 3, 4});
    second->SetFixedWidth(30);
    tab.Add(first);
    tab.Add(second);
    tab.SetPos({0, 0, 100, 100});
    EXPECT_EQ(RectText({5, 5, 95, 95}), RectText(first->GetPos()));
    EXPECT_EQ(RectText({0, 0, 0, 0}), RectText(second->GetPos()));
    tab.SelectItem(second);
    // Inset 5 plus padding 1 and 2 puts the corner at 6, 7. The fixed width of 30 sets the right
    // edge at 36, so the right padding of 3 has no effect, and the bottom is 95 - 4 = 91. No
    // second SetPos is needed: selecting the page places it.
    EXPECT_EQ(RectText({6, 7, 36, 91}), RectText(second->GetPos()));
}

TEST(TabLayoutTest, SelectingTellsTheWindowOnceAndReselectingIsSilent) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm);
    skinuitest::Recorder recorder;
    pm.AddNotifier(&recorder);
    CTabLayoutUI tab;
    tab.SetName(L"tabs");
    tab.Add(Page(L"a"));
    tab.Add(Page(L"b"));
    tab.Add(Page(L"c"));
    // The pages are added before the manager is set, so the automatic selection of page a has no
    // window to reach and is not among the expected records.
    tab.SetManager(&pm, nullptr, false);
    EXPECT_TRUE(tab.SelectItem(2));
    // Selecting the current page again still returns true; it just sends nothing.
    EXPECT_TRUE(tab.SelectItem(2));
    EXPECT_FALSE(tab.SelectItem(-1));
    tab.SetAttribute(L"selectedid", L"1");
    tab.Remove(tab.GetItemAt(1));  // the selected page: index 0 silently
    // Lets queued messages be handled before the records are read, so a late notification would be
    // counted too.
    skinuitest::PumpMessages();
    EXPECT_EQ(0, tab.GetCurSel());
    EXPECT_EQ(L"a", VisiblePages(tab));
    // Other notifications are left out, so the comparison covers just the number, order and index
    // of the selection changes.
    std::vector<skinuitest::TRecord> selections;
    for (const skinuitest::TRecord& record : recorder.Records())
        if (record.what == L"notify tabselect") selections.push_back(record);
    const std::vector<skinuitest::TRecord> expected = {{L"notify tabselect", L"tabs", 2},
                                                       {L"notify tabselect", L"tabs", 1}};
    EXPECT_EQ(expected, selections);
}

}  // namespace
