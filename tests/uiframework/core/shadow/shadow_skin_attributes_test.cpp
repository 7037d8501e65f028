// The <Window> attributes of a skin file that set up the window's shadow.
#include <gtest/gtest.h>

#include "tests/uiframework/support/host_window.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/markup/dialog_builder.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/shadow/shadow.h"

namespace SkinUI {
namespace {

// The builder is given the manager as its last argument, so the Window attributes land in that
// manager's shadow during Create, before a root is attached. The mixed spellings ShadowSharpness,
// SHOWSHADOW and True show that attribute names and the boolean value are read without regard to
// case.
TEST(ShadowSkinAttributesTest, WindowAttributesReachTheShadowAndItsWindowComesWithTheRoot) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm, 100, 60);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(
        L"<Window shadowsize=\"6\" ShadowSharpness=\"7\" shadowdarkness=\"25\" shadowposition=\"1,2\" "
        L"shadowcolor=\"#FF102030\" shadowcorner=\"1,2,3,4\" shadowimage=\"file='shadow.png'\" "
        L"SHOWSHADOW=\"True\"><Control/></Window>",
        nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    CShadowUI* shadow = pm.GetShadow();
    EXPECT_EQ(shadow->GetSize(), 6);
    EXPECT_EQ(shadow->GetSharpness(), 7u);
    EXPECT_EQ(shadow->GetDarkness(), 25u);
    EXPECT_EQ(shadow->GetPosition().x, 1);
    EXPECT_EQ(shadow->GetPosition().y, 2);
    EXPECT_EQ(shadow->GetColor(), 0xFF102030u);
    const RECT corner = shadow->GetShadowCorner();
    const RECT expected = {1, 2, 3, 4};
    EXPECT_TRUE(EqualRect(&corner, &expected));
    EXPECT_STREQ(shadow->GetImage(), L"file='shadow.png'");
    EXPECT_TRUE(shadow->IsImageMode());
    EXPECT_TRUE(shadow->IsShowShadow());
    // The show flag alone makes no window. One appears only when AttachRoot below hands the tree
    // to the manager, so the handle is checked on both sides of that call.
    EXPECT_EQ(shadow->GetHWND(), nullptr);
    pm.AttachRoot(root);
    EXPECT_NE(shadow->GetHWND(), nullptr);
}

// The numbers sit just past the limits: 36 where 35 is the last size, 256 where 255 is the last
// darkness. A refused attribute does not fail the build, so Create still returns a root.
TEST(ShadowSkinAttributesTest, ValuesOutOfRangeLeaveTheDefaults) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm, 100, 60);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(
        L"<Window shadowsize=\"36\" shadowsharpness=\"-1\" shadowdarkness=\"256\" shadowposition=\"0,-36\" "
        L"shadowcorner=\"0,0,-1,0\" showshadow=\"yes\"><Control/></Window>",
        nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    CShadowUI* shadow = pm.GetShadow();
    EXPECT_EQ(shadow->GetSize(), 0);
    EXPECT_EQ(shadow->GetSharpness(), 5u);
    EXPECT_EQ(shadow->GetDarkness(), 150u);
    EXPECT_EQ(shadow->GetPosition().y, 0);
    const RECT corner = shadow->GetShadowCorner();
    EXPECT_TRUE(IsRectEmpty(&corner) && corner.left == 0 && corner.top == 0);
    EXPECT_FALSE(shadow->IsShowShadow());
    // This root was never attached to the manager, so the test still owns it and has to delete it.
    delete root;
}

}  // namespace
}  // namespace SkinUI
