/*
 * Places the children of a container one after another along one axis and lets the user drag the
 * container's own length by a strip at its edge. SetPos measures the children in a first pass,
 * positions them in a second and hands the space they needed to UpdateScrollBars. HandleEvent
 * carries a drag from button down to button up in m_uButtonState, m_ptLastMouse and m_rcNewPos. In
 * immediate mode each accepted move changes m_rcItem; otherwise m_rcItem waits for the release and
 * PaintAfterChildren draws the strip meanwhile. TAxis lets one body of code serve both directions.
 */
#include "uiframework/core/controls/stack_layout.h"

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/controls/control_state.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// One axis of the plane, so that the stacking reads the same along y and x.
class TAxis {
public:
    explicit TAxis(bool vertical) : m_vertical(vertical) {}
    TAxis Across() const { return TAxis(!m_vertical); }

    int Start(const RECT& rc) const { return m_vertical ? rc.top : rc.left; }
    int End(const RECT& rc) const { return m_vertical ? rc.bottom : rc.right; }
    int Length(const RECT& rc) const { return End(rc) - Start(rc); }
    // A padding RECT holds four insets, not two corners, so its two sides are added: top 3 and
    // bottom 5 take 8. Length would subtract them.
    int Padding(const RECT& pad) const { return Start(pad) + End(pad); }
    void SetSpan(RECT& rc, int start, int end) const {
        (m_vertical ? rc.top : rc.left) = start;
        (m_vertical ? rc.bottom : rc.right) = end;
    }
    int Of(const POINT& pt) const { return m_vertical ? pt.y : pt.x; }
    int Of(const SIZE& sz) const { return m_vertical ? sz.cy : sz.cx; }
    SIZE Size(int along, int across) const { return m_vertical ? SIZE{across, along} : SIZE{along, across}; }

    int Min(const CControlUI* c) const { return m_vertical ? c->GetMinHeight() : c->GetMinWidth(); }
    int Max(const CControlUI* c) const { return m_vertical ? c->GetMaxHeight() : c->GetMaxWidth(); }
    int Clamp(const CControlUI* c, int length) const { return ClampLength(length, Min(c), Max(c)); }
    // The most a child may take: its fixed length, or its maximum when it has none.
    int Limit(const CControlUI* c) const {
        const int fixed = m_vertical ? c->GetFixedHeight() : c->GetFixedWidth();
        return fixed > 0 ? fixed : Max(c);
    }

    UINT CentreAlign() const { return m_vertical ? DT_VCENTER : DT_CENTER; }
    UINT EndAlign() const { return m_vertical ? DT_BOTTOM : DT_RIGHT; }

private:
    bool m_vertical;
};

// What the placement reads of a scroll bar: no position and no range while hidden.
struct TBarView {
    bool visible;
    int pos;
    int range;
};

// A hidden bar is not dereferenced, so the pointer may be null when visible is false. The 64-bit
// range is narrowed to int for the layout arithmetic.
TBarView ViewOf(const CScrollBarUI* bar, bool visible) {
    if (!visible) return {false, 0, 0};
    return {true, bar->GetScrollPos(), static_cast<int>(bar->GetScrollRange())};
}

}  // namespace

CStackLayoutUI::CStackLayoutUI(bool vertical)
    : m_iSepSize(0),
      m_uButtonState(0),
      m_ptLastMouse{0, 0},
      m_rcNewPos{0, 0, 0, 0},
      m_bImmMode(false),
      m_bVertical(vertical) {}

UINT CStackLayoutUI::GetInputFlags() { return IsEnabled() && m_iSepSize != 0 ? static_cast<UINT>(InputSetCursor) : 0u; }

int CStackLayoutUI::GetSepSize() const { return ScaleLength(m_iSepSize); }

void CStackLayoutUI::SetSepImmMode(bool immediate) {
    if (m_bImmMode == immediate) return;
    // Tests the old mode, so it must run before the assignment. Button up removes the post paint
    // only in deferred mode; a switch to immediate mode in mid-drag would otherwise leave this
    // control registered.
    if ((m_uButtonState & StateCaptured) != 0 && !m_bImmMode && m_pManager != nullptr)
        m_pManager->RemovePostPaint(this);
    m_bImmMode = immediate;
}

void CStackLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::lstrcmpiW(name, L"sepimm") == 0)
        SetSepImmMode(::lstrcmpiW(value, L"true") == 0);
    else
        CContainerUI::SetAttribute(name, value);
}

void CStackLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    rc = GetInnerRect();
    const bool vbar = IsVScrollVisible();
    const bool hbar = IsHScrollVisible();

    if (m_items.IsEmpty()) {
        UpdateScrollBars(rc, 0, 0);
        return;
    }
    const TAxis along(m_bVertical);
    const TAxis across = along.Across();
    const TBarView vView = ViewOf(m_pVerticalScrollBar, vbar);
    const TBarView hView = ViewOf(m_pHorizontalScrollBar, hbar);
    const TBarView& barAlong = m_bVertical ? vView : hView;
    const TBarView& barAcross = m_bVertical ? hView : vView;
    const UINT alignAlong = m_bVertical ? m_iChildVAlign : m_iChildAlign;
    const UINT alignAcross = m_bVertical ? m_iChildAlign : m_iChildVAlign;
    // The range is the content that does not fit, so adding it gives the whole scrolled length: an
    // inner length of 100 with a range of 50 lets the children share 150.
    const int availAlong = along.Length(rc) + barAlong.range;
    const int availAcross = across.Length(rc) + barAcross.range;
    const int childPadding = GetChildPadding();

    // Estimate: what the sized children take, and how many share the rest.
    int stretchCount = 0;
    int fixedTotal = 0;
    int visibleCount = 0;
    int acrossNeeded = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = ChildAt(i);
        if (!child->IsVisible() || child->IsFloat()) continue;
        const RECT pad = child->GetPadding();
        const SIZE sz = child->GetDesiredSize(along.Size(
            MinLength(along.Limit(child), availAlong), MinLength(across.Limit(child), availAcross - across.Padding(pad))));
        int length = along.Of(sz);
        // A desired length of zero marks a child that shares the rest. The placement pass repeats
        // this test under a tighter limit, and a child has to give the same answer there, or
        // stretchIndex and stretchCount no longer match.
        if (length == 0)
            ++stretchCount;
        else
            length = along.Clamp(child, length);
        fixedTotal += along.Padding(pad) + length;
        const int width = across.Clamp(child, MaxLength(across.Of(sz), 0));
        acrossNeeded = MaxLength(acrossNeeded, width + across.Padding(pad));
        ++visibleCount;
    }
    // Gaps lie only between children, so three visible children have two. Floating and hidden
    // children were skipped above and add none.
    if (visibleCount > 0) fixedTotal += childPadding * (visibleCount - 1);
    // Integer division drops the remainder, which the last stretching child picks up later. When
    // the sized children already overfill the space, the share is 0, not negative.
    const int share = stretchCount > 0 ? MaxLength(0, (availAlong - fixedTotal) / stretchCount) : 0;

    int pos = along.Start(rc) - barAlong.pos;
    // Alignment along the stack matters only when there is space left over: a stretching child
    // uses it up, and with a bar the position comes from scrolling. With 100 available and 60
    // used, centring shifts the first child by 20 and end alignment by 40.
    if (!barAlong.visible && stretchCount == 0) {
        if (alignAlong == along.CentreAlign())
            pos += (availAlong - fixedTotal) / 2;
        else if (alignAlong == along.EndAlign())
            pos += availAlong - fixedTotal;
    }

    // Place.
    int alongNeeded = 0;
    int remaining = availAlong;
    int fixedRemaining = fixedTotal;
    int stretchIndex = 0;
    int placed = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = ChildAt(i);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            PlaceFloatChild(i);
            continue;
        }
        const RECT pad = child->GetPadding();
        remaining -= along.Start(pad);
        const int limitAlong = MinLength(along.Limit(child), remaining);
        const int limitAcross = MinLength(across.Limit(child), availAcross - across.Padding(pad));
        // fixedRemaining is what the children after this one still need for lengths, paddings and
        // gaps. This child's padding, the gap before it and, if it is sized, its length are taken
        // off as it is reached.
        fixedRemaining -= along.Padding(pad);
        if (placed > 0) fixedRemaining -= childPadding;

        const SIZE sz = child->GetDesiredSize(along.Size(limitAlong, limitAcross));
        int length = along.Of(sz);
        if (length != 0) {
            length = along.Clamp(child, length);
            fixedRemaining -= length;
        } else {
            ++stretchIndex;
            length = share;
            // The last stretching child gets what is left, not the share. With 100 for three such
            // children and no padding, the lengths are 33, 33 and 34. It also absorbs what
            // clamping changed: of two children with a share of 50, if the first has a maximum of
            // 30, the last is offered 70.
            if (stretchIndex == stretchCount) length = MaxLength(0, remaining - along.End(pad) - fixedRemaining);
            length = along.Clamp(child, length);
        }
        // A child with no desired width fills the space between its paddings. The minimum is
        // applied after the limit, so it wins when the two conflict and the child may then be
        // wider than the space.
        int width = across.Of(sz) > 0 ? across.Of(sz) : availAcross - across.Padding(pad);
        if (width > limitAcross) width = limitAcross;
        if (width < across.Min(child)) width = across.Min(child);

        int side;
        // Centring uses the middle of the scrolled content and leaves the child's padding out. In
        // a span of 0 to 200 without a bar, a width of 50 starts at 75.
        if (alignAcross == across.CentreAlign())
            side = (across.Start(rc) + across.End(rc)) / 2 + barAcross.range / 2 - barAcross.pos - width / 2;
        else if (alignAcross == across.EndAlign())
            side = across.End(rc) + barAcross.range - barAcross.pos - across.End(pad) - width;
        else
            side = across.Start(rc) + across.Start(pad) - barAcross.pos;
        RECT box;
        along.SetSpan(box, pos + along.Start(pad), pos + along.Start(pad) + length);
        across.SetSpan(box, side, side + width);
        child->SetPos(box, false);

        pos += length + childPadding + along.Padding(pad);
        alongNeeded += length + along.Padding(pad);
        // The near padding was already subtracted before the child was measured, so only the far
        // one is taken here, while pos has to advance by both.
        remaining -= length + childPadding + along.End(pad);
        ++placed;
    }
    if (visibleCount > 0) alongNeeded += childPadding * (visibleCount - 1);
    const SIZE needed = along.Size(alongNeeded, acrossNeeded);
    UpdateScrollBars(rc, needed.cx, needed.cy);
}

