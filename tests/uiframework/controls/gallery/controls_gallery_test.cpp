/*
 * Turns a skin string into a window of installer controls and checks that the factory gave the
 * named ones it looks up the expected classes. The same window is then painted, printed into a
 * canvas of its own size to show that no pixel was left out, and saved as a PNG whose size is
 * checked. The order matters: the lookups need a built window, and the file can be read only after
 * it was saved. Fatal checks stand where later steps could not go on; the others let one run
 * report several failures.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/combo.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/option.h"
#include "uiframework/controls/progress.h"
#include "uiframework/controls/rich_edit.h"

using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// Every control an installer skin is made of, built by the factory from the
// skin's own tags (no creator), painted and saved as controls_gallery.png in
// the build folder for people to look at.
const wchar_t kGallerySkin[] =
    L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"14\"/>"
    L"<Font id=\"1\" name=\"Liberation Sans\" size=\"16\" bold=\"true\"/>"
    L"<VerticalLayout bkcolor=\"#FFF4F6F8\" inset=\"16,12,16,12\" childpadding=\"8\">"
    L"<Label name=\"title\" text=\"Install Quillory\" font=\"1\" textcolor=\"#FF1A2B3C\" height=\"24\"/>"
    L"<HorizontalLayout height=\"26\" childpadding=\"8\">"
    L"<Label text=\"Folder\" font=\"0\" width=\"72\"/>"
    L"<Edit name=\"folder\" text=\"C:\\Program Files\\Quillory\" font=\"0\" bkcolor=\"#FFFFFFFF\" "
    L"bordercolor=\"#FFB0B8C0\" bordersize=\"1\" textpadding=\"4,4,4,4\"/>"
    L"</HorizontalLayout>"
    L"<HorizontalLayout height=\"26\" childpadding=\"8\">"
    L"<Label text=\"Language\" font=\"0\" width=\"72\"/>"
    L"<Combo name=\"language\" font=\"0\" width=\"160\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFB0B8C0\" "
    L"bordersize=\"1\" textpadding=\"4,2,4,2\">"
    L"<ListLabelElement text=\"English\" height=\"22\" selected=\"true\"/>"
    L"<ListLabelElement text=\"Deutsch\" height=\"22\"/>"
    L"<ListLabelElement text=\"Français\" height=\"22\"/>"
    L"</Combo><Control/></HorizontalLayout>"
    L"<HorizontalLayout height=\"30\" childpadding=\"8\">"
    L"<Button name=\"install\" text=\"Install now\" font=\"1\" width=\"140\" textcolor=\"#FFFFFFFF\" "
    L"bkcolor=\"#FF2D7FF9\" borderround=\"6,6\"/>"
    L"<Option name=\"typical\" text=\"Typical\" group=\"mode\" selected=\"true\" font=\"0\" width=\"90\" "
    L"bkcolor=\"#FFE0E4E8\" selectedbkcolor=\"#FFB8D4FF\"/>"
    L"<Option name=\"custom\" text=\"Custom\" group=\"mode\" font=\"0\" width=\"90\" bkcolor=\"#FFE0E4E8\" "
    L"selectedbkcolor=\"#FFB8D4FF\"/>"
    L"</HorizontalLayout>"
    L"<CheckBox name=\"agree\" text=\"I agree to the licence\" font=\"0\" height=\"22\" align=\"left\" "
    L"selected=\"true\"/>"
    L"<Progress name=\"progress\" height=\"12\" value=\"62\" bkcolor=\"#FFD8DDE2\" forecolor=\"#FF2D7FF9\"/>"
    L"<RichEdit name=\"remark\" text=\"A remark in the windowless rich edit.\" font=\"0\" height=\"40\" "
    L"bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFB0B8C0\" bordersize=\"1\" inset=\"4,4,4,4\"/>"
    L"<Control/></VerticalLayout></Window>";

TEST(ControlsGallery, TheFactoryBuildsEveryInstallerControlAndThePictureIsSaved) {
    // Declared first, so it is destroyed last and covers building, painting and saving alike.
    skinuitest::Watchdog dog(20000, "controls gallery");
    ControlWindow window(kGallerySkin, 440, 300);
    // Stops here when the skin did not build, with the build error as the message, because the
    // lookups below would only repeat that failure.
    ASSERT_TRUE(window.IsBuilt()) << std::string(window.BuildError().begin(), window.BuildError().end());
    EXPECT_NE(window.Find<SkinUI::CLabelUI>(L"title"), nullptr);
    EXPECT_NE(window.Find<SkinUI::CEditUI>(L"folder"), nullptr);
    EXPECT_NE(window.Find<SkinUI::CButtonUI>(L"install"), nullptr);
    EXPECT_NE(window.Find<SkinUI::COptionUI>(L"custom"), nullptr);
    EXPECT_NE(window.Find<SkinUI::CCheckBoxUI>(L"agree"), nullptr);
    EXPECT_NE(window.Find<SkinUI::CProgressUI>(L"progress"), nullptr);
    EXPECT_NE(window.Find<SkinUI::CRichEditUI>(L"remark"), nullptr);
    // The combo is the one control used after its lookup, so a null here must end the test, while
    // the lookups above only record a failure.
    SkinUI::CComboUI* combo = window.Find<SkinUI::CComboUI>(L"language");
    ASSERT_NE(combo, nullptr);
    // The skin gives the combo three ListLabelElement children, and selected="true" on the first
    // one must arrive as index 0.
    EXPECT_EQ(3, combo->GetCount());
    EXPECT_EQ(0, combo->GetCurSel());
    window.Paint();

    // The canvas has the window's size, so the check below covers the full client picture: a pixel
    // that still holds the sentinel was not written by the print.
    PixelCanvas canvas(440, 300);
    window.PrintTo(canvas);
    EXPECT_EQ(0, canvas.CountInside({0, 0, 440, 300}, [](uint32_t p) { return p == PixelCanvas::kSentinel; }));

    // The converted path serves both the save and the reading back, so both steps mean the same
    // file.
    const std::wstring path = testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/controls_gallery.png");
    ASSERT_TRUE(window.SaveScreenshot(path));
    // Rules out an empty or cut-off file only; what the picture shows is left to the people who
    // look at it.
    EXPECT_GT(testsupport::ReadFileBytes(path).size(), 1000u);
}

}  // namespace
