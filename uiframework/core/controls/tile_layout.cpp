/*
 * Lays out visible, non-floating children in rows of equally wide cells and reports the height
 * they need to the scroll bars. The setters only store values and mark the control for update;
 * SetPos does the work. It settles the column count, measures a whole row on reaching that row's
 * first child, then centres each child in its box. The item size is stored unscaled and scaled
 * when read.
 */
#include "uiframework/core/controls/tile_layout.h"

#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/controls/scroll_bar.h"

namespace SkinUI {

CTileLayoutUI::CTileLayoutUI() : m_szItem{0, 0}, m_nColumns(1) {}

const wchar_t* CTileLayoutUI::GetClass() const { return L"TileLayoutUI"; }

void* CTileLayoutUI::GetInterface(const wchar_t* name) {
    if (::lstrcmpiW(name, L"TileLayout") == 0) return static_cast<CTileLayoutUI*>(this);
    return CContainerUI::GetInterface(name);
}

SIZE CTileLayoutUI::GetItemSize() const { return {ScaleLength(m_szItem.cx), ScaleLength(m_szItem.cy)}; }

void CTileLayoutUI::SetItemSize(SIZE size) {
    if (m_szItem.cx == size.cx && m_szItem.cy == size.cy) return;
    m_szItem = size;
    MarkForUpdate();
}

void CTileLayoutUI::SetColumns(int columns) {
    // Zero and negative counts leave the old one in place; "columns" text that is not a number
    // reads as 0 and is dropped here too.
    if (columns <= 0) return;
    m_nColumns = columns;
    MarkForUpdate();
}

void CTileLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::lstrcmpiW(name, L"itemsize") == 0) {
        wchar_t* end = nullptr;
        SIZE size = {0, 0};
        size.cx = wcstol(value, &end, 10);
        // "80,60" gives 80 by 60: parsing stops at the comma and resumes one character later. "80"
        // alone leaves the height 0.
        if (end != value && *end != L'\0') size.cy = wcstol(end + 1, nullptr, 10);
        SetItemSize(size);
    } else if (::lstrcmpiW(name, L"columns") == 0) {
        SetColumns(_wtoi(value));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void CTileLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    rc = GetInsetRect();
    if (m_items.IsEmpty()) {
        UpdateScrollBars(rc, 0, 0);
        return;
    }
    const bool vbar = IsVScrollVisible();
    const bool hbar = IsHScrollVisible();
    if (vbar) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (hbar) rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();

    const int width = rc.right - rc.left;
    int columns = m_nColumns;
    const int itemWidth = GetItemSize().cx;
    // With no horizontal bar, a width of 330 and an item width of 100 give 3 columns of 110: the
    // remainder widens the cells.
    if (itemWidth > 0) columns = width / itemWidth;
    // An area narrower than its inset still has one column.
    if (columns < 1) columns = 1;
    const int cellWidth = (width + (hbar ? static_cast<int>(m_pHorizontalScrollBar->GetScrollRange()) : 0)) / columns;
    const int childPadding = GetChildPadding();
    const int vpos = vbar ? m_pVerticalScrollBar->GetScrollPos() : 0;

    const int x0 = rc.left - (hbar ? m_pHorizontalScrollBar->GetScrollPos() : 0);
    int x = x0;
    int y = rc.top - vpos;
    int rowHeight = 0;
    int count = 0;
    int cyNeeded = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            PlaceFloatChild(i);
            continue;
        }
        const int column = count % columns;
        if (column == 0) {
            // The row is as high as the tallest of its children.
            int found = 0;
            // Skips the same children as the outer loop, so the ones measured are those placed in
            // this row. The row height must be known before its first child is centred.
            for (int j = i; j < m_items.GetSize() && found < columns; ++j) {
                CControlUI* rowChild = GetItemAt(j);
                if (!rowChild->IsVisible() || rowChild->IsFloat()) continue;
                const RECT pad = rowChild->GetPadding();
                const bool edge = found == 0 || found == columns - 1;
                int askWidth = cellWidth - pad.left - pad.right - (edge ? childPadding / 2 : childPadding);
                askWidth = ClampLength(askWidth, rowChild->GetMinWidth(), rowChild->GetMaxWidth());
                SIZE sz = rowChild->GetDesiredSize({askWidth, 9999});
                const int height = ClampLength(sz.cy, rowChild->GetMinHeight(), rowChild->GetMaxHeight());
                if (height + pad.top + pad.bottom > rowHeight) rowHeight = height + pad.top + pad.bottom;
                ++found;
            }
        }
        const RECT pad = child->GetPadding();
        RECT box;
        // Only inner sides give up half the child padding: with cells of 110, child padding 10 and
        // no padding of the children's own, three boxes span 0-105, 115-215 and 225-330.
        box.left = x + pad.left + (column != 0 ? childPadding / 2 : 0);
        box.right = x + cellWidth - pad.right - (column != columns - 1 ? childPadding / 2 : 0);
        box.top = y + pad.top;
        box.bottom = y + rowHeight;

        SIZE sz = child->GetDesiredSize({box.right - box.left, rowHeight - pad.top});
        // A desired size of 0 means fill the box; the child's own limits still apply afterwards.
        if (sz.cx == 0) sz.cx = box.right - box.left;
        if (sz.cy == 0) sz.cy = box.bottom - box.top;
        sz.cx = ClampLength(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
        sz.cy = ClampLength(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
        const int left = (box.left + box.right - sz.cx) / 2;
        const int top = (box.top + box.bottom - sz.cy) / 2;
        child->SetPos({left, top, left + sz.cx, top + sz.cy}, true);

        ++count;
        if (count % columns == 0) {
            y += rowHeight + childPadding;
            rowHeight = 0;
            x = x0;
        } else {
            x += cellWidth;
        }
        // Adding vpos back makes the height independent of scrolling: top 10, vpos 30 and a row of
        // 50 end at 30, and 30 - 10 + 30 = 50.
        cyNeeded = box.bottom - rc.top + vpos;
    }
    UpdateScrollBars(rc, 0, cyNeeded);
}

}  // namespace SkinUI