// ---- separator drag --------------------------------------------------------

RECT CStackLayoutUI::GetThumbRect(bool useNew) const {
    // A positive size puts the strip at the far edge, a negative one at the near edge, where
    // subtracting it moves forward. For a layout from 0 to 100, 4 gives 96 to 100 and -4 gives 0
    // to 4.
    const TAxis along(m_bVertical);
    const RECT& r = useNew ? m_rcNewPos : m_rcItem;
    const int sep = GetSepSize();
    RECT strip = r;
    if (sep > 0)
        along.SetSpan(strip, along.End(r) - sep, along.End(r));
    else
        along.SetSpan(strip, along.Start(r), along.Start(r) - sep);
    // A vertical strip stays inside a layout lower than the separator; a
    // horizontal one keeps the separator's full width.
    if (m_bVertical)
        along.SetSpan(strip, MaxLength(along.Start(strip), along.Start(r)), MinLength(along.End(strip), along.End(r)));
    return strip;
}

void CStackLayoutUI::HandleEvent(TControlEvent& event) {
    const int sep = GetSepSize();
    if (sep != 0) {
        const TAxis along(m_bVertical);
        const bool captured = (m_uButtonState & StateCaptured) != 0;
        if (event.type == EventButtonDown && IsEnabled()) {
            const RECT strip = GetThumbRect(false);
            if (::PtInRect(&strip, event.mousePos)) {
                m_uButtonState |= StateCaptured;
                m_ptLastMouse = event.mousePos;
                // The drag starts from the current rectangle, so a release without any movement
                // leaves the layout as it was.
                m_rcNewPos = m_rcItem;
                if (!m_bImmMode && m_pManager != nullptr) m_pManager->AddPostPaint(this);
                return;
            }
        }
        // Unlike the press, the release does not ask IsEnabled, so a drag also ends when the
        // layout was disabled meanwhile.
        if (event.type == EventButtonUp && captured) {
            m_uButtonState &= ~StateCaptured;
            m_rcItem = m_rcNewPos;
            if (!m_bImmMode && m_pManager != nullptr) m_pManager->RemovePostPaint(this);
            MarkParentForUpdate();
            return;
        }
        if (event.type == EventMouseMove && captured) {
            const int mouse = along.Of(event.mousePos);
            const int d = mouse - along.Of(m_ptLastMouse);
            // Updated even for a move that is ignored below, so the distance travelled outside the
            // strip is not added once the drag resumes.
            m_ptLastMouse = event.mousePos;
            RECT rc = m_rcNewPos;
            const int start = along.Start(rc);
            const int end = along.End(rc);
            // After the length has hit a limit, the cursor can run past the strip. Moves back
            // towards the strip are ignored until the cursor reaches it, so the edge does not run
            // ahead of the mouse.
            bool ignore;
            if (sep > 0)
                ignore = (d > 0 && mouse < end - sep) || (d < 0 && mouse > end);
            else
                ignore = (d > 0 && mouse < start) || (d < 0 && mouse > start - sep);
            if (ignore) return;
            const int oldLength = end - start;
            // Moving forward by 10 turns a length of 100 into 110 with the strip at the far edge,
            // but into 90 with it at the near edge, where the far end stays put.
            int length = oldLength + (sep > 0 ? d : -d);
            const int low = along.Min(this);
            const int high = along.Max(this);
            // A step that would cross a limit stops exactly on it. If the length was already there
            // or beyond, the move changes nothing and needs no repaint.
            if (length < low) {
                if (oldLength <= low) return;
                length = low;
            } else if (length > high) {
                if (oldLength >= high) return;
                length = high;
            }
            if (sep > 0)
                along.SetSpan(rc, start, start + length);
            else
                along.SetSpan(rc, end - length, end);
            // Must be read before m_rcNewPos changes, since it is the area where the strip was
            // last drawn.
            const RECT oldStrip = GetThumbRect(true);
            // The fixed length is stored scaled back, because the drag works in scaled window
            // units. It is written on each accepted move, not just on release.
            m_rcNewPos = rc;
            (m_bVertical ? m_nFixedHeight : m_nFixedWidth) =
                m_pManager != nullptr ? m_pManager->GetDpiScaler()->ScaleBack(length) : length;
            if (m_bImmMode) {
                m_rcItem = m_rcNewPos;
                MarkParentForUpdate();
            } else if (m_pManager != nullptr) {
                // One repaint covers the strip's previous place, its new place and its place in
                // the unchanged m_rcItem.
                RECT area = oldStrip;
                const RECT newStrip = GetThumbRect(true);
                const RECT stayStrip = GetThumbRect(false);
                ::UnionRect(&area, &area, &newStrip);
                ::UnionRect(&area, &area, &stayStrip);
                m_pManager->Invalidate(area);
            }
            return;
        }
        if (event.type == EventSetCursor && IsEnabled()) {
            // During a drag the strip is looked up in m_rcNewPos, so the resize cursor follows the
            // moving strip and not the old edge.
            const RECT strip = GetThumbRect(captured);
            if (::PtInRect(&strip, event.mousePos)) {
                ::SetCursor(::LoadCursorW(nullptr, m_bVertical ? IDC_SIZENS : IDC_SIZEWE));
                return;
            }
        }
    }
    CContainerUI::HandleEvent(event);
}

void CStackLayoutUI::PaintAfterChildren(HDC hDC, const RECT& rcPaint) {
    (void)rcPaint;
    // Immediate mode needs no drawn strip, since the layout itself moves with the mouse.
    if ((m_uButtonState & StateCaptured) != 0 && !m_bImmMode)
        CRenderEngine::DrawColor(hDC, GetThumbRect(true), 0xAA000000);
}

}  // namespace SkinUI
