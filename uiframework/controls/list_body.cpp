/*
 * Lays out and scrolls the rows of a list. SetPos measures the rows first to learn how much height
 * those without one of their own may share, places them in a second pass, then gives the real
 * total to the scroll bars. SetScrollPos measures nothing: it shifts the header items and rows
 * already in place by the distance the bars moved. Both ask the owning list for its header, and
 * both still handle the rows when the owner is null.
 */
#include "uiframework/controls/list_body.h"

#include "uiframework/controls/list.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/controls/scroll_bar.h"

namespace SkinUI {

CListBodyUI::CListBodyUI(CListUI* owner) : m_pOwner(owner) {}

// The qualified call skips virtual dispatch, so the answer is the step kept in the list's own
// container base and an override in the list cannot send the question back here.
int CListBodyUI::GetScrollStepSize() const {
    return m_pOwner != nullptr ? m_pOwner->CContainerUI::GetScrollStepSize() : CVerticalLayoutUI::GetScrollStepSize();
}

// A header with items decides the width alone, even when it is hidden; the rows are measured only
// without one. Hidden and floating rows do not count, and with no rows left the result is 0.
int CListBodyUI::RequiredWidth(SIZE available) {
    CContainerUI* header = m_pOwner != nullptr ? m_pOwner->GetHeader() : nullptr;
    if (header != nullptr && header->GetCount() > 0) return MaxLength(0, header->GetDesiredSize(available).cx);
    int width = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* row = ChildAt(i);
        if (!row->IsVisible() || row->IsFloat()) continue;
        width = MaxLength(width, row->GetDesiredSize(available).cx);
    }
    return width;
}

int CListBodyUI::ContentHeight(int available, int stacked) const {
    // Rows of a fixed width that fit several times across lie on a grid.
    if (m_pOwner == nullptr || m_pOwner->GetListType() != ListTypeList || m_items.IsEmpty()) return stacked;
    // The first row's fixed size stands for all rows, so the grid height is right only when the
    // rows are alike.
    const CControlUI* first = ChildAt(0);
    const int w = first->GetFixedWidth();
    const int h = first->GetFixedHeight();
    if (w <= 0 || h <= 0 || available / w < 1) return stacked;
    const int perRow = available / w;
    // Rounds up to whole grid lines. Seven rows of 100 by 20 in a width of 320 give perRow 3, then
    // 6 / 3 + 1 = 3 lines and a height of 60.
    return h * ((m_items.GetSize() - 1) / perRow + 1);
}

void CListBodyUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    RECT inner = GetInsetRect();
    // A fixed bar keeps its room whether it shows or not, so the rows do not
    // change width when it comes and goes.
    const bool fixedBar = m_pOwner != nullptr && m_pOwner->IsFixedScrollBar() && m_pVerticalScrollBar != nullptr;
    if (fixedBar || IsVScrollVisible()) inner.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (IsHScrollVisible()) inner.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    // With no rows both bars are given an empty content, and the list is not told through
    // OnBodyPlaced.
    if (m_items.IsEmpty()) {
        UpdateScrollBars(inner, 0, 0);
        return;
    }
    const SIZE area = {inner.right - inner.left, inner.bottom - inner.top};
    SIZE available = area;
    // While the bar shows, the scrolled-away part is added back, so stretching rows share the
    // whole content height and not just the window on it: 300 visible plus a range of 200 makes
    // 500.
    if (IsVScrollVisible()) available.cy += static_cast<int>(m_pVerticalScrollBar->GetScrollRange());
    const int required = RequiredWidth(available);
    const int childPadding = GetChildPadding();
    const int scrollX = IsHScrollVisible() ? m_pHorizontalScrollBar->GetScrollPos() : 0;
    const int scrollY = IsVScrollVisible() ? m_pVerticalScrollBar->GetScrollPos() : 0;

    // Estimate: what the rows of a known height take, how many share the rest.
    int stretchCount = 0;
    int fixedTotal = 0;
    int visibleCount = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* row = ChildAt(i);
        if (!row->IsVisible() || row->IsFloat()) continue;
        const RECT pad = row->GetPadding();
        int height = row->GetDesiredSize(available).cy;
        // A desired height of 0 marks a row that stretches; only its padding enters fixedTotal
        // here.
        if (height == 0)
            ++stretchCount;
        else
            height = ClampLength(height, row->GetMinHeight(), row->GetMaxHeight());
        fixedTotal += pad.top + height + pad.bottom;
        ++visibleCount;
    }
    if (visibleCount > 0) fixedTotal += childPadding * (visibleCount - 1);
    const int share = stretchCount > 0 ? MaxLength(0, (available.cy - fixedTotal) / stretchCount) : 0;

    // Starting above the inner edge by the scrolled distance keeps the scroll position across a
    // new layout.
    int y = inner.top - scrollY;
    int stretchIndex = 0;
    int stacked = 0;
    int placed = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* row = ChildAt(i);
        if (!row->IsVisible()) continue;
        if (row->IsFloat()) {
            // A floating row is placed on its own and does not move y, so the rows after it close
            // up.
            PlaceFloatChild(i);
            continue;
        }
        const RECT pad = row->GetPadding();
        int height = row->GetDesiredSize(available).cy;
        if (height == 0) {
            ++stretchIndex;
            height = share;
            // The last stretching row takes what the division left over. With 100 available, 30
            // fixed and three such rows, share is 70 / 3 = 23 and the last one gets 70 - 46 = 24.
            if (stretchIndex == stretchCount) height = MaxLength(0, available.cy - fixedTotal - share * (stretchCount - 1));
        }
        height = ClampLength(height, row->GetMinHeight(), row->GetMaxHeight());
        int width = MaxLength(required, area.cx - pad.left - pad.right);
        width = ClampLength(width, row->GetMinWidth(), row->GetMaxWidth());
        const int left = inner.left + pad.left - scrollX;
        const int top = y + pad.top;
        row->SetPos({left, top, left + width, top + height}, false);
        y = top + height + pad.bottom + childPadding;
        // Sums the heights after clamping, which can differ from the estimate when a minimum or
        // maximum changes a stretching row.
        stacked += pad.top + height + pad.bottom;
        ++placed;
    }
    if (placed > 0) stacked += childPadding * (placed - 1);

    // The header scrolls sideways with the rows.
    CContainerUI* header = m_pOwner != nullptr ? m_pOwner->GetHeader() : nullptr;
    if (header != nullptr && IsHScrollVisible()) {
        RECT head = header->GetPos();
        const int width = MaxLength(required, head.right - head.left);
        head.left = inner.left - scrollX;
        head.right = head.left + width;
        header->SetPos(head, false);
    }
    // Comes after the placing loop because the vertical range needs the real heights; the list is
    // told last, so a pending EnsureVisible works with rows and bars that are up to date.
    UpdateScrollBars(inner, required, ContentHeight(area.cx, stacked));
    if (m_pOwner != nullptr) m_pOwner->OnBodyPlaced();
}

void CListBodyUI::SetScrollPos(SIZE pos, bool notify) {
    (void)notify;  // the rows scroll without a "scroll" notification
    // The rest works with the distance returned here, not with the requested position, so a
    // request that moves neither bar costs no repaint.
    const SIZE moved = MoveScrollBarsTo(pos);
    if (moved.cx == 0 && moved.cy == 0) return;
    // The columns first, so rows that align their children to the header
    // find its new edges.
    if (m_pOwner != nullptr && moved.cx != 0) {
        CContainerUI* header = m_pOwner->GetHeader();
        TListInfo* info = m_pOwner->GetListInfo();
        info->columnCount = MinLength(header->GetCount(), TListInfo::kMaxColumns);
        const bool hidden = !header->IsVisible();
        for (int i = 0; i < header->GetCount(); ++i) {
            CControlUI* column = header->GetItemAt(i);
            // Items of a hidden header count as invisible; they are shown for the moment so the
            // test below lets them move, and hidden again at the end of the turn.
            if (hidden) column->SetInheritedVisible(true);
            if (column->IsVisible() && !column->IsFloat()) {
                RECT rc = column->GetPos();
                ::OffsetRect(&rc, -moved.cx, 0);
                column->SetPos(rc, false);
                // Items past kMaxColumns still move but have no entry to copy into. The header
                // index is also the column index, so a skipped item leaves its entry untouched.
                if (i < info->columnCount) info->columns[i] = rc;
            }
            if (hidden) column->SetInheritedVisible(false);
        }
        if (!hidden) header->Invalidate();
    }
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* row = ChildAt(i);
        if (!row->IsVisible() || row->IsFloat()) continue;
        RECT rc = row->GetPos();
        ::OffsetRect(&rc, -moved.cx, -moved.cy);
        row->SetPos(rc, false);
    }
    Invalidate();
}

void CListBodyUI::HandleEvent(TControlEvent& event) {
    // The wheel moves the list's way (it may move the selection instead).
    if ((!IsMouseEnabled() && IsMouseEvent(event.type)) || event.type == EventScrollWheel) {
        if (m_pOwner != nullptr) {
            m_pOwner->HandleEvent(event);
            return;
        }
    }
    CVerticalLayoutUI::HandleEvent(event);
}

}  // namespace SkinUI
