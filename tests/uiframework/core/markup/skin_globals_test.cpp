/*
 * Checks what a skin hands to the paint manager besides its controls: the attributes of the Window
 * element, and the fonts, images, defaults and styles written beside the controls. A test passes
 * its manager to Create, deletes or attaches the root, and then asks the manager for what was
 * registered. Window attributes need a host window on the manager, while fonts, defaults and
 * styles do without one. Each skin also holds a Control, because Create returns null for a
 * document that builds none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/uiframework/support/host_window.h"
#include "tests/support/test_paths.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/window_capture.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/markup/dialog_builder.h"
#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/paint/screen_limit.h"
#include "uiframework/core/render/render_engine.h"

using namespace SkinUI;

namespace {

// Drops the upper half of each wide character, which loses nothing for the ASCII text put into the
// failure messages.
std::string NarrowText(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// One <Window> attribute as written in a skin and what the manager shows
// afterwards; "applied" false means the manager must keep its default.
struct WindowAttributeCase {
    const wchar_t* attribute;
    // Must return true for a case to pass. Where an attribute must have no effect, the check
    // negates the getter itself, as the Layered and NoActivate cases do.
    std::function<bool(CPaintManagerUI&)> applied;
};

TEST(SkinWindowAttributes, EachAttributeReachesTheManager) {
    // The table pins down which spellings count. SIZE and Opacity work like their lower-case forms
    // and alpha is a second name for opacity, but Layered and NoActivate are ignored. Colours are
    // read with or without the leading #, and a layeredimage makes the window layered by itself.
    // The unknown attribute only has to leave the build intact.
    const WindowAttributeCase cases[] = {
        {L"size=\"320,240\"", [](CPaintManagerUI& pm) { return pm.GetInitSize().cx == 320 && pm.GetInitSize().cy == 240; }},
        {L"SIZE=\"320,240\"", [](CPaintManagerUI& pm) { return pm.GetInitSize().cx == 320; }},
        {L"sizebox=\"1,2,3,4\"", [](CPaintManagerUI& pm) { RECT r = pm.GetSizeBox(); return r.left == 1 && r.top == 2 && r.right == 3 && r.bottom == 4; }},
        {L"caption=\"0,0,0,30\"", [](CPaintManagerUI& pm) { return pm.GetCaptionRect().bottom == 30; }},
        {L"roundcorner=\"5,6\"", [](CPaintManagerUI& pm) { return pm.GetRoundCorner().cx == 5 && pm.GetRoundCorner().cy == 6; }},
        {L"mininfo=\"100,80\"", [](CPaintManagerUI& pm) { return pm.GetMinInfo().cx == 100 && pm.GetMinInfo().cy == 80; }},
        {L"maxinfo=\"900,700\"", [](CPaintManagerUI& pm) { return pm.GetMaxInfo().cx == 900 && pm.GetMaxInfo().cy == 700; }},
        {L"opacity=\"128\"", [](CPaintManagerUI& pm) { return pm.GetOpacity() == 128; }},
        {L"Opacity=\"128\"", [](CPaintManagerUI& pm) { return pm.GetOpacity() == 128; }},
        {L"alpha=\"77\"", [](CPaintManagerUI& pm) { return pm.GetOpacity() == 77; }},
        {L"layered=\"true\"", [](CPaintManagerUI& pm) { return pm.IsLayered(); }},
        {L"bktrans=\"TRUE\"", [](CPaintManagerUI& pm) { return pm.IsLayered(); }},
        {L"Layered=\"true\"", [](CPaintManagerUI& pm) { return !pm.IsLayered(); }},
        {L"layeredimage=\"file='bk.png'\"", [](CPaintManagerUI& pm) { return pm.IsLayered() && std::wstring(pm.GetLayeredImage()) == L"file='bk.png'"; }},
        {L"noactivate=\"true\"", [](CPaintManagerUI& pm) { return pm.IsNoActivate(); }},
        {L"NoActivate=\"true\"", [](CPaintManagerUI& pm) { return !pm.IsNoActivate(); }},
        {L"disabledfontcolor=\"#FF010203\"", [](CPaintManagerUI& pm) { return pm.GetDefaultDisabledColor() == 0xFF010203; }},
        {L"defaultfontcolor=\"FF040506\"", [](CPaintManagerUI& pm) { return pm.GetDefaultFontColor() == 0xFF040506; }},
        {L"linkfontcolor=\"#FF070809\"", [](CPaintManagerUI& pm) { return pm.GetDefaultLinkFontColor() == 0xFF070809; }},
        {L"linkhoverfontcolor=\"#FF0A0B0C\"", [](CPaintManagerUI& pm) { return pm.GetDefaultLinkHoverFontColor() == 0xFF0A0B0C; }},
        {L"selectedcolor=\"#FF0D0E0F\"", [](CPaintManagerUI& pm) { return pm.GetDefaultSelectedBkColor() == 0xFF0D0E0F; }},
        {L"gdiplustext=\"true\"", [](CPaintManagerUI& pm) { return pm.IsUseGdiplusText(); }},
        {L"textrenderinghint=\"4\"", [](CPaintManagerUI& pm) { return pm.GetTextRenderingHint() == 4; }},
        {L"tooltiphovertime=\"900\"", [](CPaintManagerUI& pm) { return pm.GetHoverTime() == 900; }},
        {L"nosuchattribute=\"1\"", [](CPaintManagerUI&) { return true; }},
    };
    for (const WindowAttributeCase& c : cases) {
        // A new manager and window for each case, so that a value set by one attribute cannot
        // satisfy the check of another.
        CPaintManagerUI pm;
        skinuitest::HostWindow host(pm);
        const std::wstring skin = std::wstring(L"<Window ") + c.attribute + L"><Control/></Window>";
        CDialogBuilder builder;
        CControlUI* root = builder.Create(skin.c_str(), nullptr, nullptr, &pm);
        EXPECT_NE(root, nullptr) << NarrowText(c.attribute);
        EXPECT_TRUE(c.applied(pm)) << NarrowText(c.attribute);
        delete root;
    }
}

// A window's offscreen bitmap and its fills follow the window's size: sizes
// beyond any screen are clamped to the largest window a screen shows.
TEST(SkinWindowAttributes, WindowSizesAreClampedToWhatAScreenCanShow) {
    skinuitest::Watchdog watchdog(60000, "a window 2147483647 pixels high");
    // The limit is asked for at run time, so the expectations below follow the machine the test
    // runs on.
    const SIZE largest = GetLargestWindowSize();
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(
        L"<Window size=\"16384,2147483647\" mininfo=\"-5,2147483647\" maxinfo=\"99999,-99999\">"
        L"<Control bkcolor=\"#80FF0000\"/></Window>",
        nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    // A width of 16384 may lie below the limit, and then it is kept as written. The height of
    // 2147483647 is cut to the limit.
    EXPECT_EQ(std::min(16384L, largest.cx), pm.GetInitSize().cx);
    EXPECT_EQ(largest.cy, pm.GetInitSize().cy);
    // Negative values become 0 and are not turned into large ones: -5 here, and -99999 for the
    // maximum height.
    EXPECT_EQ(0, pm.GetMinInfo().cx);
    EXPECT_EQ(largest.cy, pm.GetMinInfo().cy);
    EXPECT_EQ(largest.cx, pm.GetMaxInfo().cx);
    EXPECT_EQ(0, pm.GetMaxInfo().cy);
    RECT rc = {};
    ::GetWindowRect(host.Get(), &rc);
    // The real window has to obey the limit too, not just the numbers the manager stores.
    EXPECT_LE(rc.right - rc.left, largest.cx);
    EXPECT_LE(rc.bottom - rc.top, largest.cy);
    // Hands the tree to the manager, so this test has no delete for the root.
    ASSERT_TRUE(pm.AttachRoot(root));
    ::ShowWindow(host.Get(), SW_SHOWNOACTIVATE);
    ::UpdateWindow(host.Get());
    const skinuitest::WindowPixels capture = skinuitest::CaptureClient(host.Get(), 0xFFFFFFFFu);
    ASSERT_TRUE(capture.IsValid());
    // Red with alpha 0x80, that is 128 of 255, over white: red stays 255, while green and blue
    // keep 255 - 128 = 127, which is 0x7F.
    EXPECT_EQ(0xFF7F7Fu, capture.RgbAt(capture.width / 2, capture.height / 2));
}

// Two conditions are tried one at a time: a Window root on a manager without a window, and a
// manager with a window but a root called Dialog. In both the hover time must not become 900.
TEST(SkinWindowAttributes, OnlyAWindowRootWithAWindowTakesThem) {
    {
        CPaintManagerUI pm;  // no window
        CDialogBuilder builder;
        // Create may return a root or null, and the delete takes either.
        delete builder.Create(L"<Window tooltiphovertime=\"900\"><Control/></Window>", nullptr, nullptr, &pm);
        EXPECT_NE(pm.GetHoverTime(), 900);
    }
    {
        CPaintManagerUI pm;
        skinuitest::HostWindow host(pm);
        CDialogBuilder builder;
        delete builder.Create(L"<Dialog tooltiphovertime=\"900\"><Control/></Dialog>", nullptr, nullptr, &pm);
        EXPECT_NE(pm.GetHoverTime(), 900);
    }
}

TEST(SkinGlobalElements, FontsReachTheManagerWithTheirDefaults) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    const wchar_t* skin =
        L"<Window>"
        L"<Font id=\"1\" name=\"Arial\" size=\"15\" bold=\"TRUE\" italic=\"true\" underline=\"false\"/>"
        L"<FONT ID=\"2\" name=\"Tahoma\"/>"
        L"<Font name=\"Tahoma\" size=\"17\" default=\"true\"/>"
        L"<Control/></Window>";
    CControlUI* root = builder.Create(skin, nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    delete root;

    // The tree is already deleted at this point, so the fonts must belong to the manager and not
    // to the controls.
    TFontData* first = pm.GetFontData(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->faceName, L"Arial");
    EXPECT_EQ(first->size, 15);
    EXPECT_TRUE(first->bold);
    EXPECT_TRUE(first->italic);
    EXPECT_FALSE(first->underline);

    TFontData* second = pm.GetFontData(2);
    ASSERT_NE(second, nullptr);
    // The element is written as FONT with the attribute ID, so finding it under 2 also shows that
    // case does not matter for these names.
    EXPECT_EQ(second->size, 12);  // no size given

    // A default font without an id changes the default and registers no id.
    TFontData* byDefault = pm.GetDefaultFontData();
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->faceName, L"Tahoma");
    EXPECT_EQ(byDefault->size, 17);
    // An id that was never registered, here -1, gives the default font and not null.
    EXPECT_EQ(pm.GetFontData(-1), pm.GetDefaultFontData());
}

TEST(SkinGlobalElements, DefaultsAndStylesNeedANameAndNeverBecomeControls) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    const wchar_t* skin =
        L"<Window>"
        L"<Default name=\"Button\" value=\"height=&quot;30&quot;\"/>"
        L"<Default value=\"width=&quot;1&quot;\"/>"
        L"<Style name=\"big\" value=\"width=&quot;200&quot;\"/>"
        L"<style NAME=\"empty\"/>"
        L"<Import/>"
        L"<Control name=\"only\"/></Window>";
    CControlUI* root = builder.Create(skin, nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    // Create returns the first control, so getting "only" shows that none of the five elements
    // before it was taken for one.
    EXPECT_EQ(root->GetName(), L"only");
    delete root;
    ASSERT_NE(pm.GetDefaultAttributes(L"Button"), nullptr);
    // The &quot; of the skin arrives as a plain quote, so the stored text can be parsed as an
    // attribute list.
    EXPECT_STREQ(pm.GetDefaultAttributes(L"Button"), L"height=\"30\"");
    ASSERT_NE(pm.GetStyle(L"big"), nullptr);
    EXPECT_STREQ(pm.GetStyle(L"big"), L"width=\"200\"");
    // A style with a name but no value is stored as an empty text. Null would mean that the style
    // is not known at all.
    ASSERT_NE(pm.GetStyle(L"empty"), nullptr);
    EXPECT_STREQ(pm.GetStyle(L"empty"), L"");
}

TEST(SkinGlobalElements, ASkinWithEveryGlobalElement) {
    testsupport::ScratchDir dir;
    // Writes an image of 2 by 2 pixels in one colour. The small width is what later shows that the
    // file was really read.
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"dot.png"),
                                            skinuitest::EncodePng(skinuitest::RgbaImage(2, 2, 0xFF112233))));
    // There is no fixture here to restore the static path, so the test keeps the old one itself.
    const std::wstring oldPath = CPaintManagerUI::GetResourcePath();
    CPaintManagerUI::SetResourcePath(dir.Path().c_str());
    const std::wstring fontFile =
        testsupport::WinePath("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    const std::wstring skin =
        L"<Window size=\"50,40\">"
        L"<Image name=\"dot.png\" mask=\"#FF112233\"/>"
        L"<Image restype=\"PNG\"/>"
        L"<Font id=\"3\" name=\"DejaVu Sans Mono\" size=\"11\"/>"
        L"<Default name=\"Control\" value=\"tooltip=&quot;t&quot;\"/>"
        L"<Style name=\"s\" value=\"userdata=&quot;u&quot;\"/>"
        L"<Import fontfile=\"missing.ttf\" FontFile=\"" + fontFile + L"\"/>"
        L"<Control name=\"c\" style=\"s\"/></Window>";
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skin.c_str(), nullptr, nullptr, &pm);
    // Restored right after the build and before the first ASSERT on its result, which could leave
    // the test early.
    CPaintManagerUI::SetResourcePath(oldPath.c_str());
    ASSERT_NE(root, nullptr);
    // The tooltip comes from the Default for Control and the userdata from style s, so both were
    // registered before the control was read.
    EXPECT_EQ(root->GetToolTip(), L"t");
    EXPECT_EQ(root->GetUserData(), L"u");
    delete root;
    // Looked up by the name used in the skin, after the tree is gone. The second Image element has
    // no name and must not disturb this one.
    TImageData* image = pm.FindImage(L"dot.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->mask, 0xFF112233u);
    EXPECT_NE(pm.GetFontData(3), nullptr);
    EXPECT_EQ(pm.GetInitSize().cx, 50);
}

// With no manager there is nowhere to keep a font or a style, so both are passed over and "c"
// still becomes the root.
TEST(SkinGlobalElements, WithoutAManagerTheyAreSkipped) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"<Window><Font id=\"1\"/><Style name=\"s\" value=\"\"/><Control name=\"c\"/></Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"c");
    delete root;
}

}  // namespace
