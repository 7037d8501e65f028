#include "uiframework/controls/group_box.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

const uint32_t kFrame = 0x0000FF;
const uint32_t kBack = 0xFFFFFF;

// A 200 x 120 group box at the origin on white, with a child filling its
// inner area.
std::wstring BoxSkin(const std::wstring& attributes) {
    return L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"14\"/><VerticalLayout>"
           L"<HorizontalLayout height=\"120\"><GroupBox name=\"box\" width=\"200\" bkcolor=\"#FFFFFFFF\" "
           L"bordercolor=\"#FF0000FF\" textcolor=\"#FF000000\" disabledtextcolor=\"#FFFF0000\" font=\"0\" " +
           attributes +
           L"><Control name=\"child\"/></GroupBox><Control/></HorizontalLayout><Control/></VerticalLayout></Window>";
}

bool IsFrame(uint32_t p) { return (p & 0xFFFFFF) == kFrame; }

TEST(GroupBoxTest, DefaultsAndNames) {
    CGroupBoxUI box;
    EXPECT_STREQ(L"GroupBoxUI", box.GetClass());
    EXPECT_EQ(&box, box.GetInterface(L"GroupBox"));
    EXPECT_NE(nullptr, box.GetInterface(L"VerticalLayout"));
    EXPECT_NE(nullptr, box.GetInterface(L"IContainer"));
    const RECT inset = box.GetInset();
    EXPECT_EQ(20, inset.left);
    EXPECT_EQ(25, inset.top);
    EXPECT_EQ(20, inset.right);
    EXPECT_EQ(20, inset.bottom);
    EXPECT_EQ(static_cast<UINT>(DT_CENTER | DT_VCENTER | DT_SINGLELINE), box.GetTextStyle());
    // The three text attributes stay readable as the layout's own.
    box.SetAttribute(L"font", L"3");
    EXPECT_EQ(3, box.GetFont());
    EXPECT_STREQ(L"3", box.GetCustomAttribute(L"font"));
}

// The frame runs 5 pixels inside the edges; the title covers its top line
// from 20 pixels on, on the background colour; the children sit inside the
// inset.
TEST(GroupBoxTest, TheTitleInterruptsTheFramesTopLine) {
    skinuitest::Watchdog dog(20000, "group box frame");
    ControlWindow window(BoxSkin(L"bordersize=\"1\" text=\"Options\"").c_str(), 240, 140);
    ASSERT_TRUE(window.IsBuilt()) << std::string(window.BuildError().begin(), window.BuildError().end());
    CGroupBoxUI* box = window.Find<CGroupBoxUI>(L"box");
    ASSERT_EQ(0, box->GetPos().left);
    ASSERT_EQ(0, box->GetPos().top);
    const RECT child = window.Find(L"child")->GetPos();
    EXPECT_EQ(20, child.left);
    EXPECT_EQ(25, child.top);
    EXPECT_EQ(180, child.right);
    EXPECT_EQ(100, child.bottom);

    PixelCanvas canvas(240, 140);
    window.PrintTo(canvas);
    const RECT title = box->GetTitleRect();
    EXPECT_EQ(20, title.left);
    EXPECT_EQ(0, title.top);
    ASSERT_GT(title.right, title.left + 20);
    ASSERT_GT(title.bottom, 5);
    // The left, right and bottom lines.
    EXPECT_EQ(110, canvas.CountInside({5, 5, 6, 115}, IsFrame));
    EXPECT_EQ(110, canvas.CountInside({194, 5, 195, 115}, IsFrame));
    EXPECT_EQ(190, canvas.CountInside({5, 114, 195, 115}, IsFrame));
    // The top line, but for the title.
    EXPECT_EQ(15, canvas.CountInside({5, 5, 20, 6}, IsFrame));
    EXPECT_EQ(0, canvas.CountInside({20, 5, title.right, 6}, IsFrame));
    EXPECT_EQ(195 - title.right, canvas.CountInside({title.right, 5, 195, 6}, IsFrame));
    // Nothing outside the frame; the title's text is black on white.
    EXPECT_EQ(0, canvas.CountInside({0, 0, 200, 5}, IsFrame));
    EXPECT_EQ(0, canvas.CountInside({195, 0, 200, 120}, IsFrame));
    EXPECT_GT(canvas.CountColourInside(title, 0x000000), 10);
    EXPECT_GT(canvas.CountColourInside(title, kBack), 10);
}

TEST(GroupBoxTest, TitleAndFrameVariants) {
    skinuitest::Watchdog dog(20000, "group box variants");
    struct Case {
        const char* what;
        const wchar_t* attributes;
        int framePixels;       // on the left line
        uint32_t titleColour;  // present in the title
        uint32_t absentColour;
    };
    const Case cases[] = {
        {"no border size: no frame, a title", L"text=\"Options\"", 0, 0x000000, 0xFF0000},
        {"disabled: the disabled colour", L"bordersize=\"1\" text=\"Options\" enabled=\"false\"", 110, 0xFF0000,
         0x000000},
        {"rounded", L"bordersize=\"1\" borderround=\"10,10\" text=\"Options\"", 100, 0x000000, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlWindow window(BoxSkin(c.attributes).c_str(), 240, 140);
        ASSERT_TRUE(window.IsBuilt());
        PixelCanvas canvas(240, 140);
        window.PrintTo(canvas);
        const RECT title = window.Find<CGroupBoxUI>(L"box")->GetTitleRect();
        if (c.framePixels == 110) {
            EXPECT_EQ(110, canvas.CountInside({5, 5, 6, 115}, IsFrame));
        } else if (c.framePixels == 0) {
            EXPECT_EQ(0, canvas.CountInside({0, 0, 240, 140}, IsFrame));
        } else {
            // The corners are cut off: fewer than the full line, more than none.
            const int left = canvas.CountInside({5, 5, 6, 115}, IsFrame);
            EXPECT_GT(left, 80);
            EXPECT_LT(left, 110);
        }
        EXPECT_GT(canvas.CountColourInside(title, c.titleColour), 10);
        EXPECT_EQ(0, canvas.CountColourInside(title, c.absentColour));
    }
    // Without a text there is no title at all.
    ControlWindow window(BoxSkin(L"bordersize=\"1\"").c_str(), 240, 140);
    ASSERT_TRUE(window.IsBuilt());
    PixelCanvas canvas(240, 140);
    window.PrintTo(canvas);
    EXPECT_EQ(190, canvas.CountInside({5, 5, 195, 6}, IsFrame));
    const RECT none = window.Find<CGroupBoxUI>(L"box")->GetTitleRect();
    EXPECT_TRUE(::IsRectEmpty(&none));
}

}  // namespace
