// The container's scrolling: its two bars, their ranges and the steps that
// move the children.
#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

// A bar that is absent or hidden contributes 0 on its axis, so callers can add a step to the
// result without checking which bars exist.
SIZE CContainerUI::GetScrollPos() const {
    SIZE size = {0, 0};
    if (IsVScrollVisible()) size.cy = m_pVerticalScrollBar->GetScrollPos();
    if (IsHScrollVisible()) size.cx = m_pHorizontalScrollBar->GetScrollPos();
    return size;
}

SIZE CContainerUI::GetScrollRange() const {
    SIZE size = {0, 0};
    if (IsVScrollVisible()) size.cy = static_cast<LONG>(m_pVerticalScrollBar->GetScrollRange());
    if (IsHScrollVisible()) size.cx = static_cast<LONG>(m_pHorizontalScrollBar->GetScrollRange());
    return size;
}

// The movement is measured by reading each position back after setting it, because the bar may
// keep less than was asked. With a range of 100, a position of 90 and a request for 120, the bar
// stops at 100 and the answer is 10, not 30.
SIZE CContainerUI::MoveScrollBarsTo(SIZE pos) {
    SIZE moved = {0, 0};
    if (IsVScrollVisible()) {
        const int old = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(pos.cy);
        moved.cy = m_pVerticalScrollBar->GetScrollPos() - old;
    }
    if (IsHScrollVisible()) {
        const int old = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(pos.cx);
        moved.cx = m_pHorizontalScrollBar->GetScrollPos() - old;
    }
    return moved;
}

// The bars move first, and the children then follow by the distance the bars really covered, so
// both stay in step at the ends of the range. When neither bar moved, nothing is shifted,
// repainted or notified.
void CContainerUI::SetScrollPos(SIZE pos, bool notify) {
    const SIZE moved = MoveScrollBarsTo(pos);
    const int dx = moved.cx;
    const int dy = moved.cy;
    if (dx == 0 && dy == 0) return;

    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = ChildAt(i);
        // Floating children keep their place while the content scrolls under them, and hidden ones
        // are left at their old rectangle.
        if (!child->IsVisible() || child->IsFloat()) continue;
        RECT rc = child->GetPos();
        ::OffsetRect(&rc, -dx, -dy);
        child->SetPos(rc, true);
    }
    Invalidate();

    // The notification depends on the vertical bar existing, not on which axis moved: a purely
    // horizontal move also sends it if there is a vertical bar, and a container with only a
    // horizontal bar sends none.
    if (m_pVerticalScrollBar != nullptr && m_pManager != nullptr && notify) {
        // A line size below 1 (possible through the bar's attribute) counts
        // as one pixel, so the line number stays defined.
        int line = m_pVerticalScrollBar->GetLineSize();
        if (line < 1) line = 1;
        // The line number counts from 1: with lines of 20 pixels, position 0 gives 20 / 20 = 1 and
        // position 45 gives 65 / 20 = 3.
        const int page = (m_pVerticalScrollBar->GetScrollPos() + line) / line;
        m_pManager->SendNotify(this, L"scroll", static_cast<WPARAM>(page), 0, false);
    }
}

namespace {

// A configured step wins. A step of 0 means automatic: the default font's height plus 8, so a
// tmHeight of 16 gives 24. Without a manager or a font only the 8 remains.
int VerticalLineStep(const CContainerUI& container, CPaintManagerUI* manager) {
    const int step = container.GetScrollStepSize();
    if (step != 0) return step;
    if (manager == nullptr) return 8;
    const TFontData* font = manager->GetDefaultFontData();
    return (font != nullptr ? font->metrics.tmHeight : 0) + 8;
}

}  // namespace

// The target may fall below 0 or, in LineDown, beyond the range. The step methods leave that to
// the bars, which hold the position within their range.
void CContainerUI::LineUp() {
    SIZE pos = GetScrollPos();
    pos.cy -= VerticalLineStep(*this, m_pManager);
    SetScrollPos(pos, true);
}

void CContainerUI::LineDown() {
    SIZE pos = GetScrollPos();
    pos.cy += VerticalLineStep(*this, m_pManager);
    SetScrollPos(pos, true);
}

