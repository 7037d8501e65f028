#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/log_capture.h"
#include "uiframework/core/controls/child_layout.h"
#include "uiframework/core/controls/vertical_layout.h"
#include "uiframework/core/markup/dialog_builder.h"
#include "uiframework/core/markup/skin_build_scope.h"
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

// Counts the controls of a tree and finds its deepest level.
void Survey(CControlUI* control, int depth, int& count, int& deepest) {
    ++count;
    if (depth > deepest) deepest = depth;
    auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
    if (container == nullptr) return;
    for (int i = 0; i < container->GetCount(); ++i) Survey(container->GetItemAt(i), depth + 1, count, deepest);
}

// The content of a child layout initialises as it joins the tree, so a file
// that holds a child layout of itself would fill itself without end; one
// whose content nests deep goes on from the depth the layout sits at.
TEST(ChildLayoutTest, AFileThatBuildsItselfStopsAndNestingCountsFromTheLayout) {
    testsupport::ScratchDir dir;
    const std::wstring oldPath = CPaintManagerUI::GetResourcePath();
    CPaintManagerUI::SetResourcePath(dir.Path().c_str());
    auto put = [&](const wchar_t* name, const std::string& text) {
        ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(name), text));
    };
    put(L"self.xml", "<Window><VerticalLayout><Control/><ChildLayout xmlfile=\"SELF.xml\"/></VerticalLayout></Window>");
    put(L"ping.xml", "<Window><VerticalLayout><ChildLayout xmlfile=\"pong.xml\"/></VerticalLayout></Window>");
    put(L"pong.xml", "<Window><VerticalLayout><ChildLayout xmlfile=\"ping.xml\"/></VerticalLayout></Window>");
    // Ten distinct files, each 100 levels deep with the next one at the bottom.
    for (int i = 0; i < 10; ++i) {
        std::string text = "<Window>";
        for (int level = 0; level < 100; ++level) text += "<VerticalLayout>";
        text += "<ChildLayout xmlfile=\"deep" + std::to_string(i + 1) + ".xml\"/>";
        for (int level = 0; level < 100; ++level) text += "</VerticalLayout>";
        put((L"deep" + std::to_wstring(i) + L".xml").c_str(), text + "</Window>");
    }
    struct Case {
        const wchar_t* file;
        int expectedControls;  // -1: any
        const char* expectedLog;
    };
    const Case cases[] = {
        // The window's own layout, its file once (a layout, a control, the
        // inner child layout), and that layout left empty.
        {L"self.xml", 1 + 3, "CChildLayoutUI SELF.xml skipped"},
        {L"ping.xml", 1 + 2 + 2, "CChildLayoutUI ping.xml skipped"},
        {L"deep0.xml", -1, "skipped: nested deeper than"},
    };
    for (const Case& c : cases) {
        skinuitest::FrameworkLogCapture log;
        CPaintManagerUI pm;
        skinuitest::HostWindow host(pm);
        CChildLayoutUI* layout = new CChildLayoutUI;
        layout->SetAttribute(L"xmlfile", c.file);
        CVerticalLayoutUI* root = new CVerticalLayoutUI;
        ASSERT_TRUE(pm.AttachRoot(root));
        ASSERT_TRUE(root->Add(layout));
        int count = 0, deepest = 0;
        Survey(layout, 1, count, deepest);
        if (c.expectedControls >= 0) {
            EXPECT_EQ(count, c.expectedControls) << c.file;
        }
        EXPECT_LE(deepest, CDialogBuilder::kMaxNestingDepth) << c.file;
        EXPECT_NE(log.Text().find(c.expectedLog), std::string::npos) << log.Text();
    }
    CPaintManagerUI::SetResourcePath(oldPath.c_str());
}

}  // namespace
