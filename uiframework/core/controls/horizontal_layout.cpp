#include "uiframework/core/controls/horizontal_layout.h"

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

const UINT kSepCaptured = 0x40;

}  // namespace

CHorizontalLayoutUI::CHorizontalLayoutUI()
    : m_iSepWidth(0), m_uButtonState(0), m_ptLastMouse{0, 0}, m_rcNewPos{0, 0, 0, 0}, m_bImmMode(false) {}

const wchar_t* CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(const wchar_t* name) {
    if (::lstrcmpiW(name, L"HorizontalLayout") == 0) return static_cast<CHorizontalLayoutUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CHorizontalLayoutUI::GetInputFlags() { return IsEnabled() && m_iSepWidth != 0 ? static_cast<UINT>(InputSetCursor) : 0u; }

int CHorizontalLayoutUI::GetSepWidth() const { return ScaleLength(m_iSepWidth); }
void CHorizontalLayoutUI::SetSepWidth(int width) { m_iSepWidth = width; }

void CHorizontalLayoutUI::SetSepImmMode(bool immediate) {
    if (m_bImmMode == immediate) return;
    if ((m_uButtonState & kSepCaptured) != 0 && !m_bImmMode && m_pManager != nullptr)
        m_pManager->RemovePostPaint(this);
    m_bImmMode = immediate;
}

void CHorizontalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::lstrcmpiW(name, L"sepwidth") == 0)
        SetSepWidth(_wtoi(value));
    else if (::lstrcmpiW(name, L"sepimm") == 0)
        SetSepImmMode(::lstrcmpiW(value, L"true") == 0);
    else
        CContainerUI::SetAttribute(name, value);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inset = GetInset();
    rc = {m_rcItem.left + inset.left, m_rcItem.top + inset.top, m_rcItem.right - inset.right,
          m_rcItem.bottom - inset.bottom};
    const bool vbar = IsVScrollVisible();
    const bool hbar = IsHScrollVisible();
    if (vbar) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (hbar) rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();

    if (m_items.IsEmpty()) {
        UpdateScrollBars(rc, 0, 0);
        return;
    }
    const int hpos = hbar ? m_pHorizontalScrollBar->GetScrollPos() : 0;
    const int hrange = hbar ? static_cast<int>(m_pHorizontalScrollBar->GetScrollRange()) : 0;
    const int vpos = vbar ? m_pVerticalScrollBar->GetScrollPos() : 0;
    const int vrange = vbar ? static_cast<int>(m_pVerticalScrollBar->GetScrollRange()) : 0;
    const int availW = rc.right - rc.left + hrange;
    const int availH = rc.bottom - rc.top + vrange;
    const int childPadding = GetChildPadding();

    // Estimate: what the sized children take, and how many share the rest.
    int stretchCount = 0;
    int cxFixed = 0;
    int visibleCount = 0;
    int cyNeeded = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (!child->IsVisible() || child->IsFloat()) continue;
        const RECT pad = child->GetPadding();
        const int limitW = child->GetFixedWidth() > 0 ? child->GetFixedWidth() : child->GetMaxWidth();
        const int limitH = child->GetFixedHeight() > 0 ? child->GetFixedHeight() : child->GetMaxHeight();
        SIZE sz = child->GetDesiredSize(
            {MinLength(limitW, availW), MinLength(limitH, availH - pad.top - pad.bottom)});
        if (sz.cx == 0)
            ++stretchCount;
        else
            sz.cx = ClampLength(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
        cxFixed += pad.left + sz.cx + pad.right;
        if (sz.cy < 0) sz.cy = 0;
        sz.cy = ClampLength(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
        cyNeeded = MaxLength(cyNeeded, static_cast<int>(sz.cy + pad.top + pad.bottom));
        ++visibleCount;
    }
    if (visibleCount > 0) cxFixed += childPadding * (visibleCount - 1);
    const int cxExpand = stretchCount > 0 ? MaxLength(0, (availW - cxFixed) / stretchCount) : 0;

    int x = rc.left;
    if (hbar) {
        x -= hpos;
    } else if (stretchCount == 0) {
        if (m_iChildAlign == DT_CENTER)
            x += (availW - cxFixed) / 2;
        else if (m_iChildAlign == DT_RIGHT)
            x += availW - cxFixed;
    }

    // Place.
    int cxNeeded = 0;
    int remaining = availW;
    int fixedRemaining = cxFixed;
    int stretchIndex = 0;
    int placed = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            PlaceFloatChild(i);
            continue;
        }
        const RECT pad = child->GetPadding();
        remaining -= pad.left;
        const int limitW = child->GetFixedWidth() > 0 ? child->GetFixedWidth() : child->GetMaxWidth();
        const int limitH = child->GetFixedHeight() > 0 ? child->GetFixedHeight() : child->GetMaxHeight();
        const int cw = MinLength(limitW, remaining);
        const int ch = MinLength(limitH, static_cast<int>(availH - pad.top - pad.bottom));
        fixedRemaining -= pad.left + pad.right;
        if (placed > 0) fixedRemaining -= childPadding;

        SIZE sz = child->GetDesiredSize({cw, ch});
        if (sz.cx != 0) {
            sz.cx = ClampLength(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
            fixedRemaining -= sz.cx;
        } else {
            ++stretchIndex;
            sz.cx = cxExpand;
            if (stretchIndex == stretchCount)
                sz.cx = MaxLength(0, static_cast<int>(remaining - pad.right - fixedRemaining));
            sz.cx = ClampLength(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
        }
        int height = sz.cy > 0 ? sz.cy : static_cast<int>(availH - pad.top - pad.bottom);
        if (height > ch) height = ch;
        if (height < child->GetMinHeight()) height = child->GetMinHeight();

        int top;
        if (m_iChildVAlign == DT_VCENTER) {
            int mid = (rc.top + rc.bottom) / 2;
            if (vbar) mid += vrange / 2 - vpos;
            top = mid - height / 2;
        } else if (m_iChildVAlign == DT_BOTTOM) {
            int edge = rc.bottom;
            if (vbar) edge += vrange - vpos;
            top = edge - pad.bottom - height;
        } else {
            top = rc.top + pad.top - vpos;
        }
        child->SetPos({x + pad.left, top, x + pad.left + sz.cx, top + height}, false);

        x += sz.cx + childPadding + pad.left + pad.right;
        cxNeeded += sz.cx + pad.left + pad.right;
        remaining -= sz.cx + childPadding + pad.right;
        ++placed;
    }
    if (visibleCount > 0) cxNeeded += childPadding * (visibleCount - 1);
    UpdateScrollBars(rc, cxNeeded, cyNeeded);
}

