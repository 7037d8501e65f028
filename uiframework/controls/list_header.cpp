/*
 * Arranges the column headers of a list from left to right and reports the size they need. SetPos
 * makes two passes over the items: the first settles the known widths and counts the items of
 * width 0, the second divides the remaining room among those and places everything. When the
 * header scales, ScaledWidth supplies the widths of the first pass. Both passes share one array
 * indexed by item, so their rules for hidden and floating items must agree.
 */
#include "uiframework/controls/list_header.h"

#include <cwchar>
#include <vector>

#include "uiframework/controls/list_header_item.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// Room above and below the default font's line in a header of unfixed height.
const int kHeaderTextSpacing = 6;

}  // namespace

CListHeaderUI::CListHeaderUI() : m_bIsScaleHeader(false) {}

const wchar_t* CListHeaderUI::GetClass() const { return L"ListHeaderUI"; }

void* CListHeaderUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"ListHeader") == 0) return static_cast<CListHeaderUI*>(this);
    return CHorizontalLayoutUI::GetInterface(name);
}

void CListHeaderUI::SetScaleHeader(bool scale) {
    // Setting the same value again costs no new layout.
    if (m_bIsScaleHeader == scale) return;
    m_bIsScaleHeader = scale;
    MarkForUpdate();
}

void CListHeaderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::_wcsicmp(name, L"scaleheader") == 0)
        SetScaleHeader(::_wcsicmp(value, L"true") == 0);
    else
        CHorizontalLayoutUI::SetAttribute(name, value);
}

int CListHeaderUI::ScaledWidth(CControlUI* item) const {
    const CListHeaderItemUI* column = static_cast<CListHeaderItemUI*>(item->GetInterface(L"ListHeaderItem"));
    // An item without this interface has no scale to read, so its fixed width is used; a fixed
    // width of 0 makes it stretch.
    if (column == nullptr) return item->GetFixedWidth();
    int base = m_rcItem.right - m_rcItem.left;
    // The list's bar takes its width whether it shows or not, so the columns
    // do not jump when it appears.
    if (m_pParent != nullptr) {
        CContainerUI* list = static_cast<CContainerUI*>(m_pParent->GetInterface(L"Container"));
        CScrollBarUI* bar = list != nullptr ? list->GetVerticalScrollBar() : nullptr;
        if (bar != nullptr) base -= bar->GetFixedWidth();
    }
    // A header 417 wide with a bar of 17 leaves 400, so a scale of 25 gives 100. The cast drops
    // any fraction.
    return static_cast<int>(static_cast<float>(column->GetScale()) / 100.0f * static_cast<float>(base));
}

void CListHeaderUI::SetPos(RECT rc, bool needInvalidate) {
    // Goes past the horizontal layout's SetPos, because the passes below do the arranging of the
    // children.
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = GetInsetRect();
    const int available = inner.right - inner.left;
    const int height = inner.bottom - inner.top;
    const int childPadding = GetChildPadding();

    std::vector<int> widths(static_cast<size_t>(m_items.GetSize()), 0);
    int fixedTotal = 0;
    int stretchCount = 0;
    int visibleCount = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* item = ChildAt(i);
        if (!item->IsVisible() || item->IsFloat()) continue;
        const RECT pad = item->GetPadding();
        int width = m_bIsScaleHeader ? ScaledWidth(item) : item->GetDesiredSize({available, height}).cx;
        // A width of 0 marks a stretching item and is deliberately left unclamped: a minimum of 16
        // would turn it into 16 and take the item out of the sharing.
        if (width == 0)
            ++stretchCount;
        else
            width = ClampLength(width, item->GetMinWidth(), item->GetMaxWidth());
        widths[static_cast<size_t>(i)] = width;
        // Padding is counted for stretching items too, so the share computed below is pure item
        // width.
        fixedTotal += width + pad.left + pad.right;
        ++visibleCount;
    }
    if (visibleCount > 0) fixedTotal += childPadding * (visibleCount - 1);
    // With 400 available, 200 taken and three stretching items, the share is 66 and the last item
    // gets 68. When the fixed widths already exceed the room, the share is 0.
    const int share = stretchCount > 0 ? MaxLength(0, (available - fixedTotal) / stretchCount) : 0;

    int x = inner.left;
    int stretchIndex = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* item = ChildAt(i);
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            PlaceFloatChild(i);
            continue;
        }
        const RECT pad = item->GetPadding();
        int width = widths[static_cast<size_t>(i)];
        if (width == 0) {
            ++stretchIndex;
            width = share;
            // The last stretching item takes what the division left over.
            if (stretchIndex == stretchCount) width = MaxLength(0, available - fixedTotal - share * (stretchCount - 1));
            // Limits apply after the division, so a minimum can push the row past the available
            // width, and room refused through a maximum is not handed to other items.
            width = ClampLength(width, item->GetMinWidth(), item->GetMaxWidth());
        }
        int itemHeight = item->GetFixedHeight();
        // A fixed height of 0 means the item fills the header's inner height less its own padding.
        if (itemHeight == 0) itemHeight = height - pad.top - pad.bottom;
        itemHeight = ClampLength(itemHeight, item->GetMinHeight(), item->GetMaxHeight());
        const int left = x + pad.left;
        const int top = inner.top + pad.top;
        item->SetPos({left, top, left + width, top + itemHeight}, false);
        x = left + width + pad.right + childPadding;
    }
}

SIZE CListHeaderUI::GetDesiredSize(SIZE available) {
    SIZE size = {0, 0};
    for (int i = 0; i < m_items.GetSize(); ++i) {
        const SIZE item = ChildAt(i)->GetDesiredSize(available);
        size.cx += item.cx;
        size.cy = MaxLength(size.cy, item.cy);
    }
    size.cx = MaxLength(size.cx, available.cx);
    // A fixed height overrides both the tallest item and the text minimum. Otherwise a font height
    // of 15 with a scaled spacing of 6 asks for at least 21; without a manager the tallest item
    // alone decides.
    if (GetFixedHeight() != 0) {
        size.cy = GetFixedHeight();
    } else if (m_pManager != nullptr) {
        const TFontData* font = m_pManager->GetDefaultFontData();
        const int least = (font != nullptr ? font->metrics.tmHeight : 0) + ScaleLength(kHeaderTextSpacing);
        size.cy = MaxLength(size.cy, least);
    }
    return size;
}

}  // namespace SkinUI
