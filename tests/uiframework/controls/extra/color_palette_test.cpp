#include "uiframework/controls/color_palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;
using skinuitest::TRecord;

namespace {

// A 360 x 220 palette at the origin: the palette 200 high at the top, the
// bar 10 high at the bottom (rows 210 to 219), both stretched one to one.
std::wstring PaletteSkin(const std::wstring& attributes = L"") {
    return L"<Window><VerticalLayout><HorizontalLayout height=\"220\"><ColorPalette name=\"palette\" width=\"360\" " +
           attributes + L"/><Control/></HorizontalLayout><Control/></VerticalLayout></Window>";
}

TEST(ColorPaletteTest, NamesAndDefaults) {
    CColorPaletteUI palette;
    EXPECT_STREQ(L"ColorPaletteUI", palette.GetClass());
    EXPECT_EQ(&palette, palette.GetInterface(L"ColorPalette"));
    EXPECT_EQ(nullptr, palette.GetInterface(L"colorpalette"));
    EXPECT_EQ(0u, palette.GetInputFlags());
    EXPECT_EQ(180, palette.GetHue());
    EXPECT_EQ(200, palette.GetSaturation());
    EXPECT_EQ(100, palette.GetLightness());
    EXPECT_EQ(200, palette.GetPalletHeight());
    EXPECT_EQ(10, palette.GetBarHeight());
    palette.SetAttribute(L"barheight", L"300");
    EXPECT_EQ(150, palette.GetBarHeight());
    palette.SetAttribute(L"palletheight", L"120");
    EXPECT_EQ(120, palette.GetPalletHeight());
    // Keys compare with case: another case is an ordinary attribute.
    palette.SetAttribute(L"BarHeight", L"20");
    EXPECT_EQ(150, palette.GetBarHeight());
}

TEST(ColorPaletteTest, HslColours) {
    struct Case {
        int h, s, l;
        DWORD argb;
    };
    const Case cases[] = {
        {0, 200, 100, 0xFFFF0000u},   {120, 200, 100, 0xFF00FF00u}, {240, 200, 100, 0xFF0000FFu},
        {0, 200, 200, 0xFFFFFFFFu},   {60, 0, 100, 0xFF7F7F7Fu},    {180, 200, 100, 0xFF00FFFFu},
        {0, 0, 0, 0xFF010000u},  // pure black is never written as such
        {300, 200, 0, 0xFF010000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.argb, HslToArgb(c.h, c.s, c.l)) << c.h << "," << c.s << "," << c.l;
    }
}

// The off-screen bitmap is 32 bits a pixel whatever the screen's depth, and
// holds the palette and the bar where they belong.
TEST(ColorPaletteTest, TheBitmapHoldsThePaletteAndTheBar) {
    skinuitest::Watchdog dog(20000, "palette bitmap");
    ControlWindow window(PaletteSkin().c_str(), 400, 240);
    ASSERT_TRUE(window.IsBuilt());
    CColorPaletteUI* palette = window.Find<CColorPaletteUI>(L"palette");
    BITMAP info = {};
    ASSERT_EQ(static_cast<int>(sizeof(info)), ::GetObjectW(palette->GetBitmap(), sizeof(info), &info));
    EXPECT_EQ(32, info.bmBitsPixel);
    EXPECT_EQ(CColorPaletteUI::kBitmapWidth, info.bmWidth);
    EXPECT_EQ(CColorPaletteUI::kBitmapHeight, info.bmHeight);
    EXPECT_EQ(0xFFFF0000u, palette->GetBitmapPixel(0, 100));
    EXPECT_EQ(0xFF00FF00u, palette->GetBitmapPixel(120, 100));
    EXPECT_EQ(0xFF010000u, palette->GetBitmapPixel(200, 200));  // lightness 0: "black"
    EXPECT_EQ(0xFF7F7F7Fu, palette->GetBitmapPixel(0, CColorPaletteUI::kBarRow));
    EXPECT_EQ(0xFF00FEFEu, palette->GetBitmapPixel(199, CColorPaletteUI::kBarRow + 9));
    // Between them and beside them nothing is written.
    EXPECT_EQ(0u, palette->GetBitmapPixel(10, 205));
    EXPECT_EQ(0u, palette->GetBitmapPixel(370, 100));
    EXPECT_EQ(0u, palette->GetBitmapPixel(10, CColorPaletteUI::kBarRow + 10));
}

// A click picks a colour: on the palette its hue and lightness, on the bar
// its saturation; the release reports it.
TEST(ColorPaletteTest, AClickReportsTheColourUnderIt) {
    skinuitest::Watchdog dog(30000, "palette clicks");
    struct Case {
        POINT at;
        int h, s, l;
        DWORD colour;
    };
    const Case cases[] = {
        {{0, 0}, 0, 200, 200, 0xFFFFFFFFu},      // the top-left corner: white
        {{0, 100}, 0, 200, 100, 0xFFFF0000u},    // red
        {{120, 100}, 120, 200, 100, 0xFF00FF00u},
        {{240, 100}, 240, 200, 100, 0xFF0000FFu},
        {{0, 199}, 0, 200, 1, 0xFF020000u},
        {{0, 215}, 180, 0, 100, 0xFF7F7F7Fu},    // the bar's left end: grey
        {{359, 215}, 180, 199, 100, 0xFF00FEFEu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        ControlWindow window(PaletteSkin().c_str(), 400, 240);
        ASSERT_TRUE(window.IsBuilt());
        CColorPaletteUI* palette = window.Find<CColorPaletteUI>(L"palette");
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize"});
        window.Notes().Clear();
        window.MouseMove(c.at);
        window.MouseDown(c.at);
        window.MouseUp(c.at);
        EXPECT_EQ(c.h, palette->GetHue());
        EXPECT_EQ(c.s, palette->GetSaturation());
        EXPECT_EQ(c.l, palette->GetLightness());
        EXPECT_RECORDS(window.Notes(), {{L"notify colorchanged", L"palette", c.colour}});
    }
}

// Dragging on the palette follows the mouse up to its right edge.
TEST(ColorPaletteTest, DraggingFollowsTheMouse) {
    skinuitest::Watchdog dog(20000, "palette drag");
    ControlWindow window(PaletteSkin().c_str(), 400, 240);
    CColorPaletteUI* palette = window.Find<CColorPaletteUI>(L"palette");
    window.MouseMove({10, 100});
    window.MouseDown({10, 100});
    window.MouseMove({60, 50});
    EXPECT_EQ(60, palette->GetHue());
    EXPECT_EQ(150, palette->GetLightness());
    EXPECT_EQ(60, palette->GetPalletThumb().x);
    window.MouseMove({360, 50});
    EXPECT_EQ(360, palette->GetHue());
    EXPECT_EQ(360, palette->GetPalletThumb().x);
    window.MouseUp({360, 50});
    // The bar: the saturation follows, and so does the palette's bitmap.
    window.MouseMove({180, 215});
    window.MouseDown({180, 215});
    window.MouseMove({90, 215});
    EXPECT_EQ(50, palette->GetSaturation());
    window.MouseUp({90, 215});
    EXPECT_EQ(HslToArgb(0, 50, 100), palette->GetBitmapPixel(0, 100));
    // Released: moving changes nothing.
    window.MouseMove({300, 215});
    EXPECT_EQ(50, palette->GetSaturation());
}

// What the window shows: the palette and the bar stretched over the control
// and the thumb on each.
TEST(ColorPaletteTest, PaintsThePaletteTheBarAndTheThumbs) {
    skinuitest::Watchdog dog(20000, "palette paint");
    testsupport::ScratchDir dir;
    const std::wstring thumb = dir.File(L"thumb.png");
    ASSERT_TRUE(testsupport::WriteFileBytes(thumb, skinuitest::EncodePng(skinuitest::RgbaImage(8, 8, 0xFF000000u))));
    ControlWindow window(PaletteSkin(L"thumbimage=\"" + thumb + L"\"").c_str(), 400, 240);
    ASSERT_TRUE(window.IsBuilt());
    PixelCanvas canvas(400, 240);
    window.PrintTo(canvas);
    // Halftone stretching blends neighbours a little, even one to one.
    auto similar = [](uint32_t pixel, uint32_t expected) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
            if (a - b > 8 || b - a > 8) return false;
        }
        return true;
    };
    EXPECT_TRUE(similar(canvas.At(2, 100), 0xFF0000u)) << std::hex << canvas.At(2, 100);
    EXPECT_TRUE(similar(canvas.At(120, 100), 0x00FF00u)) << std::hex << canvas.At(120, 100);
    EXPECT_TRUE(similar(canvas.At(240, 100), 0x0000FFu)) << std::hex << canvas.At(240, 100);
    EXPECT_TRUE(similar(canvas.At(2, 215), 0x7F7F7Fu)) << std::hex << canvas.At(2, 215);
    EXPECT_TRUE(similar(canvas.At(2, 205), PixelCanvas::kSentinel)) << std::hex << canvas.At(2, 205);
    // The palette's thumb at hue 180, lightness 100; the bar's at saturation 200.
    EXPECT_EQ(64, canvas.CountColourInside({176, 96, 184, 104}, 0x000000));
    // The bar's thumb sits on the control's right edge: half of it shows.
    EXPECT_EQ(32, canvas.CountColourInside({356, 211, 360, 219}, 0x000000));
}

}  // namespace