void CContainerUI::LineLeft() {
    // The automatic horizontal step is a plain 8 pixels and, unlike the vertical one, does not
    // depend on the font.
    const int step = GetScrollStepSize() != 0 ? GetScrollStepSize() : 8;
    SIZE pos = GetScrollPos();
    pos.cx -= step;
    SetScrollPos(pos, true);
}

void CContainerUI::LineRight() {
    const int step = GetScrollStepSize() != 0 ? GetScrollStepSize() : 8;
    SIZE pos = GetScrollPos();
    pos.cx += step;
    SetScrollPos(pos, true);
}

namespace {

// A page is the height left for content: an item 300 high with insets of 10 and 10 and a visible
// bar 16 high gives 264. The horizontal bar counts here because it takes its room from the bottom
// edge.
int PageHeight(const RECT& item, const RECT& inset, const CScrollBarUI* hbar) {
    int page = item.bottom - item.top - inset.top - inset.bottom;
    if (hbar != nullptr && hbar->IsVisible()) page -= hbar->GetFixedHeight();
    return page;
}

int PageWidth(const RECT& item, const RECT& inset, const CScrollBarUI* vbar) {
    int page = item.right - item.left - inset.left - inset.right;
    if (vbar != nullptr && vbar->IsVisible()) page -= vbar->GetFixedWidth();
    return page;
}

}  // namespace

void CContainerUI::PageUp() {
    SIZE pos = GetScrollPos();
    pos.cy -= PageHeight(m_rcItem, GetInset(), m_pHorizontalScrollBar);
    SetScrollPos(pos, true);
}

void CContainerUI::PageDown() {
    SIZE pos = GetScrollPos();
    pos.cy += PageHeight(m_rcItem, GetInset(), m_pHorizontalScrollBar);
    SetScrollPos(pos, true);
}

void CContainerUI::PageLeft() {
    SIZE pos = GetScrollPos();
    pos.cx -= PageWidth(m_rcItem, GetInset(), m_pVerticalScrollBar);
    SetScrollPos(pos, true);
}

void CContainerUI::PageRight() {
    SIZE pos = GetScrollPos();
    pos.cx += PageWidth(m_rcItem, GetInset(), m_pVerticalScrollBar);
    SetScrollPos(pos, true);
}

void CContainerUI::ScrollToTop() {
    SIZE pos = GetScrollPos();
    pos.cy = 0;
    SetScrollPos(pos, true);
}

void CContainerUI::ScrollToBottom() {
    // A pending layout may still change the range.
    if (m_pManager != nullptr && m_pManager->GetPaintWindow() != nullptr)
        ::UpdateWindow(m_pManager->GetPaintWindow());
    // Position and range are read only after UpdateWindow, which paints at once if an update is
    // pending. Values taken earlier could belong to the previous layout.
    SIZE pos = GetScrollPos();
    pos.cy = GetScrollRange().cy;
    SetScrollPos(pos, true);
}

void CContainerUI::ScrollToLeft() {
    SIZE pos = GetScrollPos();
    pos.cx = 0;
    SetScrollPos(pos, true);
}

// Same order as ScrollToBottom: finish the pending paint, then read the horizontal range.
void CContainerUI::ScrollToRight() {
    if (m_pManager != nullptr && m_pManager->GetPaintWindow() != nullptr)
        ::UpdateWindow(m_pManager->GetPaintWindow());
    SIZE pos = GetScrollPos();
    pos.cx = GetScrollRange().cx;
    SetScrollPos(pos, true);
}

