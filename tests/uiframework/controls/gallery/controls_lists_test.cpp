/*
 * Builds a list with a header, an extended list, a tree and a menu from one skin string and checks
 * their item counts and the list's selection. The extended list's rows carry no text in the skin,
 * so the test fills their columns in code before it paints. The painted window is printed into a
 * canvas, where full coverage and the colour of the selected row are checked, and then saved as a
 * PNG. The texts must be set before the paint, and the row's position is read after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/list.h"
#include "uiframework/controls/list_ex.h"
#include "uiframework/controls/list_text_ext_element.h"
#include "uiframework/controls/menu.h"
#include "uiframework/controls/tree_view.h"

using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;

namespace {

// The list with its header, the extended list, the tree and a menu's list in
// one window built from their skin tags, painted and saved as
// controls_lists.png in the build folder for people to look at.
const wchar_t kListsSkin[] =
    L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"13\" default=\"true\"/>"
    L"<Font id=\"1\" name=\"Liberation Sans\" size=\"13\" bold=\"true\"/>"
    L"<HorizontalLayout bkcolor=\"#FFF4F6F8\" inset=\"12,12,12,12\" childpadding=\"12\">"
    L"<VerticalLayout width=\"300\" childpadding=\"12\">"
    L"<List name=\"list\" height=\"130\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFB0B8C0\" bordersize=\"1\" "
    L"itemlinecolor=\"#FFE0E4E8\" itemshowrowline=\"true\" itemshowcolumnline=\"true\" headerbkimage=\"\">"
    L"<ListHeader height=\"24\" bkcolor=\"#FFE8ECF0\">"
    L"<ListHeaderItem text=\"Package\" font=\"1\" width=\"130\" sepwidth=\"1\"/>"
    L"<ListHeaderItem text=\"Size\" font=\"1\" width=\"70\"/>"
    L"<ListHeaderItem text=\"State\" font=\"1\" width=\"96\"/>"
    L"</ListHeader>"
    L"<ListContainerElement height=\"24\"><Label text=\"Quillory\" textpadding=\"6,0,0,0\"/>"
    L"<Label text=\"212 MB\"/><Label text=\"Downloading\"/></ListContainerElement>"
    L"<ListContainerElement height=\"24\" selected=\"true\"><Label text=\".NET 4.8\" textpadding=\"6,0,0,0\"/>"
    L"<Label text=\"58 MB\"/><Label text=\"Done\"/></ListContainerElement>"
    L"<ListContainerElement height=\"24\"><Label text=\"Lumahub\" textpadding=\"6,0,0,0\"/>"
    L"<Label text=\"31 MB\"/><Label text=\"Waiting\"/></ListContainerElement>"
    L"</List>"
    L"<ListEx name=\"listex\" height=\"106\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFB0B8C0\" bordersize=\"1\" "
    L"itemtextpadding=\"4,0,0,0\">"
    L"<ListHeader height=\"24\" bkcolor=\"#FFE8ECF0\">"
    L"<ListContainerHeaderItem text=\"On\" font=\"1\" width=\"50\" checkable=\"true\"/>"
    L"<ListContainerHeaderItem text=\"Name (editable)\" font=\"1\" width=\"140\" editable=\"true\"/>"
    L"<ListContainerHeaderItem text=\"Kind\" font=\"1\" width=\"106\" comboable=\"true\"/>"
    L"</ListHeader>"
    L"<ListTextExtElement name=\"x0\" height=\"24\"/><ListTextExtElement name=\"x1\" height=\"24\"/>"
    L"<ListTextExtElement name=\"x2\" height=\"24\"/>"
    L"</ListEx><Control/></VerticalLayout>"
    L"<TreeView name=\"tree\" width=\"170\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFB0B8C0\" bordersize=\"1\" "
    L"inset=\"4,4,4,4\">"
    L"<TreeNode text=\"Program Files\" folderattr=\"bkcolor=&quot;#FF8FB8F0&quot; padding=&quot;2,4,4,4&quot;\">"
    L"<TreeNode text=\"Quillory\" folderattr=\"bkcolor=&quot;#FF8FB8F0&quot; padding=&quot;2,4,4,4&quot;\">"
    L"<TreeNode text=\"bin\"/><TreeNode text=\"lang\"/></TreeNode>"
    L"<TreeNode text=\"Lumahub\"/></TreeNode>"
    L"<TreeNode text=\"Users\" folderattr=\"bkcolor=&quot;#FF8FB8F0&quot; padding=&quot;2,4,4,4&quot;\">"
    L"<TreeNode text=\"Public\"/></TreeNode>"
    L"</TreeView>"
    L"<Menu name=\"menu\" width=\"170\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FFB0B8C0\" bordersize=\"1\" "
    L"itemtextpadding=\"29,0,0,0\" inset=\"1,4,1,4\">"
    L"<MenuElement text=\"Open folder\" height=\"28\"/>"
    L"<MenuElement text=\"Show details\" height=\"28\" selected=\"true\"/>"
    L"<MenuElement linetype=\"true\"/>"
    L"<MenuElement text=\"Send report\" height=\"28\"/>"
    L"<MenuElement text=\"Quit\" height=\"28\" enabled=\"false\"/>"
    L"</Menu>"
    L"</HorizontalLayout></Window>";

TEST(ControlsLists, TheListsTreeAndMenuArePaintedAndThePictureIsSaved) {
    // Outlives the window declared after it, so tearing the window down is covered too.
    skinuitest::Watchdog dog(20000, "lists picture");
    ControlWindow window(kListsSkin, 700, 280);
    ASSERT_TRUE(window.IsBuilt()) << std::string(window.BuildError().begin(), window.BuildError().end());
    SkinUI::CListUI* list = window.Find<SkinUI::CListUI>(L"list");
    SkinUI::CListExUI* listEx = window.Find<SkinUI::CListExUI>(L"listex");
    SkinUI::CTreeViewUI* tree = window.Find<SkinUI::CTreeViewUI>(L"tree");
    SkinUI::CMenuUI* menu = window.Find<SkinUI::CMenuUI>(L"menu");
    // All four pointers are dereferenced below, so a missing control ends the test here.
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, listEx);
    ASSERT_NE(nullptr, tree);
    ASSERT_NE(nullptr, menu);
    // The three ListContainerElement rows count; the ListHeader, though also a child in the skin,
    // does not.
    EXPECT_EQ(3, list->GetCount());
    // The second row carries selected="true" in the skin, which makes the selection index 1.
    EXPECT_EQ(1, list->GetCurSel());
    // The tree counts nested nodes as well as the top ones: Program Files, Quillory, bin, lang,
    // Lumahub, Users and Public make 7, although only two stand directly under the TreeView.
    EXPECT_EQ(7, tree->GetCount());
    // The separator with linetype="true" is an item like the others: four texts and one line make
    // 5.
    EXPECT_EQ(5, menu->GetCount());
    // One line for each row: the text for column 1 first, then the one for column 2.
    const wchar_t* names[3][2] = {{L"Setup log", L"Text"}, {L"Crash dump", L"Binary"}, {L"Settings", L"XML"}};
    for (int i = 0; i < 3; ++i) {
        // The names x0, x1 and x2 in the skin are the loop index behind an "x"; a renamed row ends
        // the test here.
        auto* row = window.Find<SkinUI::CListTextExtElementUI>((L"x" + std::to_wstring(i)).c_str());
        ASSERT_NE(nullptr, row);
        // Columns count from 0. Column 0 belongs to the checkable header "On" and gets no text, so
        // the names start at column 1, the editable one, and the kinds go to column 2, the one
        // with the combo.
        row->SetColumnText(1, names[i][0]);
        row->SetColumnText(2, names[i][1]);
    }
    window.Paint();

    // Same size as the window, so the rectangle in the next check takes in the whole picture.
    PixelCanvas canvas(700, 280);
    window.PrintTo(canvas);
    EXPECT_EQ(0, canvas.CountInside({0, 0, 700, 280}, [](uint32_t p) { return p == PixelCanvas::kSentinel; }));
    // The selected row shows the list's selected colour.
    const RECT row = list->GetItemAt(1)->GetPos();
    // Samples a point three pixels in from the row's right edge and three below its top. The
    // item's position and the canvas share the window's coordinates, so no conversion is needed.
    // The mask drops the top byte and compares red, green and blue alone.
    EXPECT_EQ(0xC1E3FFu, canvas.At(row.right - 3, row.top + 3) & 0xFFFFFF);

    const std::wstring path = testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/controls_lists.png");
    ASSERT_TRUE(window.SaveScreenshot(path));
    // A very small file would mean that the picture was not really written; the pixels themselves
    // were checked above.
    EXPECT_GT(testsupport::ReadFileBytes(path).size(), 1000u);
}

}  // namespace
