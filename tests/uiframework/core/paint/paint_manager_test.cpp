/*
 * Follows a paint manager through AttachWindow, which drops the fonts, styles, default attributes
 * and option groups that it held by itself and leaves the shared font alone. The manager is filled
 * before a window exists, then attached, and its lookups are compared before and after.
 */
#include <gtest/gtest.h>

#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;

TEST(PaintManagerTest, AttachingAWindowDropsTheWindowsOwnResources) {
    HWND window = CreateWindowExW(0, L"STATIC", L"attach", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    {
        // The inner block ends the manager's life before DestroyWindow, so its window still exists
        // while it is destroyed.
        CPaintManagerUI pm;
        EXPECT_EQ(nullptr, pm.GetPaintWindow());
        EXPECT_EQ(nullptr, pm.GetPaintDC());
        EXPECT_EQ(-1, pm.GetMousePos().x);
        HFONT own = pm.AddFont(1, L"Liberation Sans", 12, false, false, false);
        HFONT shared = pm.AddFont(2, L"Liberation Sans", 13, false, false, false, true);
        pm.AddStyle(L"s", L"own");
        pm.AddDefaultAttributes(L"Button", L"own");
        // The group only needs a non-null address, so an int takes the control's place. Nothing
        // may call through this pointer.
        int control = 0;
        pm.AddOptionGroup(L"g", reinterpret_cast<CControlUI*>(&control));

        pm.AttachWindow(window, L"main");
        EXPECT_STREQ(L"main", pm.GetName());
        EXPECT_EQ(window, pm.GetPaintWindow());
        ASSERT_NE(nullptr, pm.GetPaintDC());
        EXPECT_EQ(OBJ_DC, static_cast<int>(GetObjectType(pm.GetPaintDC())));
        EXPECT_EQ(0, static_cast<int>(GetObjectType(own)));  // deleted
        // With id 1 gone, the lookup falls back to the default font and does not return null.
        EXPECT_EQ(pm.GetDefaultFontData()->font, pm.GetFont(1));
        EXPECT_EQ(shared, pm.GetFont(2));  // the shared set stays
        EXPECT_EQ(nullptr, pm.GetStyle(L"s"));
        EXPECT_EQ(nullptr, pm.GetDefaultAttributes(L"Button"));
        EXPECT_EQ(nullptr, pm.GetOptionGroup(L"g"));

        // Fonts made once a window exists are measured at once.
        pm.AddFont(3, L"Liberation Sans", 20, false, false, false);
        EXPECT_GT(pm.GetFontData(3)->metrics.tmHeight, 0);
        // Font 2 lives in the shared set, so it is removed explicitly before the test ends.
        pm.RemoveAllFonts(true);
    }
    DestroyWindow(window);
}
