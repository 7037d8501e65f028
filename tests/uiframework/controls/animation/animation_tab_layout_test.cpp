#include "uiframework/controls/animation_tab_layout.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/held_timers.h"
#include "tests/uiframework/support/message_pump.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::TRecord;

namespace {

// A page whose memory is given back to the system when it is deleted: any
// later touch of it faults at once instead of reading what lies there.
class FreedPage : public CControlUI {
public:
    static void* operator new(size_t size) {
        void* block = ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (block == nullptr) throw std::bad_alloc();
        return block;
    }
    static void operator delete(void* block) { ::VirtualFree(block, 0, MEM_RELEASE); }
};

class FreedPageCreator : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(const wchar_t* className) override {
        return ::wcscmp(className, L"FreedPage") == 0 ? new FreedPage : nullptr;
    }
};

// A 300 x 100 sliding tab layout at the origin with three pages.
std::wstring TabSkin(const std::wstring& attributes) {
    return L"<Window><VerticalLayout><HorizontalLayout height=\"100\"><AnimationTabLayout name=\"tabs\" "
           L"width=\"300\" " +
           attributes +
           L"><Control name=\"p0\" bkcolor=\"#FFFF0000\"/><Control name=\"p1\" bkcolor=\"#FF00FF00\"/>"
           L"<Control name=\"p2\" bkcolor=\"#FF0000FF\"/></AnimationTabLayout><Control/></HorizontalLayout>"
           L"<Control/></VerticalLayout></Window>";
}

TEST(AnimationTabLayoutTest, NamesAndDirection) {
    CAnimationTabLayoutUI tabs;
    EXPECT_STREQ(L"AnimationTabLayoutUI", tabs.GetClass());
    EXPECT_EQ(&tabs, tabs.GetInterface(L"animationtablayout"));
    EXPECT_NE(nullptr, tabs.GetInterface(L"TabLayout"));
    EXPECT_FALSE(tabs.IsVerticalDirection());
    tabs.SetAttribute(L"animation_direction", L"horizontal");
    EXPECT_FALSE(tabs.IsVerticalDirection());
    tabs.SetAttribute(L"Animation_Direction", L"VERTICAL");
    EXPECT_TRUE(tabs.IsVerticalDirection());
    // Nothing leads back.
    tabs.SetAttribute(L"animation_direction", L"horizontal");
    EXPECT_TRUE(tabs.IsVerticalDirection());
}

// Selecting pages 0 -> 2 -> 1 slides one way and then the other, one step a
// tick, and comes to rest on the layout's own place after the last frame.
TEST(AnimationTabLayoutTest, PagesSlideBothWaysAndComeToRest) {
    skinuitest::Watchdog dog(30000, "tab slide");
    struct Case {
        const wchar_t* attributes;
        bool vertical;
        int start;  // the offset the page starts from when moving on to a higher page
        int step;   // its step then
    };
    const Case cases[] = {
        {L"", false, 248, -20},  // (52 - 300), then 300 / 15 a frame
        {L"animation_direction=\"vertical\"", true, 100, -6},  // 100, then 100 / 15 a frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertical ? "vertical" : "horizontal");
        ControlWindow window(TabSkin(c.attributes).c_str(), 360, 160);
        ASSERT_TRUE(window.IsBuilt());
        CAnimationTabLayoutUI* tabs = window.Find<CAnimationTabLayoutUI>(L"tabs");
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize", L"timer"});
        window.Notes().Clear();
        const RECT rest = tabs->GetPos();
        ASSERT_EQ(0, tabs->GetCurSel());
        for (int target : {2, 1}) {
            SCOPED_TRACE(target);
            ASSERT_TRUE(tabs->SelectItem(target));
            // The window paints (and lays out) before the first frame is due.
            window.Paint();
            const int sign = target == 2 ? 1 : -1;
            CControlUI* page = tabs->GetItemAt(target);
            EXPECT_FALSE(page->IsVisible());
            for (int tick = 1; tick <= CAnimationTabLayoutUI::kFrames; ++tick) {
                ASSERT_TRUE(window.FireTimer(tabs, CAnimationTabLayoutUI::kAnimationId)) << tick;
                EXPECT_TRUE(page->IsVisible());
                const int offset = sign * (c.start + c.step * tick);
                const RECT pos = tabs->GetPos();
                EXPECT_EQ(c.vertical ? rest.left : rest.left + offset, pos.left) << tick;
                EXPECT_EQ(c.vertical ? rest.top + offset : rest.top, pos.top) << tick;
                EXPECT_EQ(pos.left, page->GetPos().left) << tick;
            }
            ASSERT_TRUE(window.FireTimer(tabs, CAnimationTabLayoutUI::kAnimationId));
            EXPECT_TRUE(::EqualRect(&rest, &tabs->GetPos()));
            EXPECT_FALSE(tabs->IsAnimationRunning(CAnimationTabLayoutUI::kAnimationId));
            EXPECT_FALSE(window.FireTimer(tabs, CAnimationTabLayoutUI::kAnimationId));
            window.Paint();
            EXPECT_TRUE(::EqualRect(&rest, &tabs->GetPos()));
            EXPECT_TRUE(::EqualRect(&rest, &page->GetPos()));
        }
        EXPECT_EQ(1, tabs->GetDirection());
        EXPECT_RECORDS(window.Notes(), {TRecord::WithLParam(L"notify tabselect", L"tabs", 2, 0),
                                        TRecord::WithLParam(L"notify tabselect", L"tabs", 1, 2)});
        for (int i = 0; i < 3; ++i) EXPECT_EQ(i == 1, tabs->GetItemAt(i)->IsVisible()) << i;
    }
}

