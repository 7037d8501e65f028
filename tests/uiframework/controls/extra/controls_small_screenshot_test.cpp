/*
 * Builds one window that holds the smaller controls side by side, checks that painting covers it
 * completely, and writes the result to a PNG for people to judge by eye. Images made in code go to
 * a scratch folder first, because their paths are spliced into the skin text that the window is
 * built from. Once the window stands, the test sets the values that the skin leaves open, runs the
 * rolling text for a few paints and stops it, then prints and saves. Inputs are fixed so that the
 * picture does not depend on the machine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/gif_writer.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/hot_key.h"
#include "uiframework/controls/ip_address_ex.h"
#include "uiframework/controls/local_ip_address.h"
#include "uiframework/controls/roll_text.h"

#include <commctrl.h>

using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// The first octet sits in the top byte: 0xC0 is 192, and the low byte 0x21 is 33.
DWORD DocumentationAddress() { return 0xC0000221; }  // 192.0.2.33

// A ring of 12 dots fading round, 48 x 48.
skinuitest::RgbaImage RingImage() {
    skinuitest::RgbaImage image(48, 48, 0x00000000u);
    for (int dot = 0; dot < 12; ++dot) {
        // Twelve dots share a full turn, so each step is pi / 6, or 30 degrees. Dot 3 is at 90
        // degrees and lands at (24, 41), below the centre, because y grows downwards.
        const double angle = dot * 3.14159265358979 / 6;
        // The farthest pixel of a dot is 17 + 3 = 20 from the centre, so coordinates stay between
        // 4 and 44 and inside the 48 pixel image.
        const int cx = 24 + static_cast<int>(std::lround(17 * std::cos(angle)));
        const int cy = 24 + static_cast<int>(std::lround(17 * std::sin(angle)));
        // Alpha runs from 60 for dot 0 to 60 + 11 * 16 = 236 for the last, which still fits the
        // top byte after the shift.
        const uint32_t alpha = static_cast<uint32_t>(60 + dot * 16) << 24;
        for (int x = cx - 3; x <= cx + 3; ++x)
            for (int y = cy - 3; y <= cy + 3; ++y)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 9) image.Set(x, y, alpha | 0x2D7FF9u);
    }
    return image;
}

// Every smaller control, built by the factory from its tag, painted and
// saved as controls_small.png in the build folder for people to look at.
TEST(SmallControlsScreenshot, PaintsTheSmallerControlsAndSavesThePicture) {
    skinuitest::Watchdog dog(30000, "small controls screenshot");
    // Set before the window is built, so that a lookup made while the controls are created already
    // gets the fixed address.
    SkinUI::CLocalAddressLookup::SetProcessResolver(&DocumentationAddress);
    testsupport::ScratchDir dir;
    const std::wstring ring = dir.File(L"ring.png");
    ASSERT_TRUE(testsupport::WriteFileBytes(ring, skinuitest::EncodePng(RingImage())));
    const std::wstring gif = dir.File(L"stripes.gif");
    // For the stripes, i / 48 is the pixel's row, and dividing by 8 gives its stripe. Row 20 is in
    // stripe 2 and takes the third colour; stripes 4 and 5 start the four colours again.
    std::vector<skinuitest::GifFrame> frames = skinuitest::SolidGifFrames(48, 48, {20, 20});
    // The first frame in stripes 8 rows high.
    for (size_t i = 0; i < frames[0].indexes.size(); ++i) frames[0].indexes[i] = static_cast<uint8_t>((i / 48 / 8) % 4);
    ASSERT_TRUE(testsupport::WriteFileBytes(
        gif, skinuitest::EncodeGif(48, 48, {0xE84A5F, 0xFECEA8, 0x99B898, 0x2A363B}, frames)));
    const std::wstring thumb = dir.File(L"thumb.png");
    ASSERT_TRUE(testsupport::WriteFileBytes(thumb, skinuitest::EncodePng(skinuitest::RgbaImage(12, 12, 0xFF1A2B3Cu))));

    // The outer layout's opaque background matters to the check at the end: gaps between the
    // controls would otherwise keep the canvas's sentinel colour. Paths inside file='...' use
    // single quotes because the attribute itself is in double quotes.
    const std::wstring skin =
        L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"13\"/>"
        L"<Font id=\"1\" name=\"Liberation Sans\" size=\"15\" bold=\"true\"/>"
        L"<VerticalLayout bkcolor=\"#FFF4F6F8\" inset=\"14,10,14,10\" childpadding=\"8\">"
        L"<Text name=\"text\" height=\"34\" font=\"0\" showhtml=\"true\" text=\"Read the {a licence}licence{/a} and "
        L"the {a privacy}privacy notice{/a} before you install; the {b}text control{/b} wraps its lines.\"/>"
        L"<HorizontalLayout height=\"172\" childpadding=\"10\">"
        L"<GroupBox name=\"box\" width=\"250\" text=\"Settings\" font=\"1\" bordersize=\"1\" bordercolor=\"#FF8A96A3\" "
        L"bkcolor=\"#FFF4F6F8\" childpadding=\"8\">"
        L"<HorizontalLayout height=\"24\"><Label text=\"Speed\" font=\"0\" width=\"56\"/>"
        L"<Slider name=\"slider\" height=\"24\" value=\"60\" bkcolor=\"#FFD8DDE2\" forecolor=\"#FF2D7FF9\" "
        L"thumbsize=\"12,12\" thumbimage=\"file='" +
        thumb +
        L"'\"/></HorizontalLayout>"
        L"<HorizontalLayout height=\"24\"><Label text=\"Date\" font=\"0\" width=\"56\"/>"
        L"<DateTime name=\"date\" font=\"0\" bkcolor=\"#FFFFFFFF\" textpadding=\"4,0,0,0\"/></HorizontalLayout>"
        L"<HorizontalLayout height=\"24\"><Label text=\"Address\" font=\"0\" width=\"56\"/>"
        L"<IPAddress name=\"ip\" font=\"0\" bkcolor=\"#FFFFFFFF\" textpadding=\"4,0,0,0\"/></HorizontalLayout>"
        L"<HorizontalLayout height=\"24\"><Label text=\"Proxy\" font=\"0\" width=\"56\"/>"
        L"<IPAddressEx name=\"ipex\" font=\"0\" textpadding=\"0,0,0,0\"/></HorizontalLayout>"
        L"</GroupBox>"
        L"<VerticalLayout childpadding=\"8\">"
        L"<ColorPalette name=\"palette\" height=\"96\" palletheight=\"82\" barheight=\"10\" thumbimage=\"file='" +
        thumb +
        L"' dest='0,0,8,8'\"/>"
        L"<HorizontalLayout height=\"26\"><Label text=\"Shortcut\" font=\"0\" width=\"64\"/>"
        L"<HotKey name=\"hotkey\" font=\"0\"/></HorizontalLayout>"
        L"</VerticalLayout></HorizontalLayout>"
        L"<HorizontalLayout height=\"48\" childpadding=\"12\">"
        L"<Ring name=\"ring\" width=\"48\" height=\"48\" bkimage=\"" +
        ring +
        L"\"/><GifAnim name=\"gif\" width=\"48\" bkimage=\"" + gif +
        L"\"/><FadeButton name=\"fade\" text=\"Fading button\" font=\"0\" width=\"120\" bkcolor=\"#FFE0E4E8\" "
        L"borderround=\"6,6\"/>"
        L"<AnimationTabLayout name=\"tabs\" bkcolor=\"#FFFFFFFF\"><Label text=\"A sliding tab page\" font=\"0\" "
        L"align=\"center\"/><Label text=\"Another page\"/></AnimationTabLayout>"
        L"</HorizontalLayout>"
        L"<RollText name=\"roll\" height=\"22\" font=\"0\" textcolor=\"#FF505A64\" bkcolor=\"#FFFFFFFF\" "
        L"text=\"Rolling text runs through its box.\"/>"
        L"<Control/></VerticalLayout></Window>";
    ControlWindow window(skin.c_str(), 520, 360);
    ASSERT_TRUE(window.IsBuilt()) << std::string(window.BuildError().begin(), window.BuildError().end());
    const wchar_t* names[] = {L"text", L"box", L"slider", L"date", L"ip", L"ipex", L"palette",
                              L"hotkey", L"ring", L"gif", L"fade", L"tabs", L"roll"};
    // A non-fatal check lets the loop go on, so one run reports each name that was not found.
    for (const wchar_t* name : names) {
        EXPECT_NE(nullptr, window.Find(name)) << std::string(name, name + wcslen(name));
    }
    window.Find<SkinUI::CIPAddressExUI>(L"ipex")->SetOctets(10, 0, 0, 1);
    window.Find<SkinUI::CHotKeyUI>(L"hotkey")->SetHotKey('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT);
    // With no control focused, the picture does not hinge on which one last took the focus.
    window.Manager().SetFocus(nullptr);
    SkinUI::CRollTextUI* roll = window.Find<SkinUI::CRollTextUI>(L"roll");
    ASSERT_TRUE(roll->BeginRoll(SkinUI::RollLeft, 30));
    roll->SetStep(40);
    for (int i = 0; i < 6; ++i) window.Paint();
    // Rolling ends before the last paint, so the picture is taken with the text at rest.
    roll->EndRoll();
    window.Paint();

    PixelCanvas canvas(520, 360);
    window.PrintTo(canvas);
    // A pixel that still has the sentinel colour was not painted; one such pixel anywhere in the
    // window fails the test.
    EXPECT_EQ(0, canvas.CountInside({0, 0, 520, 360}, [](uint32_t p) { return p == PixelCanvas::kSentinel; }));
    const std::wstring path = testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/controls_small.png");
    ASSERT_TRUE(window.SaveScreenshot(path));
    // Only guards against an empty or stub file; the look of the picture is not compared with
    // anything.
    EXPECT_GT(testsupport::ReadFileBytes(path).size(), 1000u);
}

}  // namespace
