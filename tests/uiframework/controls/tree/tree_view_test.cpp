// The tree view: a tree built from a skin, folding and unfolding, checks
// that reach folded descendants, and nodes added and removed later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/option.h"
#include "uiframework/controls/tree_node.h"
#include "uiframework/controls/tree_view.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::TRecord;

namespace {

// a
//   a1
//     a1x
//     a1y
//   a2
// b
const wchar_t kTreeSkin[] =
    L"<Window><VerticalLayout><TreeView name=\"tree\" visiblecheckbtn=\"true\">"
    L"<TreeNode name=\"a\" text=\"a\">"
    L"<TreeNode name=\"a1\" text=\"a1\"><TreeNode name=\"a1x\" text=\"a1x\"/><TreeNode name=\"a1y\" text=\"a1y\"/>"
    L"</TreeNode>"
    L"<TreeNode name=\"a2\" text=\"a2\"><Label name=\"a2note\" text=\"note\" width=\"30\"/></TreeNode>"
    L"</TreeNode>"
    L"<TreeNode name=\"b\" text=\"b\"/>"
    L"</TreeView></VerticalLayout></Window>";

// Shared start for most of the tests: a window built from kTreeSkin and the tree found in it. The
// constructor cannot fail a test, so the tests check tree for null before they use it and print
// BuildError if the skin did not build.
struct TTreeFixture {
    TTreeFixture() : window(kTreeSkin, 320, 240) {
        // These notifications are kept out of Notes(). The double click notification is not in the
        // list, so the folding test can expect it as the sole record. The test of selection notes
        // needs itemselect and therefore sets up its own window.
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize", L"click", L"itemclick",
                       L"selectchanged", L"itemselect", L"itemactivate"});
        tree = window.Find<CTreeViewUI>(L"tree");
    }
    CTreeNodeUI* Node(const wchar_t* name) { return window.Find<CTreeNodeUI>(name); }
    // The names of the rows, in order.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        for (int i = 0; i < tree->GetCount(); ++i) rows.push_back(tree->GetItemAt(i)->GetName().GetData());
        return rows;
    }
    // Folded rows stay in the tree and still count in GetCount; they are merely invisible.
    // Comparing this with Rows() tells folding apart from removal.
    std::vector<std::wstring> VisibleRows() const {
        std::vector<std::wstring> rows;
        for (int i = 0; i < tree->GetCount(); ++i)
            if (tree->GetItemAt(i)->IsVisible()) rows.push_back(tree->GetItemAt(i)->GetName().GetData());
        return rows;
    }
    // Includes folded rows, so checks that reach hidden descendants can be seen. The interface
    // pointer is used without a null test, so each row in the tree must be a TreeNode.
    std::vector<std::wstring> CheckedRows() const {
        std::vector<std::wstring> rows;
        for (int i = 0; i < tree->GetCount(); ++i) {
            CTreeNodeUI* node = static_cast<CTreeNodeUI*>(tree->GetItemAt(i)->GetInterface(L"TreeNode"));
            if (node->IsCheckBoxSelected()) rows.push_back(node->GetName().GetData());
        }
        return rows;
    }
    // Sends a whole click through the window at the centre of the part, which must therefore be on
    // screen. The point is worked out before the first event, because rc refers to the part's own
    // rectangle and a click that folds rows may change it.
    void ClickPart(CControlUI* part) {
        const RECT& rc = part->GetPos();
        const POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        window.MouseMove(pt);
        window.MouseDown(pt);
        window.MouseUp(pt);
        window.Paint();
    }
    ControlWindow window;
    // Found in the window's control tree and not deleted here; it must not be used after window is
    // gone.
    CTreeViewUI* tree;
};

typedef std::vector<std::wstring> Names;

