// The rolling text: its timers, and painting the text at its place in the
// cycle (or measuring it first).
#include "uiframework/controls/roll_text.h"

#include <cwchar>

#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// How far the measuring rectangle reaches along the direction.
const LONG kMeasureExtra = 10000;

// Tells which dimension m_nTextLength and the cycle are measured in: width for left and right,
// height for up and down.
bool IsHorizontal(RollDirection direction) { return direction == RollLeft || direction == RollRight; }

}  // namespace

CRollTextUI::CRollTextUI() : m_nStep(kDefaultStep), m_nScrollPos(0), m_direction(RollLeft), m_nTextLength(0) {}

CRollTextUI::~CRollTextUI() { EndRoll(); }

const wchar_t* CRollTextUI::GetClass() const { return L"RollTextUI"; }

void* CRollTextUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"RollText") == 0) return static_cast<CRollTextUI*>(this);
    return CLabelUI::GetInterface(name);
}

UINT CRollTextUI::GetInputFlags() { return IsEnabled() ? static_cast<UINT>(InputSetCursor) : 0u; }

void CRollTextUI::SetText(const wchar_t* text) {
    CLabelUI::SetText(text);
    // 0 marks the length as unknown, and the next PaintText measures it. The scroll position is
    // kept, so a new text goes on from the same place in the cycle.
    m_nTextLength = 0;
}

void CRollTextUI::SetPos(RECT rc, bool needInvalidate) {
    // Compared before the base call, while m_rcItem still holds the old rectangle. A plain move
    // keeps the measured length.
    const bool resized = rc.right - rc.left != m_rcItem.right - m_rcItem.left ||
                         rc.bottom - rc.top != m_rcItem.bottom - m_rcItem.top;
    CLabelUI::SetPos(rc, needInvalidate);
    // Wrapped text is as long as the width lets it be.
    if (resized) m_nTextLength = 0;
}

void CRollTextUI::SetStep(int step) {
    // A step of 0 would stop the text and a negative one would keep the position from ever
    // reaching the end of the cycle, so the old step stays.
    if (step >= 1) m_nStep = step;
}

bool CRollTextUI::BeginRoll(RollDirection direction, UINT tickElapse, UINT duration) {
    // Stopping first means a second call restarts the roll cleanly, without an end timer left over
    // from the previous one.
    EndRoll();
    if (m_pManager == nullptr || m_pManager->GetPaintWindow() == nullptr) return false;
    // The length is a width or a height depending on the direction, so an old value cannot be
    // trusted after a change.
    if (m_direction != direction) m_nTextLength = 0;
    m_direction = direction;
    m_nScrollPos = 0;
    if (!m_pManager->SetTimer(this, kTickTimerId, tickElapse)) return false;
    if (duration > 0 && !m_pManager->SetTimer(this, kEndTimerId, duration)) {
        // The tick timer is already running here and must be stopped, as false promises that
        // nothing is left running.
        EndRoll();
        return false;
    }
    Invalidate();
    return true;
}

void CRollTextUI::EndRoll() {
    if (m_pManager == nullptr) return;
    m_pManager->KillTimer(this, kTickTimerId);
    m_pManager->KillTimer(this, kEndTimerId);
}

void CRollTextUI::HandleEvent(TControlEvent& event) {
    if (event.type == EventTimer && event.wParam == kTickTimerId) {
        // The tick only asks for a repaint; PaintText itself moves the text.
        Invalidate();
        return;
    }
    if (event.type == EventTimer && event.wParam == kEndTimerId) {
        if (m_pManager != nullptr) {
            // Manager timers repeat, so the end timer is stopped before the notification to make
            // it fire once. A listener may then call BeginRoll without its new end timer being
            // killed here.
            m_pManager->KillTimer(this, kEndTimerId);
            m_pManager->SendNotify(this, L"textrollend");
        }
        return;
    }
    CLabelUI::HandleEvent(event);
}

void CRollTextUI::PaintText(HDC hDC) {
    FillDefaultTextColors();
    const CUIString text = GetText();
    if (text.IsEmpty()) return;
    const DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    const RECT area = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                       m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    RECT rc = area;
    const bool horizontal = IsHorizontal(m_direction);
    if (m_nTextLength == 0) {
        // Measuring only: this paint shows nothing.
        if (horizontal) {
            // The extra room keeps DT_WORDBREAK from wrapping at the control's width: a 200 pixel
            // area measures within 10200.
            rc.right += kMeasureExtra;
        } else {
            rc.bottom += kMeasureExtra;
        }
        RECT measured = rc;
        DrawLabelText(hDC, rc, text, color, m_iFont, DT_WORDBREAK | DT_CALCRECT | DT_EDITCONTROL, &measured);
        m_nTextLength = horizontal ? measured.right - measured.left : measured.bottom - measured.top;
        return;
    }
    // The text starts just beyond the edge it enters by and has left by the
    // other edge when the scroll position reaches the cycle's length.
    int cycle = 0;
    if (horizontal) {
        const int width = rc.right - rc.left;
        // With width 100 and text 60, position 0 puts the text's left edge at 100, just past the
        // right side. At position 160, the cycle's length, it spans -60 to 0 and is gone.
        // RollRight runs the same way from -60 to 100.
        if (m_direction == RollLeft) {
            rc.left += width - m_nScrollPos;
        } else {
            rc.left += m_nScrollPos - m_nTextLength;
        }
        rc.right = rc.left + m_nTextLength;
        cycle = width + m_nTextLength;
    } else {
        const int height = rc.bottom - rc.top;
        if (m_direction == RollUp) {
            rc.top += height - m_nScrollPos;
        } else {
            rc.top += m_nScrollPos - m_nTextLength;
        }
        rc.bottom = rc.top + m_nTextLength;
        cycle = height + m_nTextLength;
    }
    // The step is taken after rc is set, so this paint still uses the old position. With a cycle
    // of 160 and step 5, position 160 is drawn and 165 wraps to 0.
    m_nScrollPos += m_nStep;
    if (m_nScrollPos > cycle) m_nScrollPos = 0;
    // Nothing of the text may show outside the control's text area.
    CClipScope clip;
    // The clip is the part of the text area, inside the padding, that is also being repainted. If
    // they do not meet, nothing is drawn, but the position has already advanced.
    RECT visible;
    if (!::IntersectRect(&visible, &area, &m_rcPaint)) return;
    CRenderEngine::ClipToRect(hDC, visible, clip);
    DrawLabelText(hDC, rc, text, color, m_iFont, DT_WORDBREAK | DT_EDITCONTROL);
}

}  // namespace SkinUI
