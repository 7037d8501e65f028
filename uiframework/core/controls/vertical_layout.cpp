#include "uiframework/core/controls/vertical_layout.h"

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

const UINT kSepCaptured = 0x40;

}  // namespace

CVerticalLayoutUI::CVerticalLayoutUI()
    : m_iSepHeight(0), m_uButtonState(0), m_ptLastMouse{0, 0}, m_rcNewPos{0, 0, 0, 0}, m_bImmMode(false) {}

const wchar_t* CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(const wchar_t* name) {
    if (::lstrcmpiW(name, L"VerticalLayout") == 0) return static_cast<CVerticalLayoutUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CVerticalLayoutUI::GetInputFlags() { return IsEnabled() && m_iSepHeight != 0 ? static_cast<UINT>(InputSetCursor) : 0u; }

int CVerticalLayoutUI::GetSepHeight() const { return ScaleLength(m_iSepHeight); }
void CVerticalLayoutUI::SetSepHeight(int height) { m_iSepHeight = height; }

void CVerticalLayoutUI::SetSepImmMode(bool immediate) {
    if (m_bImmMode == immediate) return;
    if ((m_uButtonState & kSepCaptured) != 0 && !m_bImmMode && m_pManager != nullptr)
        m_pManager->RemovePostPaint(this);
    m_bImmMode = immediate;
}

void CVerticalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::lstrcmpiW(name, L"sepheight") == 0)
        SetSepHeight(_wtoi(value));
    else if (::lstrcmpiW(name, L"sepimm") == 0)
        SetSepImmMode(::lstrcmpiW(value, L"true") == 0);
    else
        CContainerUI::SetAttribute(name, value);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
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
    int cyFixed = 0;
    int visibleCount = 0;
    int cxNeeded = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (!child->IsVisible() || child->IsFloat()) continue;
        const RECT pad = child->GetPadding();
        const int limitW = child->GetFixedWidth() > 0 ? child->GetFixedWidth() : child->GetMaxWidth();
        const int limitH = child->GetFixedHeight() > 0 ? child->GetFixedHeight() : child->GetMaxHeight();
        SIZE sz = child->GetDesiredSize(
            {MinLength(limitW, availW - pad.left - pad.right), MinLength(limitH, availH)});
        if (sz.cy == 0)
            ++stretchCount;
        else
            sz.cy = ClampLength(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
        cyFixed += pad.top + sz.cy + pad.bottom;
        if (sz.cx < 0) sz.cx = 0;
        sz.cx = ClampLength(sz.cx, child->GetMinWidth(), child->GetMaxWidth());
        cxNeeded = MaxLength(cxNeeded, static_cast<int>(sz.cx + pad.left + pad.right));
        ++visibleCount;
    }
    if (visibleCount > 0) cyFixed += childPadding * (visibleCount - 1);
    const int cyExpand = stretchCount > 0 ? MaxLength(0, (availH - cyFixed) / stretchCount) : 0;

    int y = rc.top;
    if (vbar) {
        y -= vpos;
    } else if (stretchCount == 0) {
        if (m_iChildVAlign == DT_VCENTER)
            y += (availH - cyFixed) / 2;
        else if (m_iChildVAlign == DT_BOTTOM)
            y += availH - cyFixed;
    }

    // Place.
    int cyNeeded = 0;
    int remaining = availH;
    int fixedRemaining = cyFixed;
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
        remaining -= pad.top;
        const int limitW = child->GetFixedWidth() > 0 ? child->GetFixedWidth() : child->GetMaxWidth();
        const int limitH = child->GetFixedHeight() > 0 ? child->GetFixedHeight() : child->GetMaxHeight();
        const int cw = MinLength(limitW, static_cast<int>(availW - pad.left - pad.right));
        const int ch = MinLength(limitH, remaining);
        fixedRemaining -= pad.top + pad.bottom;
        if (placed > 0) fixedRemaining -= childPadding;

        SIZE sz = child->GetDesiredSize({cw, ch});
        if (sz.cy != 0) {
            sz.cy = ClampLength(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
            fixedRemaining -= sz.cy;
        } else {
            ++stretchIndex;
            sz.cy = cyExpand;
            if (stretchIndex == stretchCount)
                sz.cy = MaxLength(0, static_cast<int>(remaining - pad.bottom - fixedRemaining));
            sz.cy = ClampLength(sz.cy, child->GetMinHeight(), child->GetMaxHeight());
        }
        int width = sz.cx > 0 ? sz.cx : static_cast<int>(availW - pad.left - pad.right);
        if (width > cw) width = cw;
        if (width < child->GetMinWidth()) width = child->GetMinWidth();

        int left;
        if (m_iChildAlign == DT_CENTER) {
            int mid = (rc.left + rc.right) / 2;
            if (hbar) mid += hrange / 2 - hpos;
            left = mid - width / 2;
        } else if (m_iChildAlign == DT_RIGHT) {
            int edge = rc.right;
            if (hbar) edge += hrange - hpos;
            left = edge - pad.right - width;
        } else {
            left = rc.left + pad.left - hpos;
        }
        child->SetPos({left, y + pad.top, left + width, y + pad.top + sz.cy}, false);

        y += sz.cy + childPadding + pad.top + pad.bottom;
        cyNeeded += sz.cy + pad.top + pad.bottom;
        remaining -= sz.cy + childPadding + pad.bottom;
        ++placed;
    }
    if (visibleCount > 0) cyNeeded += childPadding * (visibleCount - 1);
    UpdateScrollBars(rc, cxNeeded, cyNeeded);
}

