// A skinned window built from a skin file held in a zip (made in memory)
// shows on the display, and a picture of it is written to the build folder
// (skinned_window.png) for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/core/window/window_test_kit.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/window_capture.h"
#include "tests/uiframework/support/zip_builder.h"

using namespace SkinUI;
using windowtest::TestWindow;

namespace {

// A 24 x 24 nine-grid frame: a 6-pixel dark blue border, a light centre.
std::string FramePng() {
    // Pixels are packed with alpha in the top byte, then red, green and blue, so 0xFF1E3A6E is
    // fully opaque. The whole image starts in the border colour, which leaves only the centre for
    // the loop to paint.
    skinuitest::RgbaImage image(24, 24, 0xFF1E3A6Eu);
    // The centre covers 6 to 17 in both directions, leaving 6 border pixels on each side (24 - 18
    // = 6). The skin's corner='6,6,6,6' relies on that width, so the two must change together,
    // along with the panel checks in the test.
    for (int y = 6; y < 18; ++y)
        for (int x = 6; x < 18; ++x) image.Set(x, y, 0xFFE8EEF8u);
    return skinuitest::EncodePng(image);
}

// A 16 x 16 icon: a red disc-ish square on transparent ground.
std::string IconPng() {
    // Zero alpha makes the ground transparent. The square then fills 2 to 13 both ways, so the
    // logo check at (8, 8) lands well inside it.
    skinuitest::RgbaImage image(16, 16, 0x00000000u);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) image.Set(x, y, 0xFFD83030u);
    return skinuitest::EncodePng(image);
}

// The test samples fixed points of this layout, so moving or resizing a control can move a sample
// onto something else. In the title bar the fixed widths 12 + 16 + 220 end at 248 and the two
// buttons take the last 64 pixels, so x = 300 falls on the empty control between them, where the
// bar's gradient shows. The body, the cards column and its spacer set no bkcolor, which lets the
// root's colour show through their gaps.
const char kSkin[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<Window size=\"600,400\" caption=\"0,0,0,48\" sizebox=\"4,4,4,4\" roundcorner=\"6,6\">"
    "<Font id=\"0\" name=\"Tahoma\" size=\"14\" default=\"true\"/>"
    "<VerticalLayout name=\"root\" bkcolor=\"#FFF4F6FA\">"
    "  <HorizontalLayout name=\"titlebar\" height=\"48\" bkcolor=\"#FF2B5797\" bkcolor2=\"#FF1E3A6E\">"
    "    <Control width=\"12\"/>"
    "    <Control name=\"logo\" width=\"16\" height=\"16\" padding=\"0,16,0,0\" bkimage=\"file='icon.png'\"/>"
    "    <TestLabel name=\"title\" width=\"220\" text=\"Skinned window (zip skin)\" textcolor=\"#FFFFFFFF\"/>"
    "    <Control/>"
    "    <TestButton name=\"minbtn\" width=\"32\" bkcolor=\"#FF3C6BB0\" bordercolor=\"#FFFFFFFF\" bordersize=\"1\"/>"
    "    <TestButton name=\"closebtn\" width=\"32\" bkcolor=\"#FFC83C3C\" bordercolor=\"#FFFFFFFF\" bordersize=\"1\"/>"
    "  </HorizontalLayout>"
    "  <HorizontalLayout name=\"body\" inset=\"16,16,16,16\" childpadding=\"16\">"
    "    <VerticalLayout name=\"panel\" width=\"260\" bkimage=\"file='frame.png' corner='6,6,6,6'\" "
    "inset=\"12,12,12,12\" childpadding=\"8\">"
    "      <TestLabel name=\"heading\" height=\"28\" text=\"Nine-grid panel\" textcolor=\"#FF1E3A6E\"/>"
    "      <Control name=\"bar1\" height=\"20\" bkcolor=\"#FF4CAF50\" bkcolor2=\"#FF2E7D32\" gradient=\"hor\"/>"
    "      <Control name=\"bar2\" height=\"20\" bkcolor=\"#FFFFC107\" bkcolor2=\"#FFFF8F00\" gradient=\"hor\"/>"
    "      <Control name=\"bar3\" height=\"20\" bkcolor=\"#FF03A9F4\" bkcolor2=\"#FF01579B\" gradient=\"hor\"/>"
    "      <HorizontalLayout height=\"40\" childpadding=\"6\">"
    "        <Control bkcolor=\"#FFE91E63\" borderround=\"8,8\"/>"
    "        <Control bkcolor=\"#FF9C27B0\" bordercolor=\"#FF000000\" bordersize=\"2\"/>"
    "        <Control bkcolor=\"#FF3F51B5\" bkcolor2=\"#FF00BCD4\" bkcolor3=\"#FF8BC34A\"/>"
    "      </HorizontalLayout>"
    "      <TestLabel height=\"24\" text=\"Texts, gradients, borders\" textcolor=\"#FF333333\"/>"
    "    </VerticalLayout>"
    "    <VerticalLayout name=\"cards\" childpadding=\"10\">"
    "      <HorizontalLayout height=\"60\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFB0BEC5\" bordersize=\"1\">"
    "        <Control width=\"60\" bkimage=\"file='frame.png' corner='6,6,6,6'\"/>"
    "        <TestLabel text=\"First card\" textcolor=\"#FF263238\"/>"
    "      </HorizontalLayout>"
    "      <HorizontalLayout height=\"60\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFB0BEC5\" bordersize=\"1\">"
    "        <Control width=\"60\" bkcolor=\"#FFFF5722\" bkcolor2=\"#FFFFCCBC\"/>"
    "        <TestLabel text=\"Second card\" textcolor=\"#FF263238\"/>"
    "      </HorizontalLayout>"
    "      <Control/>"
    "      <HorizontalLayout height=\"36\" childpadding=\"10\">"
    "        <Control/>"
    "        <TestButton name=\"cancel\" width=\"100\" bkcolor=\"#FFECEFF1\" bordercolor=\"#FF90A4AE\" "
    "bordersize=\"1\"/>"
    "        <TestButton name=\"ok\" width=\"100\" bkcolor=\"#FF2B5797\" bkcolor2=\"#FF1E3A6E\"/>"
    "      </HorizontalLayout>"
    "    </VerticalLayout>"
    "  </HorizontalLayout>"
    "</VerticalLayout></Window>";

// The macro has to be defined by the build as a string; without it this file does not compile.
std::string BinaryDir() { return IXO_BINARY_DIR; }

}  // namespace

