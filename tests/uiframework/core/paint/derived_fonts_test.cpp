#include "uiframework/core/paint/derived_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using SkinUI::CDerivedFonts;
using SkinUI::TFontData;

namespace {

TFontData* NewFont(int size) {
    LOGFONTW lf = {};
    lf.lfHeight = -size;
    wcscpy(lf.lfFaceName, L"Liberation Sans");
    TFontData* data = new TFontData;
    data->font = CreateFontIndirectW(&lf);
    data->size = size;
    return data;
}

bool IsLive(HFONT font) { return GetObjectType(font) == OBJ_FONT; }

std::wstring Key(int i) { return L"font" + std::to_wstring(i); }

// The oldest unused font goes when a new one needs room; while a drawing
// holds the fonts, one that goes waits until the drawing ends, and once as
// many wait as may, no new font is made.
TEST(DerivedFontsTest, KeepsABoundedNumberAndDeletesNoneADrawingHolds) {
    CDerivedFonts fonts;
    std::vector<HFONT> made;
    for (int i = 0; i < CDerivedFonts::kMaxKept; ++i) {
        TFontData* font = fonts.Add(Key(i), NewFont(10 + i));
        ASSERT_NE(nullptr, font);
        made.push_back(font->font);
    }
    ASSERT_NE(nullptr, fonts.Find(Key(0)));  // font 1 is now the least recently used
    ASSERT_NE(nullptr, fonts.Add(Key(1000), NewFont(5)));
    EXPECT_EQ(nullptr, fonts.Find(Key(1)));
    EXPECT_FALSE(IsLive(made[1]));
    EXPECT_NE(nullptr, fonts.Find(Key(0)));
    EXPECT_EQ(static_cast<size_t>(CDerivedFonts::kMaxKept), fonts.GetCount());

    fonts.Hold();
    fonts.Hold();  // a drawing that measures itself first
    std::vector<HFONT> held;
    for (int i = 0; i < CDerivedFonts::kMaxRetired; ++i) {
        TFontData* font = fonts.Add(Key(2000 + i), NewFont(30 + i));
        ASSERT_NE(nullptr, font);
        held.push_back(font->font);
    }
    EXPECT_TRUE(IsLive(made[2]));  // gone from the cache, still alive
    EXPECT_EQ(nullptr, fonts.Find(Key(2)));
    EXPECT_EQ(nullptr, fonts.Add(Key(3000), NewFont(7)));
    EXPECT_EQ(1, fonts.GetRefusedCount());
    EXPECT_EQ(static_cast<size_t>(CDerivedFonts::kMaxKept + CDerivedFonts::kMaxRetired), fonts.GetCount());
    fonts.Release();
    EXPECT_TRUE(IsLive(made[2]));
    fonts.Release();
    EXPECT_FALSE(IsLive(made[2]));
    EXPECT_EQ(static_cast<size_t>(CDerivedFonts::kMaxKept), fonts.GetCount());
    EXPECT_EQ(0, fonts.GetRefusedCount());
    for (HFONT font : held) EXPECT_TRUE(IsLive(font));

    // A key that is there keeps its font.
    TFontData* kept = fonts.Find(Key(2000));
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(kept, fonts.Add(Key(2000), NewFont(9)));
    fonts.Clear();
    for (HFONT font : held) EXPECT_FALSE(IsLive(font));
    EXPECT_EQ(0u, fonts.GetCount());
}

}  // namespace
