/*
 * Builds one window from an inline skin, paints it, and checks the result twice: by pixels in
 * memory and by the size of a saved picture. The same window feeds both checks, so it must be
 * built and painted before it is printed or saved. Pixel checks come first and catch blank areas
 * or a wrong bar, while the picture itself is left to the eye.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"

using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// One window with every text control, painted and saved as controls_text.png
// in the build folder for people to look at.
TEST(TextControlsScreenshot, PaintsEveryTextControlAndSavesThePicture) {
    skinuitest::Watchdog dog(20000, "text controls screenshot");
    ControlWindow window(
        L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"14\"/>"
        L"<Font id=\"1\" name=\"Liberation Sans\" size=\"16\" bold=\"true\"/>"
        L"<VerticalLayout bkcolor=\"#FFF4F6F8\" inset=\"16,12,16,12\" childpadding=\"10\">"
        L"<Label name=\"title\" text=\"Install Quillory\" font=\"1\" textcolor=\"#FF1A2B3C\" height=\"24\"/>"
        L"<Label name=\"hint\" text=\"A label that &lt;b&gt;wraps&lt;/b&gt; onto a second line when the text is long.\" "
        L"showhtml=\"true\" wordbreak=\"true\" font=\"0\" textcolor=\"#FF505A64\" height=\"40\"/>"
        L"<HorizontalLayout height=\"34\" childpadding=\"10\">"
        L"<Button name=\"install\" text=\"Install now\" font=\"1\" width=\"140\" textcolor=\"#FFFFFFFF\" "
        L"bkcolor=\"#FF2D7FF9\" hotbkcolor=\"#FF4A93FA\" pushedbkcolor=\"#FF1F66D1\" borderround=\"6,6\"/>"
        L"<Option name=\"typical\" text=\"Typical\" group=\"mode\" selected=\"true\" font=\"0\" width=\"90\" "
        L"bkcolor=\"#FFE0E4E8\" selectedbkcolor=\"#FFB8D4FF\"/>"
        L"<Option name=\"custom\" text=\"Custom\" group=\"mode\" font=\"0\" width=\"90\" bkcolor=\"#FFE0E4E8\" "
        L"selectedbkcolor=\"#FFB8D4FF\"/>"
        L"</HorizontalLayout>"
        L"<CheckBox name=\"agree\" text=\"I agree to the licence\" font=\"0\" height=\"22\" align=\"left\" "
        L"textpadding=\"4,0,0,0\" selectedtextcolor=\"#FF1F66D1\" selected=\"true\"/>"
        L"<Progress name=\"progress\" height=\"14\" value=\"62\" bkcolor=\"#FFD8DDE2\" forecolor=\"#FF2D7FF9\"/>"
        L"<Control/></VerticalLayout></Window>",
        420, 240);
    ASSERT_TRUE(window.IsBuilt());
    window.Paint();

    PixelCanvas canvas(420, 240);
    // A pixel that still holds kSentinel after this call was never drawn, so the count below must
    // be zero.
    window.PrintTo(canvas);
    // The whole client area is painted, and the bar shows its value.
    EXPECT_EQ(0, canvas.CountInside({0, 0, 420, 240}, [](uint32_t p) { return p == PixelCanvas::kSentinel; }));
    const RECT bar = window.Find(L"progress")->GetPos();
    // Integer division drops the fraction: a bar 388 pixels wide gives 388 * 62 / 100 = 240.
    // Offset 239 is then the last pixel in the fill colour and offset 240 the first in the
    // background colour. The mask removes the top byte, so only the colour itself is compared.
    const int filled = (bar.right - bar.left) * 62 / 100;
    EXPECT_EQ(0x2D7FF9u, canvas.At(bar.left + filled - 1, bar.top + 1) & 0xFFFFFF);
    EXPECT_EQ(0xD8DDE2u, canvas.At(bar.left + filled, bar.top + 1) & 0xFFFFFF);

    const std::wstring path = testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/controls_text.png");
    // Asserted, because the size check below needs a file to read.
    ASSERT_TRUE(window.SaveScreenshot(path));
    EXPECT_GT(testsupport::ReadFileBytes(path).size(), 1000u);
}

}  // namespace