// The expected values follow the nesting in kTreeSkin: a row comes right after its parent, and
// before the parent's next child.
TEST(TreeView, ASkinBuildsTheRowsDepthFirstIndentedByDepth) {
    skinuitest::Watchdog dog(20000, "tree from a skin");
    TTreeFixture f;
    ASSERT_NE(nullptr, f.tree) << f.window.BuildError();
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((Names{L"a", L"a1", L"a1x", L"a1y", L"a2", L"b"}), f.Rows());
    struct Case {
        const wchar_t* name;
        int depth;
        const wchar_t* parent;
        int children;
    };
    // A null parent marks a top node. The Label inside a2 is not a child node, so a2 expects 0
    // children.
    const Case cases[] = {{L"a", 0, nullptr, 2}, {L"a1", 1, L"a", 2}, {L"a1x", 2, L"a1", 0},
                          {L"a1y", 2, L"a1", 0}, {L"a2", 1, L"a", 0},  {L"b", 0, nullptr, 0}};
    for (const Case& c : cases) {
        CTreeNodeUI* node = f.Node(c.name);
        ASSERT_NE(nullptr, node);
        // Narrows the name character by character for the failure message, which works because the
        // names are plain ASCII.
        const std::string what(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(c.depth, node->GetDepth()) << what;
        // Depth 0 gives 2, depth 1 gives 18 and depth 2 gives 34.
        EXPECT_EQ(2 + 16 * c.depth, node->GetDottedLine()->GetFixedWidth()) << what;
        EXPECT_EQ(c.depth > 0, node->GetDottedLine()->IsVisible()) << what;
        EXPECT_EQ(c.parent != nullptr ? f.Node(c.parent) : nullptr, node->GetParentNode()) << what;
        EXPECT_EQ(c.children, node->GetCountChild()) << what;
        EXPECT_EQ(f.tree, node->GetTreeView()) << what;
        EXPECT_EQ(std::wstring(c.name), node->GetItemText().GetData()) << what;
        // The indent shows on the screen: the item text starts one step per level further right.
        const int indent = node->GetItemButton()->GetPos().left - node->GetPos().left;
        // A top row hides its dotted line, so that line's 2 pixels take no room there, while
        // deeper rows do show them. The 2 is taken off before comparing: at depth 1 the button
        // starts 18 pixels further right than in row a, and 18 - 2 = 16 is one step.
        EXPECT_EQ(f.Node(L"a")->GetItemButton()->GetPos().left - f.Node(L"a")->GetPos().left + 16 * c.depth,
                  indent - (c.depth > 0 ? 2 : 0))
            << what;
    }
    // Any other control in a node goes into its row after the four parts.
    CControlUI* note = f.window.Find(L"a2note");
    ASSERT_NE(nullptr, note);
    EXPECT_EQ(f.Node(L"a2")->GetRowLayout(), note->GetParent());
    // Indexes count from 0, so the four parts hold 0 to 3 and the note is the fifth item.
    EXPECT_EQ(4, f.Node(L"a2")->GetRowLayout()->GetItemIndex(note));
    EXPECT_FALSE(f.tree->GetHeader()->IsVisible());
    EXPECT_EQ(ListTypeTree, f.tree->GetListType());
}

TEST(TreeView, FoldingHidesTheSubtreeAndUnfoldingShowsItDownToFoldedNodes) {
    skinuitest::Watchdog dog(30000, "tree folding");
    TTreeFixture f;
    ASSERT_NE(nullptr, f.tree) << f.window.BuildError();
    struct Step {
        const char* what;
        const wchar_t* node;
        bool doubleClick;  // else a click on the folder button
        Names visible;
    };
    // The steps run on one window and build on each other, so their order matters. Folding a1
    // first is what lets the third step show that unfolding a does not unfold a1 as well.
    const Step steps[] = {
        {"fold a1", L"a1", false, {L"a", L"a1", L"a2", L"b"}},
        {"fold a", L"a", false, {L"a", L"b"}},
        {"unfold a: a1 stays folded", L"a", false, {L"a", L"a1", L"a2", L"b"}},
        {"unfold a1 by a double click", L"a1", true, {L"a", L"a1", L"a1x", L"a1y", L"a2", L"b"}},
        {"fold a by a double click", L"a", true, {L"a", L"b"}},
    };
    for (const Step& s : steps) {
        CTreeNodeUI* node = f.Node(s.node);
        // Drops what earlier steps left, so the double click step sees only its own notification.
        f.window.Notes().Clear();
        if (s.doubleClick) {
            // The double click goes to the item text, not to the folder button, so it tests the
            // second way to fold.
            const RECT& rc = node->GetItemButton()->GetPos();
            f.window.DoubleClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
            f.window.Paint();
            EXPECT_RECORDS(f.window.Notes(), std::vector<TRecord>{{L"notify treeitemdbclick", s.node, 0}});
        } else {
            f.ClickPart(node->GetFolderButton());
        }
        EXPECT_EQ(s.visible, f.VisibleRows()) << s.what;
        // A selected folder button means a folded node. Both ways of folding must keep the button
        // and the node's state in step.
        EXPECT_EQ(node->GetFolderButton()->IsSelected(), !node->IsExpanded()) << s.what;
    }
}

TEST(TreeView, CheckingANodeChecksItsWholeSubtreeFoldedOrNot) {
    skinuitest::Watchdog dog(30000, "tree checks");
    TTreeFixture f;
    ASSERT_NE(nullptr, f.tree) << f.window.BuildError();
    // a1 goes first: once a is folded, the row of a1 is hidden and its folder button can no longer
    // be clicked.
    f.ClickPart(f.Node(L"a1")->GetFolderButton());
    f.ClickPart(f.Node(L"a")->GetFolderButton());
    ASSERT_EQ((Names{L"a", L"b"}), f.VisibleRows());
    // Only a is clicked, while its four descendants are hidden. They must be checked too, and b,
    // outside the subtree, must not.
    f.ClickPart(f.Node(L"a")->GetCheckBox());
    EXPECT_EQ((Names{L"a", L"a1", L"a1x", L"a1y", L"a2"}), f.CheckedRows());
    // The row of a1 is folded away, so its box is set by code instead of by a click. Clearing it
    // clears a1x and a1y, but neither the parent a nor the sibling a2 changes.
    f.Node(L"a1")->GetCheckBox()->SetSelected(false, true);
    EXPECT_EQ((Names{L"a", L"a2"}), f.CheckedRows());
    // Works on the whole tree, so b is checked as well.
    f.tree->SetItemCheckBox(true);
    EXPECT_EQ((Names{L"a", L"a1", L"a1x", L"a1y", L"a2", L"b"}), f.CheckedRows());
}

TEST(TreeView, RemovingANodeTakesItsSubtreeAndLeavesItsParent) {
    skinuitest::Watchdog dog(30000, "tree removal");
    TTreeFixture f;
    ASSERT_NE(nullptr, f.tree) << f.window.BuildError();
    // This pointer stays good through the test because a itself is never removed.
    CTreeNodeUI* a = f.Node(L"a");
    ASSERT_TRUE(f.tree->RemoveNode(f.Node(L"a1")));
    EXPECT_EQ((Names{L"a", L"a2", L"b"}), f.Rows());
    // Asserted, since the next line reads child 0. The parent's own child list must shrink along
    // with the rows.
    ASSERT_EQ(1, a->GetCountChild());
    EXPECT_EQ(f.Node(L"a2"), a->GetChildNode(0));
    // Folding the parent afterwards reaches only its remaining child.
    f.ClickPart(a->GetFolderButton());
    EXPECT_EQ((Names{L"a", L"b"}), f.VisibleRows());
    f.ClickPart(a->GetFolderButton());
    EXPECT_EQ((Names{L"a", L"a2", L"b"}), f.VisibleRows());

    // Through the container: a row index, then bad arguments.
    ASSERT_TRUE(f.tree->RemoveAt(1));
    // Row 1 was a2. Removing by row index must also take the node out of its parent, so a has no
    // children left.
    EXPECT_EQ((Names{L"a", L"b"}), f.Rows());
    EXPECT_EQ(0, a->GetCountChild());
    // Two rows remain, so 7 lies past the end and -1 before the start. Both are refused.
    EXPECT_FALSE(f.tree->RemoveAt(7));
    EXPECT_FALSE(f.tree->RemoveAt(-1));
    EXPECT_FALSE(f.tree->RemoveNode(nullptr));
    // A node that belongs to no tree, and below it a control that is no node at all. Both live on
    // the stack, so RemoveNode has to refuse them without deleting them.
    CTreeNodeUI foreign;
    EXPECT_FALSE(f.tree->RemoveNode(&foreign));
    CLabelUI label;
    EXPECT_FALSE(f.tree->RemoveNode(&label));
    EXPECT_EQ((Names{L"a", L"b"}), f.Rows());
}

// Removing a subtree that holds the selection announces one selection, the
// one the list keeps when the subtree has gone, never the rows on their way
// out; a selection outside the subtree stays quiet and keeps its row.
TEST(TreeView, RemovingASubtreeWithTheSelectionSelectsOnceAfterwards) {
    skinuitest::Watchdog dog(30000, "tree removal selection");
    const struct {
        const char* what;
        const wchar_t* selected;
        const wchar_t* removed;
        bool throughParent;  // the parent node's Remove, not the tree's
        Names rows;
        std::vector<TRecord> notes;
        const wchar_t* selectedAfter;
    } cases[] = {
        {"the selection deep in the subtree", L"a1y", L"a1", false, {L"a", L"a2", L"b"},
         {{L"notify itemselect", L"tree", 0}}, L"a"},
        {"through the parent node", L"a1x", L"a1", true, {L"a", L"a2", L"b"}, {{L"notify itemselect", L"tree", 0}},
         L"a"},
        {"the whole first subtree", L"a2", L"a", false, {L"b"}, {{L"notify itemselect", L"tree", 0}}, L"b"},
        {"the selection outside", L"b", L"a1", false, {L"a", L"a2", L"b"}, {}, L"b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, because a removal changes the tree for good.
        ControlWindow window(kTreeSkin, 320, 240);
        // Unlike the fixture's list, this one leaves out itemselect, which is the notification
        // under test.
        window.Ignore({L"setfocus", L"killfocus", L"windowinit", L"windowsize", L"click", L"itemclick",
                       L"selectchanged", L"itemactivate"});
        CTreeViewUI* tree = window.Find<CTreeViewUI>(L"tree");
        ASSERT_NE(nullptr, tree) << window.BuildError();
        // Valid only until the removal, because in the first three cases the selected node goes
        // with the subtree. The result is therefore compared by name and not by pointer.
        CTreeNodeUI* selected = window.Find<CTreeNodeUI>(c.selected);
        CTreeNodeUI* removed = window.Find<CTreeNodeUI>(c.removed);
        ASSERT_TRUE(tree->SelectItem(tree->GetItemIndex(selected)));
        // The selection made above may leave a note of its own; clearing here leaves only what the
        // removal causes.
        window.Notes().Clear();
        if (c.throughParent) {
            ASSERT_TRUE(removed->GetParentNode()->Remove(removed));
        } else {
            ASSERT_TRUE(tree->RemoveNode(removed));
        }
        Names rows;
        for (int i = 0; i < tree->GetCount(); ++i) rows.push_back(tree->GetItemAt(i)->GetName().GetData());
        EXPECT_EQ(c.rows, rows);
        EXPECT_RECORDS(window.Notes(), c.notes);
        // Asserted, because the index is used on the next line. The index may move while the
        // selection stays: b starts at row 5, and removing a1 with its two children takes three
        // rows, so b is then row 2.
        ASSERT_GE(tree->GetCurSel(), 0);
        EXPECT_EQ(std::wstring(c.selectedAfter), tree->GetItemAt(tree->GetCurSel())->GetName().GetData());
    }
}

TEST(TreeView, NodesAddedLaterTakeTheirPlaceAndIndent) {
    skinuitest::Watchdog dog(30000, "tree insertion");
    TTreeFixture f;
    ASSERT_NE(nullptr, f.tree) << f.window.BuildError();
    CTreeNodeUI* a = f.Node(L"a");
    // Appended to a: after a's last descendant, before b.
    CTreeNodeUI* last = new CTreeNodeUI;
    last->SetName(L"a3");
    // The new row must go below the whole subtree of a, not directly below a.
    ASSERT_TRUE(a->Add(last));
    // At a's first place, with a child of its own made beforehand.
    CTreeNodeUI* first = new CTreeNodeUI;
    first->SetName(L"a0");
    // The child is attached while first is still outside any tree. Its depth, indent and tree can
    // therefore only become right when first itself is added.
    CTreeNodeUI* grandchild = new CTreeNodeUI(first);
    grandchild->SetName(L"a0x");
    // Child place 0 is row 1, directly below a, and a0x comes along as row 2.
    ASSERT_TRUE(a->AddAt(first, 0));
    // At the end of a's children through AddAt.
    CTreeNodeUI* end = new CTreeNodeUI;
    end->SetName(L"a4");
    // a has four children by now (a0, a1, a2, a3), so 99 is past the end and the node is appended
    // rather than refused.
    ASSERT_TRUE(a->AddAt(end, 99));
    EXPECT_EQ((Names{L"a", L"a0", L"a0x", L"a1", L"a1x", L"a1y", L"a2", L"a3", L"a4", L"b"}), f.Rows());
    // One level deep gives 2 + 16 = 18; the grandchild, two levels deep, gives 2 + 32 = 34.
    EXPECT_EQ(18, first->GetDottedLine()->GetFixedWidth());
    EXPECT_EQ(34, grandchild->GetDottedLine()->GetFixedWidth());
    EXPECT_EQ(f.tree, grandchild->GetTreeView());
    EXPECT_EQ(2, grandchild->GetTreeIndex());
    EXPECT_FALSE(a->Add(first)) << "a child already";

    // The new rows fold with their parent.
    f.ClickPart(a->GetFolderButton());
    // One click hides all eight descendants of a, including a0x, which was never added to a
    // directly.
    EXPECT_EQ((Names{L"a", L"b"}), f.VisibleRows());
}

}  // namespace
