/*
 * Checks how a tile layout divides its width into columns and sets its children into rows. A table
 * of cases gives the attributes, the area and the fixed child sizes, and one test builds a new
 * layout for each case and compares the resulting rectangles. A second test covers the parsing of
 * the attributes and the names the class answers to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/core/controls/stack_layout_cases.h"
#include "uiframework/core/controls/tile_layout.h"

using namespace SkinUI;
using stacktest::RectText;

namespace {

// Expected rectangles pair with children by index. A null itemsize or columns means the attribute
// is not set at all, which differs from setting it to 0.
struct TileCase {
    const char* name;
    const wchar_t* itemsize;  // null: none
    const wchar_t* columns;   // null: none
    RECT layout;
    RECT inset;
    int childPadding;
    std::vector<SIZE> children;  // fixed sizes; 0 fills the cell's box
    std::vector<RECT> expected;
};

// In the first case 350 / 100 gives 3 columns, each 350 / 3 = 116 wide, so 2 pixels stay free at
// the right. With padding 10, a 100-pixel cell loses 5 at each inner edge, giving 0 to 95, 105 to
// 195 and 205 to 300. In the last case the inset leaves a width of 100 - 250 = -150 starting at
// 125; its centre is 50, so a child 40 wide runs from 30 to 70.
const std::vector<TileCase>& TileCases() {
    static const std::vector<TileCase> cases = {
        {"item width 100 in 350 gives 3 columns whatever columns says", L"100,50", L"5", {0, 0, 350, 400},
         {0, 0, 0, 0}, 0, {{0, 40}, {0, 40}, {0, 40}, {0, 40}},
         {{0, 0, 116, 40}, {116, 0, 232, 40}, {232, 0, 348, 40}, {0, 40, 116, 80}}},
        {"columns without an item size", nullptr, L"2", {0, 0, 200, 400}, {0, 0, 0, 0}, 0,
         {{0, 30}, {0, 30}, {0, 30}}, {{0, 0, 100, 30}, {100, 0, 200, 30}, {0, 30, 100, 60}}},
        {"columns of 0 are ignored", nullptr, L"0", {0, 0, 200, 400}, {0, 0, 0, 0}, 0, {{0, 30}, {0, 30}},
         {{0, 0, 200, 30}, {0, 30, 200, 60}}},
        {"child padding: half at inner edges, a full gap between rows", L"100", nullptr, {0, 0, 300, 400},
         {0, 0, 0, 0}, 10, {{0, 40}, {0, 40}, {0, 40}, {0, 40}},
         {{0, 0, 95, 40}, {105, 0, 195, 40}, {205, 0, 300, 40}, {0, 50, 95, 90}}},
        {"smaller children are centred in their cells; the row takes the tallest", nullptr, L"2",
         {0, 0, 200, 400}, {0, 0, 0, 0}, 0, {{50, 20}, {0, 60}},
         {{25, 20, 75, 40}, {100, 0, 200, 60}}},
        {"an area narrower than its inset still has one column", L"100", nullptr, {0, 0, 100, 400},
         {125, 0, 125, 0}, 0, {{40, 30}, {40, 30}},
         {{30, 0, 70, 30}, {30, 30, 70, 60}}},
    };
    return cases;
}

TEST(TileLayoutTest, ChildrenFillTheGridAsTheTableSays) {
    for (const TileCase& c : TileCases()) {
        CTileLayoutUI layout;
        if (c.itemsize != nullptr) layout.SetAttribute(L"itemsize", c.itemsize);
        if (c.columns != nullptr) layout.SetAttribute(L"columns", c.columns);
        layout.SetInset(c.inset);
        layout.SetChildPadding(c.childPadding);
        for (const SIZE& size : c.children) {
            CControlUI* child = new CControlUI;
            child->SetFixedWidth(size.cx);
            child->SetFixedHeight(size.cy);
            layout.Add(child);
        }
        // The layout gets its area after the children and attributes are in, so this one pass has
        // to produce the whole grid.
        layout.SetPos(c.layout);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(RectText(c.expected[i]), RectText(layout.GetItemAt(static_cast<int>(i))->GetPos()))
                << c.name << ", child " << i;
    }
}

TEST(TileLayoutTest, AttributesAndIdentity) {
    CTileLayoutUI layout;
    EXPECT_STREQ(L"TileLayoutUI", layout.GetClass());
    EXPECT_NE(nullptr, layout.GetInterface(L"tilelayout"));
    EXPECT_NE(nullptr, layout.GetInterface(L"IContainer"));
    // An "x" separates width and height as well as the comma used in the table.
    layout.SetAttribute(L"itemsize", L"80x60");
    EXPECT_EQ(80, layout.GetItemSize().cx);
    EXPECT_EQ(60, layout.GetItemSize().cy);
    // A negative count is raised to 1, so dividing the width by the columns stays valid.
    layout.SetAttribute(L"columns", L"-2");
    EXPECT_EQ(1, layout.GetColumns());
    layout.SetAttribute(L"columns", L"4");
    EXPECT_EQ(4, layout.GetColumns());
}

}  // namespace