// ---- separator drag --------------------------------------------------------

RECT CVerticalLayoutUI::GetThumbRect(bool useNew) const {
    const RECT& r = useNew ? m_rcNewPos : m_rcItem;
    const int sep = GetSepHeight();
    if (sep > 0) return {r.left, MaxLength(r.bottom - sep, r.top), r.right, r.bottom};
    return {r.left, r.top, r.right, MinLength(r.top - sep, r.bottom)};
}

void CVerticalLayoutUI::HandleEvent(TControlEvent& event) {
    const int sep = GetSepHeight();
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
            const int d = event.mousePos.y - m_ptLastMouse.y;
            m_ptLastMouse = event.mousePos;
            RECT rc = m_rcNewPos;
            bool ignore;
            if (sep > 0)
                ignore = (d > 0 && event.mousePos.y < rc.bottom - sep) || (d < 0 && event.mousePos.y > rc.bottom);
            else
                ignore = (d > 0 && event.mousePos.y < rc.top) || (d < 0 && event.mousePos.y > rc.top - sep);
            if (ignore) return;
            const int oldHeight = rc.bottom - rc.top;
            int height = oldHeight + (sep > 0 ? d : -d);
            const int low = GetMinHeight();
            const int high = GetMaxHeight();
            if (height < low) {
                if (oldHeight <= low) return;
                height = low;
            } else if (height > high) {
                if (oldHeight >= high) return;
                height = high;
            }
            if (sep > 0)
                rc.bottom = rc.top + height;
            else
                rc.top = rc.bottom - height;
            const RECT oldStrip = GetThumbRect(true);
            m_rcNewPos = rc;
            m_nFixedHeight = m_pManager != nullptr ? m_pManager->GetDpiScaler()->ScaleBack(height) : height;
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
                ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
                return;
            }
        }
    }
    CContainerUI::HandleEvent(event);
}

void CVerticalLayoutUI::PaintAfterChildren(HDC hDC, const RECT& rcPaint) {
    (void)rcPaint;
    if ((m_uButtonState & kSepCaptured) != 0 && !m_bImmMode)
        CRenderEngine::DrawColor(hDC, GetThumbRect(true), 0xAA000000);
}

}  // namespace SkinUI