TEST(SkinnedWindowTest, AWindowFromAZipHeldSkinShowsAndIsPhotographed) {
    // Declared first and so destroyed last among the locals: the watchdog also covers the end of
    // the window object.
    skinuitest::Watchdog watchdog(60000, "the skinned window test");
    skinuitest::ZipTestEntry skin;
    skin.name = "skin.xml";
    skin.data = kSkin;
    skin.deflate = true;
    skinuitest::ZipTestEntry frame;
    frame.name = "frame.png";
    frame.data = FramePng();
    skinuitest::ZipTestEntry icon;
    icon.name = "icon.png";
    icon.data = IconPng();
    icon.deflate = true;
    // The manager reads the archive in place: it must outlive the window.
    static const std::string zip = skinuitest::BuildZip({skin, frame, icon});
    // This setting is static, not tied to one window, and has to be in place before the window is
    // created, because the skin and both images are named only by their entries in the archive.
    ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip.data(), static_cast<unsigned long>(zip.size()), nullptr));

    TestWindow window(L"skin.xml", L"SkinUISkinnedWindowTest");
    // Created at 100 x 100 on purpose: the 600 x 400 checked below can then only come from the
    // skin's size attribute.
    HWND hwnd = window.CreateAt(80, 60, 100, 100);
    ASSERT_NE(hwnd, nullptr);
    window.CenterWindow();
    window.ShowWindow(true, false);
    // UpdateWindow sends WM_PAINT straight to the window, and the pump then handles whatever was
    // posted. Both come before the capture so that it finds a painted window.
    UpdateWindow(hwnd);
    skinuitest::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.right - rc.left, 600);
    EXPECT_EQ(rc.bottom - rc.top, 400);

    const skinuitest::WindowPixels shot = skinuitest::CaptureClient(hwnd);
    // These are assertions that stop the test, since the pixel reads below use coordinates that
    // exist only in a valid 600 x 400 picture.
    ASSERT_TRUE(shot.IsValid());
    ASSERT_EQ(shot.width, 600);
    ASSERT_EQ(shot.height, 400);
    // The picture is written before the colours are checked, so a failed check still leaves an
    // image to look at. A failed write is reported but does not stop the checks.
    const std::string png = skinuitest::EncodePng(shot);
    const std::wstring path = testsupport::WinePath(BinaryDir() + "/skinned_window.png");
    EXPECT_TRUE(testsupport::WriteFileBytes(path, png)) << "could not write skinned_window.png";

    // What the picture shows, where the skin puts it.
    EXPECT_EQ(shot.RgbAt(300, 200), 0xF4F6FAu) << "the root's background between the columns";
    // The title bar's vertical gradient: light at the top, darker below.
    const uint32_t top = shot.RgbAt(300, 1);
    const uint32_t bottom = shot.RgbAt(300, 46);
    // Shifting by 16 and masking gives the red byte. It should fall from near 0x2B (43) in row 1
    // to near 0x1E (30) in row 46 of the 48-pixel bar; comparing the order avoids relying on exact
    // gradient rounding.
    EXPECT_GT((top >> 16) & 0xFF, (bottom >> 16) & 0xFF);
    // The close button's red and its white border.
    CControlUI* close = window.Find(L"closebtn");
    ASSERT_NE(close, nullptr);
    const RECT closePos = close->GetPos();
    // GetPos is used directly as a pixel position in the client picture. The midpoint stays clear
    // of the one-pixel border, while the left column in the next check is the border itself.
    EXPECT_EQ(shot.RgbAt((closePos.left + closePos.right) / 2, (closePos.top + closePos.bottom) / 2), 0xC83C3Cu);
    EXPECT_EQ(shot.RgbAt(closePos.left, (closePos.top + closePos.bottom) / 2), 0xFFFFFFu);
    // The nine-grid panel: its corner from the image's border, its middle
    // stretched from the image's centre.
    CControlUI* panel = window.Find(L"panel");
    ASSERT_NE(panel, nullptr);
    const RECT panelPos = panel->GetPos();
    // Two pixels in is still inside the 6-pixel corner. The bottom is exclusive, so bottom - 3 is
    // the third row from the end and also lies in the unstretched border.
    EXPECT_EQ(shot.RgbAt(panelPos.left + 2, panelPos.top + 2), 0x1E3A6Eu);
    EXPECT_EQ(shot.RgbAt(panelPos.left + 2, panelPos.bottom - 3), 0x1E3A6Eu);
    // Twenty pixels from the right and bottom is past both the 6-pixel border and the 12-pixel
    // inset, and below the last child, so only the stretched centre can show there.
    EXPECT_EQ(shot.RgbAt(panelPos.right - 20, panelPos.bottom - 20), 0xE8EEF8u);
    // The logo image from the zip.
    CControlUI* logo = window.Find(L"logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(shot.RgbAt(logo->GetPos().left + 8, logo->GetPos().top + 8), 0xD83030u);
    // Text was drawn in the title (white pixels on the blue bar).
    CControlUI* title = window.Find(L"title");
    ASSERT_NE(title, nullptr);
    RECT titlePos = title->GetPos();
    int white = 0;
    // Only pure white counts, so blended glyph edges are left out. The bar's blues contain no
    // white, and the white button borders lie outside the title's rectangle.
    for (int y = titlePos.top; y < titlePos.bottom; ++y)
        for (int x = titlePos.left; x < titlePos.right; ++x)
            if (shot.RgbAt(x, y) == 0xFFFFFFu) ++white;
    EXPECT_GT(white, 20) << "no title text";

    DestroyWindow(hwnd);
    // Comes after DestroyWindow because the manager reads the archive in place. Replacing the
    // static setting keeps later tests from finding this archive.
    CPaintManagerUI::SetResourceZip(L"", false, nullptr);
}
