// The combo box's arrow: the cell of the state cut out of the strip, no
// arrow for a description without a usable strip, and the selected text
// kept off the arrow.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/combo_box.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::BlueOf;
using skinuitest::GreenOf;
using skinuitest::PixelCanvas;
using skinuitest::RedOf;

namespace {

// The strip's five 20-pixel cells in their order: normal, hot, pushed,
// focused, disabled.
const uint32_t kCells[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
const uint32_t kNormalImage = 0xFF808080u;

struct TArrowFiles {
    TArrowFiles() {
        skinuitest::RgbaImage strip(100, 20, 0);
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 20; ++y) strip.Set(x, y, kCells[x / 20]);
        // A name that holds the word the strip is found by.
        path = dir.File(L"resource.png");
        grey = dir.File(L"grey.png");
        ok = testsupport::WriteFileBytes(path, skinuitest::EncodePng(strip)) &&
             testsupport::WriteFileBytes(grey, skinuitest::EncodePng(skinuitest::RgbaImage(4, 4, kNormalImage)));
    }
    testsupport::ScratchDir dir;
    std::wstring path;
    std::wstring grey;
    bool ok = false;
};

// A combo box "cmb" of 200 x 24 at the window's origin on white, with one
// selected item of the given text.
std::wstring ComboBoxSkin(const std::wstring& arrow, const std::wstring& grey, const std::wstring& text = L"W") {
    return L"<Window><VerticalLayout><ComboBox name=\"cmb\" width=\"200\" height=\"24\" bkcolor=\"#FFFFFFFF\" "
           L"normalimage=\"file='" + grey + L"'\" arrowimage=\"" + arrow + L"\">"
           L"<ListLabelElement name=\"i0\" text=\"" + text + L"\" selected=\"true\"/>"
           L"</ComboBox><Control/></VerticalLayout></Window>";
}

uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }

TEST(ComboBox, TheArrowShowsTheCellOfTheState) {
    skinuitest::Watchdog dog(30000, "combo box arrow cells");
    TArrowFiles files;
    ASSERT_TRUE(files.ok);
    const std::wstring arrow = L"file='" + files.path + L"' source='0,0,100,20'";
    struct Case {
        const char* what;
        int cell;
    };
    const Case cases[] = {{"normal", 0}, {"hot", 1}, {"focused", 3}, {"disabled", 4}};
    for (const Case& c : cases) {
        ControlWindow window(ComboBoxSkin(arrow, files.grey).c_str(), 240, 60);
        CComboBoxUI* combo = window.Find<CComboBoxUI>(L"cmb");
        ASSERT_NE(nullptr, combo) << window.BuildError();
        // The window gives its first tab stop the focus.
        if (c.cell != 3) window.Manager().SetFocus(nullptr);
        if (c.cell == 1) window.MouseMove(window.CenterOf(L"cmb"));
        if (c.cell == 3) combo->SetFocus();
        if (c.cell == 4) combo->SetEnabled(false);
        window.Paint();
        PixelCanvas canvas(240, 60);
        window.PrintTo(canvas);
        EXPECT_EQ(20, combo->GetArrowWidth()) << c.what;
        EXPECT_EQ(20 * 24, canvas.CountColourInside({180, 0, 200, 24}, kCells[c.cell])) << c.what;
        EXPECT_EQ(0xFFFFFFu, Rgb(canvas.At(179, 2))) << c.what << ": beside the arrow, the combo's own face";
        EXPECT_EQ(0, canvas.CountColourInside({0, 0, 240, 60}, kNormalImage)) << c.what << ": no state image";
    }
}

TEST(ComboBox, ADescriptionWithoutAUsableStripDrawsNoArrow) {
    skinuitest::Watchdog dog(30000, "combo box malformed arrows");
    TArrowFiles files;
    ASSERT_TRUE(files.ok);
    const std::wstring file = L"file='" + files.path + L"'";
    const std::wstring descriptions[] = {
        file,                                      // no source: only the file's name says "source"
        file + L" source='0,0,100,20",             // the value never ends
        file + L" source",                         // the key alone, at the very end
        file + L" source=",                        // nothing after it
        file + L" source='0,0,4,20'",              // narrower than five cells
        file + L" source='0,20,100,20'",           // no height
        L"source='0,0,100,20'",                    // no file
        L"resource.png",                           // a bare name
    };
    for (const std::wstring& arrow : descriptions) {
        SCOPED_TRACE(std::string(arrow.begin(), arrow.end()));
        ControlWindow window(ComboBoxSkin(arrow, files.grey).c_str(), 240, 60);
        CComboBoxUI* combo = window.Find<CComboBoxUI>(L"cmb");
        ASSERT_NE(nullptr, combo) << window.BuildError();
        PixelCanvas canvas(240, 60);
        window.PrintTo(canvas);
        EXPECT_EQ(0, combo->GetArrowWidth());
        for (uint32_t cell : kCells) EXPECT_EQ(0, canvas.CountColourInside({0, 0, 240, 60}, cell));
        EXPECT_EQ(0, canvas.CountColourInside({0, 0, 240, 60}, kNormalImage)) << "nor the combo's state image";
        // The arrow is still read as the combo's own attribute.
        EXPECT_EQ(arrow, std::wstring(combo->GetArrowImage().GetData()));
    }
}

TEST(ComboBox, TheSelectedTextStaysOffTheArrow) {
    skinuitest::Watchdog dog(30000, "combo box text");
    TArrowFiles files;
    ASSERT_TRUE(files.ok);
    ControlWindow window(
        ComboBoxSkin(L"file='" + files.path + L"' source='0,0,100,20'", L"", L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW").c_str(),
        240, 60);
    CComboBoxUI* combo = window.Find<CComboBoxUI>(L"cmb");
    ASSERT_NE(nullptr, combo) << window.BuildError();
    window.Manager().SetFocus(nullptr);
    EXPECT_EQ(0, combo->GetCurSel());
    PixelCanvas canvas(240, 60);
    window.PrintTo(canvas);
    auto dark = [](uint32_t p) { return RedOf(p) < 0x80 && GreenOf(p) < 0x80 && BlueOf(p) < 0x80; };
    EXPECT_GT(canvas.CountInside({0, 0, 180, 24}, dark), 0) << "the text is drawn";
    EXPECT_EQ(20 * 24, canvas.CountColourInside({180, 0, 200, 24}, kCells[0])) << "and the arrow is whole";
}

}  // namespace