TEST(AnimationTabLayoutTest, SelectionRules) {
    skinuitest::Watchdog dog(20000, "tab selection rules");
    ControlWindow window(TabSkin(L"").c_str(), 360, 160);
    CAnimationTabLayoutUI* tabs = window.Find<CAnimationTabLayoutUI>(L"tabs");
    EXPECT_FALSE(tabs->SelectItem(3));
    EXPECT_FALSE(tabs->SelectItem(-1));
    EXPECT_TRUE(tabs->SelectItem(0));
    EXPECT_FALSE(tabs->IsAnimationRunning(CAnimationTabLayoutUI::kAnimationId));
    EXPECT_TRUE(tabs->SelectItem(window.Find(L"p1")));
    EXPECT_EQ(1, tabs->GetCurSel());
    EXPECT_TRUE(tabs->IsAnimationRunning(CAnimationTabLayoutUI::kAnimationId));
    // A page chosen before there is a window to slide in shows at once.
    CAnimationTabLayoutUI loose;
    CControlUI* pages[3] = {new CControlUI, new CControlUI, new CControlUI};
    for (CControlUI* page : pages) loose.Add(page);
    loose.SetPos({0, 0, 300, 100}, false);
    EXPECT_TRUE(loose.SelectItem(2));
    EXPECT_FALSE(loose.IsAnimationRunning(CAnimationTabLayoutUI::kAnimationId));
    EXPECT_TRUE(pages[2]->IsVisible());
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_EQ(0, loose.GetPos().left);
}

// Removing the page a slide is bringing in, in the handler that chose it,
// ends the slide: no later tick touches the deleted page, the layout rests
// on its own place and shows the page the tab layout selects instead.
TEST(AnimationTabLayoutTest, RemovingTheIncomingPageEndsTheSlide) {
    skinuitest::Watchdog dog(30000, "removing a sliding page");
    const struct {
        const char* how;
        int removal;  // 0 Remove, 1 RemoveAt, 2 RemoveAll
        int pagesLeft;
        int selectedAfter;
    } cases[] = {{"Remove", 0, 2, 0}, {"RemoveAt", 1, 2, 0}, {"RemoveAll", 2, 0, -1}};
    FreedPageCreator creator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ControlWindow window(L"<Window><VerticalLayout><HorizontalLayout height=\"100\"><AnimationTabLayout "
                             L"name=\"tabs\" width=\"300\"><FreedPage name=\"p0\" bkcolor=\"#FFFF0000\"/>"
                             L"<FreedPage name=\"p1\"/><FreedPage name=\"p2\"/></AnimationTabLayout><Control/>"
                             L"</HorizontalLayout><Control/></VerticalLayout></Window>",
                             360, 160, &creator);
        ASSERT_TRUE(window.IsBuilt());
        CAnimationTabLayoutUI* tabs = window.Find<CAnimationTabLayoutUI>(L"tabs");
        ASSERT_NE(nullptr, tabs);
        const RECT rest = tabs->GetPos();
        ASSERT_TRUE(tabs->SelectItem(2));
        ASSERT_TRUE(tabs->IsAnimationRunning(CAnimationTabLayoutUI::kAnimationId));
        CTabLayoutUI* pages = tabs;
        CControlUI* incoming = pages->GetItemAt(2);
        if (c.removal == 0) {
            ASSERT_TRUE(pages->Remove(incoming));
        } else if (c.removal == 1) {
            ASSERT_TRUE(pages->RemoveAt(2));
        } else {
            pages->RemoveAll();
        }
        skinuitest::PumpMessages();  // the removed pages are deleted (after the handler)
        EXPECT_FALSE(tabs->IsAnimationRunning(CAnimationTabLayoutUI::kAnimationId));
        EXPECT_FALSE(window.FireTimer(tabs, CAnimationTabLayoutUI::kAnimationId));
        window.Paint();
        EXPECT_TRUE(::EqualRect(&rest, &tabs->GetPos()));
        EXPECT_EQ(c.pagesLeft, tabs->GetCount());
        EXPECT_EQ(c.selectedAfter, tabs->GetCurSel());
        if (c.selectedAfter >= 0) {
            EXPECT_TRUE(tabs->GetItemAt(c.selectedAfter)->IsVisible());
            EXPECT_TRUE(::EqualRect(&rest, &tabs->GetItemAt(c.selectedAfter)->GetPos()));
        }
        // Sliding on to a page that is still there works as before.
        if (c.pagesLeft > 1) {
            ASSERT_TRUE(tabs->SelectItem(1));
            for (int tick = 0; tick <= CAnimationTabLayoutUI::kFrames; ++tick)
                ASSERT_TRUE(window.FireTimer(tabs, CAnimationTabLayoutUI::kAnimationId)) << tick;
            EXPECT_TRUE(tabs->GetItemAt(1)->IsVisible());
            EXPECT_TRUE(::EqualRect(&rest, &tabs->GetPos()));
        }
    }
}

}  // namespace
