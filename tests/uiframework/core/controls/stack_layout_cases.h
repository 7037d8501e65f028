#pragma once
// The table of stacking cases the vertical and the horizontal layout share.
// Each case is written for the vertical layout; the horizontal layout's test
// runs it mirrored across the diagonal (x and y, widths and heights, left and
// top exchanged), which must give the mirrored rectangles.
#include <windows.h>

#include <string>
#include <vector>

#include "uiframework/core/controls/container.h"

namespace stacktest {

inline std::string RectText(const RECT& rc) {
    return "{" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom) + "}";
}

struct ChildSpec {
    int fixedWidth = 0;
    int fixedHeight = 0;
    int minHeight = 0;
    int maxHeight = 9999;
    RECT padding = {0, 0, 0, 0};
    bool visible = true;
    RECT expected = {0, 0, 0, 0};  // ignored for hidden children
};

struct StackCase {
    const char* name;
    RECT layout;
    RECT inset;
    int childPadding;
    UINT align;   // DT_LEFT, DT_CENTER, DT_RIGHT across the stack
    UINT valign;  // DT_TOP, DT_VCENTER, DT_BOTTOM along the stack
    std::vector<ChildSpec> children;
};

inline const std::vector<StackCase>& StackCases() {
    static const std::vector<StackCase> cases = {
        {"two stretch children split 101 pixels, the last takes the odd one",
         {0, 0, 100, 101}, {0, 0, 0, 0}, 0, DT_LEFT, DT_TOP,
         {{0, 0, 0, 9999, {}, true, {0, 0, 100, 50}}, {0, 0, 0, 9999, {}, true, {0, 50, 100, 101}}}},
        {"a fixed child, a stretch child held to its minimum, and the last stretch child",
         {0, 0, 100, 200}, {0, 0, 0, 0}, 0, DT_LEFT, DT_TOP,
         {{0, 50, 0, 9999, {}, true, {0, 0, 100, 50}},
          {0, 0, 100, 9999, {}, true, {0, 50, 100, 150}},
          {0, 0, 0, 9999, {}, true, {0, 150, 100, 200}}}},
        {"a stretch child held to its maximum leaves the rest to the last",
         {0, 0, 100, 100}, {0, 0, 0, 0}, 0, DT_LEFT, DT_TOP,
         {{0, 0, 0, 30, {}, true, {0, 0, 100, 30}}, {0, 0, 0, 9999, {}, true, {0, 30, 100, 100}}}},
        {"the last stretch child never goes below zero",
         {0, 0, 100, 100}, {0, 0, 0, 0}, 0, DT_LEFT, DT_TOP,
         {{0, 150, 0, 9999, {}, true, {0, 0, 100, 150}}, {0, 0, 0, 9999, {}, true, {0, 150, 100, 150}}}},
        {"child padding counts between children only, here at the bottom",
         {0, 0, 100, 200}, {0, 0, 0, 0}, 10, DT_LEFT, DT_BOTTOM,
         {{0, 20, 0, 9999, {}, true, {0, 120, 100, 140}},
          {0, 20, 0, 9999, {}, true, {0, 150, 100, 170}},
          {0, 20, 0, 9999, {}, true, {0, 180, 100, 200}}}},
        {"a stretch child cancels the bottom alignment",
         {0, 0, 100, 200}, {0, 0, 0, 0}, 0, DT_LEFT, DT_BOTTOM,
         {{0, 0, 0, 9999, {}, true, {0, 0, 100, 180}}, {0, 20, 0, 9999, {}, true, {0, 180, 100, 200}}}},
        {"centred along the stack",
         {0, 0, 100, 100}, {0, 0, 0, 0}, 0, DT_LEFT, DT_VCENTER,
         {{0, 30, 0, 9999, {}, true, {0, 20, 100, 50}}, {0, 30, 0, 9999, {}, true, {0, 50, 100, 80}}}},
        {"inset and the child's own padding",
         {10, 20, 110, 120}, {5, 6, 7, 8}, 0, DT_LEFT, DT_TOP,
         {{0, 20, 0, 9999, {1, 2, 3, 4}, true, {16, 28, 100, 48}},
          {0, 0, 0, 9999, {1, 2, 3, 4}, true, {16, 54, 100, 108}}}},
        {"fixed widths across the stack: centre and right",
         {0, 0, 100, 100}, {0, 0, 0, 0}, 0, DT_CENTER, DT_TOP,
         {{40, 20, 0, 9999, {}, true, {30, 0, 70, 20}}, {41, 20, 0, 9999, {}, true, {30, 20, 71, 40}}}},
        {"right alignment keeps the right padding",
         {0, 0, 100, 100}, {0, 0, 0, 0}, 0, DT_RIGHT, DT_TOP,
         {{40, 20, 0, 9999, {0, 0, 5, 0}, true, {55, 0, 95, 20}}}},
        {"hidden children take no place and no padding",
         {0, 0, 100, 100}, {0, 0, 0, 0}, 10, DT_LEFT, DT_TOP,
         {{0, 20, 0, 9999, {}, true, {0, 0, 100, 20}},
          {0, 20, 0, 9999, {}, false, {}},
          {0, 0, 0, 9999, {}, true, {0, 30, 100, 100}}}},
    };
    return cases;
}