// Each call settles both bars, so EnableScrollBar(true) also deletes an existing horizontal bar
// through the default argument. Pointers obtained earlier from the bar getters dangle once their
// bar is deleted. A bar that is already in the wanted state is kept with its settings.
void CContainerUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
    if (!enableVertical && m_pVerticalScrollBar != nullptr) {
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    } else if (enableVertical && m_pVerticalScrollBar == nullptr) {
        m_pVerticalScrollBar = new CScrollBarUI;
        // The bar is tied to the container as its owner and gets no parent, since it is not one of
        // the entries in m_items. Passing false for init also keeps SetManager from running Init.
        m_pVerticalScrollBar->SetOwner(this);
        m_pVerticalScrollBar->SetManager(m_pManager, nullptr, false);
        if (m_pManager != nullptr) {
            if (const wchar_t* defaults = m_pManager->GetDefaultAttributes(L"VScrollBar"))
                m_pVerticalScrollBar->ApplyAttributeList(defaults);
        }
    }
    if (!enableHorizontal && m_pHorizontalScrollBar != nullptr) {
        delete m_pHorizontalScrollBar;
        m_pHorizontalScrollBar = nullptr;
    } else if (enableHorizontal && m_pHorizontalScrollBar == nullptr) {
        m_pHorizontalScrollBar = new CScrollBarUI;
        m_pHorizontalScrollBar->SetHorizontal(true);
        m_pHorizontalScrollBar->SetOwner(this);
        m_pHorizontalScrollBar->SetManager(m_pManager, nullptr, false);
        if (m_pManager != nullptr) {
            if (const wchar_t* defaults = m_pManager->GetDefaultAttributes(L"HScrollBar"))
                m_pHorizontalScrollBar->ApplyAttributeList(defaults);
        }
    }
    MarkForUpdate();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const { return m_pVerticalScrollBar; }
CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const { return m_pHorizontalScrollBar; }

void CContainerUI::UpdateScrollBars(RECT rc, int cxRequired, int cyRequired) {
    // Showing a bar re-lays the container out, which may call back in here
    // with content of another size (text that wraps in the narrower area).
    // Within one outer pass a bar that was shown stays shown, so the nested
    // passes always end.
    if (m_nScrollUpdateDepth == 0) m_bScrollShownInPass[0] = m_bScrollShownInPass[1] = false;
    // This must be matched by the decrement at the end, so the loop may skip an axis with continue
    // but must not return early. Otherwise the depth would never get back to 0 and the shown flags
    // would not be reset.
    ++m_nScrollUpdateDepth;

    // Index 0 is the horizontal axis and 1 the vertical one, the same order as in
    // m_bScrollShownInPass.
    CScrollBarUI* bars[2] = {m_pHorizontalScrollBar, m_pVerticalScrollBar};
    for (int axis = 0; axis < 2; ++axis) {
        CScrollBarUI* bar = bars[axis];
        // The bar may have been deleted by a nested pass's callbacks.
        if (bar == nullptr || bar != (axis == 0 ? m_pHorizontalScrollBar : m_pVerticalScrollBar)) continue;
        const bool horizontal = axis == 0;
        // The overflow is both the test for needing a bar and its range: content 260 high in an
        // area of 200 leaves 60 to scroll.
        const int overflow = horizontal ? cxRequired - (rc.right - rc.left) : cyRequired - (rc.bottom - rc.top);
        if (overflow > 0 && !bar->IsVisible()) {
            bar->SetVisible(true);
            bar->SetScrollRange(overflow);
            bar->SetScrollPos(0);
            // The flag must be set before SetPos, because the nested pass it can start reads the
            // flag. That nested pass finds the bar visible and gives it its rectangle below.
            m_bScrollShownInPass[axis] = true;
            SetPos(m_rcItem, true);
        } else if (bar->IsVisible()) {
            if (overflow > 0) {
                // The bar lies just outside rc, since rc has already been reduced by the visible
                // bars: with rc.right at 184 and a bar 16 wide it covers 184 to 200.
                const RECT barRect = horizontal
                                         ? RECT{rc.left, rc.bottom, rc.right, rc.bottom + bar->GetFixedHeight()}
                                         : RECT{rc.right, rc.top, rc.right + bar->GetFixedWidth(), rc.bottom};
                bar->SetPos(barRect, true);
                if (bar->GetScrollRange() != overflow) {
                    const int oldPos = bar->GetScrollPos();
                    bar->SetScrollRange(overflow);
                    // A smaller range can pull the position back, for example from 80 to 60 when
                    // the range drops from 100 to 60. The children are then still placed for 80
                    // and need a new layout. If the position held, their places remain valid.
                    if (oldPos > bar->GetScrollPos()) SetPos(m_rcItem, true);
                }
            } else if (!m_bScrollShownInPass[axis] || m_nScrollUpdateDepth == 1) {
                bar->SetVisible(false);
                bar->SetScrollPos(0);
                bar->SetScrollRange(0);
                SetPos(m_rcItem, true);
            }
        }
    }
    --m_nScrollUpdateDepth;
}

}  // namespace SkinUI