// ---- separator drag --------------------------------------------------------

RECT CHorizontalLayoutUI::GetThumbRect(bool useNew) const {
    const RECT& r = useNew ? m_rcNewPos : m_rcItem;
    const int sep = GetSepWidth();
    if (sep > 0) return {r.right - sep, r.top, r.right, r.bottom};
    return {r.left, r.top, r.left - sep, r.bottom};
}

void CHorizontalLayoutUI::HandleEvent(TControlEvent& event) {
    const int sep = GetSepWidth();
    if (sep != 0) {
        const bool captured = (m_uButtonState & kSepCaptured) != 0;
        if (event.type == EventButtonDown && IsEnabled()) {
            const RECT strip = GetThumbRect(false);
            if (::PtInRect(&strip, event.mousePos)) {
                m_uButtonState |= kSepCaptured;
                m_ptLastMouse = event.mousePos;
                m_rcNewPos = m_rcItem;
                if (!m_bImmMode && m_pManager != nullptr) m_pManager->AddPostPaint(this);
                return;
            }
        }
        if (event.type == EventButtonUp && captured) {
            m_uButtonState &= ~kSepCaptured;
            m_rcItem = m_rcNewPos;
            if (!m_bImmMode && m_pManager != nullptr) m_pManager->RemovePostPaint(this);
            MarkParentForUpdate();
            return;
        }
        if (event.type == EventMouseMove && captured) {
            const int d = event.mousePos.x - m_ptLastMouse.x;
            m_ptLastMouse = event.mousePos;
            RECT rc = m_rcNewPos;
            bool ignore;
            if (sep > 0)
                ignore = (d > 0 && event.mousePos.x < rc.right - sep) || (d < 0 && event.mousePos.x > rc.right);
            else
                ignore = (d > 0 && event.mousePos.x < rc.left) || (d < 0 && event.mousePos.x > rc.left - sep);
            if (ignore) return;
            const int oldWidth = rc.right - rc.left;
            int width = oldWidth + (sep > 0 ? d : -d);
            const int low = GetMinWidth();
            const int high = GetMaxWidth();
            if (width < low) {
                if (oldWidth <= low) return;
                width = low;
            } else if (width > high) {
                if (oldWidth >= high) return;
                width = high;
            }
            if (sep > 0)
                rc.right = rc.left + width;
            else
                rc.left = rc.right - width;
            const RECT oldStrip = GetThumbRect(true);
            m_rcNewPos = rc;
            m_nFixedWidth = m_pManager != nullptr ? m_pManager->GetDpiScaler()->ScaleBack(width) : width;
            if (m_bImmMode) {
                m_rcItem = m_rcNewPos;
                MarkParentForUpdate();
            } else if (m_pManager != nullptr) {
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
            const RECT strip = GetThumbRect(captured);
            if (::PtInRect(&strip, event.mousePos)) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
                return;
            }
        }
    }
    CContainerUI::HandleEvent(event);
}

void CHorizontalLayoutUI::PaintAfterChildren(HDC hDC, const RECT& rcPaint) {
    (void)rcPaint;
    if ((m_uButtonState & kSepCaptured) != 0 && !m_bImmMode)
        CRenderEngine::DrawColor(hDC, GetThumbRect(true), 0xAA000000);
}

}  // namespace SkinUI
