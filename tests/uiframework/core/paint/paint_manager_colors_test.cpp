/*
 * Runs one sequence over a table of default colours, reaching each through a getter and a setter
 * member pointer. The setter's flag picks the target: false gives the window a value of its own,
 * true changes the value shared by windows. A window without its own value follows the shared one,
 * even when another window changes it.
 */
#include <gtest/gtest.h>

#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;

namespace {

struct ColorAccess {
    const char* name;
    DWORD initial;
    DWORD (CPaintManagerUI::*get)() const;
    void (CPaintManagerUI::*set)(DWORD, bool);
};

const ColorAccess kColors[] = {
    {"disabled", 0xFFA7A6AA, &CPaintManagerUI::GetDefaultDisabledColor, &CPaintManagerUI::SetDefaultDisabledColor},
    {"text", 0xFF000000, &CPaintManagerUI::GetDefaultFontColor, &CPaintManagerUI::SetDefaultFontColor},
    {"link", 0xFF0000FF, &CPaintManagerUI::GetDefaultLinkFontColor, &CPaintManagerUI::SetDefaultLinkFontColor},
    {"link hover", 0xFFD3215F, &CPaintManagerUI::GetDefaultLinkHoverFontColor,
     &CPaintManagerUI::SetDefaultLinkHoverFontColor},
    {"selected", 0xFFBAE4FF, &CPaintManagerUI::GetDefaultSelectedBkColor,
     &CPaintManagerUI::SetDefaultSelectedBkColor},
};

}  // namespace

TEST(PaintManagerColorsTest, SharedColoursReachWindowsThatKeptTheSharedValue) {
    for (const ColorAccess& c : kColors) {
        SCOPED_TRACE(c.name);
        CPaintManagerUI kept;
        CPaintManagerUI own;
        EXPECT_EQ(c.initial, (kept.*c.get)());
        (own.*c.set)(0xFF112233, false);
        EXPECT_EQ(0xFF112233u, (own.*c.get)());
        EXPECT_EQ(c.initial, (kept.*c.get)());

        (kept.*c.set)(0xFF445566, true);
        EXPECT_EQ(0xFF445566u, (kept.*c.get)());
        (own.*c.set)(0xFF778899, true);
        EXPECT_EQ(0xFF112233u, (own.*c.get)());  // its own value stays
        // A manager made after the change starts from the shared value. It then puts the initial
        // colour back, because the shared value outlives these managers.
        CPaintManagerUI later;
        EXPECT_EQ(0xFF778899u, (later.*c.get)());
        (later.*c.set)(c.initial, true);
    }
}
