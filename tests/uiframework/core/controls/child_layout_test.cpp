#include <gtest/gtest.h>

#include "tests/uiframework/support/host_window.h"
#include "uiframework/core/controls/child_layout.h"
#include "uiframework/core/controls/vertical_layout.h"
#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;

namespace {

// Controls initialise when they join a parent in a window's tree.
TEST(ChildLayoutTest, BuildsItsFileOnceWhenItJoinsTheTree) {
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm);
    CChildLayoutUI* layout = new CChildLayoutUI;
    layout->SetAttribute(L"XMLFILE",
                         L"<Window><HorizontalLayout name=\"inner\"><Control name=\"leaf\"/></HorizontalLayout></Window>");
    EXPECT_EQ(0, layout->GetCount());
    CVerticalLayoutUI* root = new CVerticalLayoutUI;
    ASSERT_TRUE(pm.AttachRoot(root));
    ASSERT_TRUE(root->Add(layout));
    ASSERT_EQ(1, layout->GetCount());
    EXPECT_EQ(pm.FindControl(L"inner"), layout->GetItemAt(0));
    ASSERT_NE(nullptr, pm.FindControl(L"leaf"));
    EXPECT_EQ(layout->GetItemAt(0), pm.FindControl(L"leaf")->GetParent());

    layout->SetAttribute(L"xmlfile", L"<Window><Control name=\"other\"/></Window>");
    EXPECT_EQ(1, layout->GetCount());
    EXPECT_EQ(nullptr, pm.FindControl(L"other"));
}

TEST(ChildLayoutTest, AFileThatCannotBeBuiltLeavesItEmpty) {
    const wchar_t* sources[] = {L"no-such-skin-file.xml", L"<HorizontalLayout", L""};
    for (const wchar_t* source : sources) {
        CPaintManagerUI pm;
        skinuitest::HostWindow host(pm);
        CChildLayoutUI* layout = new CChildLayoutUI;
        layout->SetAttribute(L"xmlfile", source);
        CVerticalLayoutUI* root = new CVerticalLayoutUI;
        ASSERT_TRUE(pm.AttachRoot(root));
        ASSERT_TRUE(root->Add(layout));
        EXPECT_EQ(0, layout->GetCount()) << "source " << static_cast<const void*>(source);
    }
}

TEST(ChildLayoutTest, AnswersTheContainerInterfaces) {
    CChildLayoutUI layout;
    EXPECT_STREQ(L"ChildLayoutUI", layout.GetClass());
    EXPECT_NE(nullptr, layout.GetInterface(L"childlayout"));
    EXPECT_NE(nullptr, layout.GetInterface(L"IContainer"));
    EXPECT_NE(nullptr, layout.GetInterface(L"Container"));
}

}  // namespace