inline RECT Mirror(const RECT& rc) { return {rc.top, rc.left, rc.bottom, rc.right}; }

inline UINT MirrorAlign(UINT align) {  // across the vertical stack -> across the horizontal one
    return align == DT_CENTER ? DT_VCENTER : align == DT_RIGHT ? DT_BOTTOM : DT_TOP;
}

inline UINT MirrorVAlign(UINT valign) {  // along the vertical stack -> along the horizontal one
    return valign == DT_VCENTER ? DT_CENTER : valign == DT_BOTTOM ? DT_RIGHT : DT_LEFT;
}

// Fills the layout with plain controls as the case says, mirrored or not,
// lays it out and returns one line per visible child whose rectangle is
// wrong; empty when every child is where the case expects it.
inline std::string RunStackCase(SkinUI::CContainerUI& layout, const StackCase& c, bool mirrored) {
    layout.SetInset(mirrored ? Mirror(c.inset) : c.inset);
    layout.SetChildPadding(c.childPadding);
    layout.SetChildAlign(mirrored ? MirrorVAlign(c.valign) : c.align);
    layout.SetChildVAlign(mirrored ? MirrorAlign(c.align) : c.valign);
    for (const ChildSpec& spec : c.children) {
        SkinUI::CControlUI* child = new SkinUI::CControlUI;
        if (mirrored) {
            child->SetFixedWidth(spec.fixedHeight);
            child->SetFixedHeight(spec.fixedWidth);
            child->SetMinWidth(spec.minHeight);
            child->SetMaxWidth(spec.maxHeight);
            child->SetPadding(Mirror(spec.padding));
        } else {
            child->SetFixedWidth(spec.fixedWidth);
            child->SetFixedHeight(spec.fixedHeight);
            child->SetMinHeight(spec.minHeight);
            child->SetMaxHeight(spec.maxHeight);
            child->SetPadding(spec.padding);
        }
        child->SetVisible(spec.visible);
        layout.Add(child);
    }
    layout.SetPos(mirrored ? Mirror(c.layout) : c.layout);
    std::string wrong;
    for (size_t i = 0; i < c.children.size(); ++i) {
        if (!c.children[i].visible) continue;
        const RECT expected = mirrored ? Mirror(c.children[i].expected) : c.children[i].expected;
        const RECT actual = layout.GetItemAt(static_cast<int>(i))->GetPos();
        if (RectText(actual) != RectText(expected))
            wrong += "child " + std::to_string(i) + ": " + RectText(actual) + " instead of " + RectText(expected) + "\n";
    }
    return wrong;
}

}  // namespace stacktest
