// The slider: thumb geometry, mouse and wheel input, and the thumb's images.
#include "uiframework/controls/slider.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "uiframework/controls/mouse_passthrough.h"
#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/controls/control_state.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }

// Unscaled side length of the square thumb a new slider starts with; ScaledThumbSize converts it
// each time it is needed, so a change of scale needs no update here.
const LONG kDefaultThumb = 10;

}  // namespace

CSliderUI::CSliderUI()
    : m_uButtonState(0), m_nStep(1), m_szThumb{kDefaultThumb, kDefaultThumb}, m_bSendMove(false) {
    m_uTextStyle = DT_CENTER | DT_SINGLELINE;
}

CSliderUI::~CSliderUI() = default;

const wchar_t* CSliderUI::GetClass() const { return L"SliderUI"; }

void* CSliderUI::GetInterface(const wchar_t* name) {
    // The name check comes first because _wcsicmp must not be given null; other names fall through
    // to the progress bar, so a slider also answers to its base's interfaces.
    if (name != nullptr && Is(name, L"Slider")) return static_cast<CSliderUI*>(this);
    return CProgressUI::GetInterface(name);
}

UINT CSliderUI::GetInputFlags() { return IsEnabled() ? static_cast<UINT>(InputSetCursor) : 0u; }

void CSliderUI::SetEnabled(bool enable) {
    CProgressUI::SetEnabled(enable);
    // Drops the drag along with the hover state. The mouse-move branch tests only StateCaptured,
    // so a slider disabled in mid-drag would otherwise keep following the mouse.
    if (!IsEnabled()) m_uButtonState = 0;
}

SIZE CSliderUI::ScaledThumbSize() const { return SIZE{ScaleLength(m_szThumb.cx), ScaleLength(m_szThumb.cy)}; }

RECT CSliderUI::GetThumbRect() {
    NormalizeRange();
    const SIZE thumb = ScaledThumbSize();
    RECT rc = {};
    if (m_bHorizontal) {
        // The thumb's own width is taken off the track first, so at the maximum its right edge
        // meets the item's right edge instead of passing it.
        rc.left = m_rcItem.left + FilledLength(m_rcItem.right - m_rcItem.left - thumb.cx, false);
        rc.top = (m_rcItem.top + m_rcItem.bottom - thumb.cy) / 2;
    } else {
        // Vertical sliders grow upwards: the filled length is subtracted from the lowest thumb
        // position, which matches ValueAt giving the minimum at the bottom.
        rc.top = m_rcItem.bottom - thumb.cy - FilledLength(m_rcItem.bottom - m_rcItem.top - thumb.cy, false);
        rc.left = (m_rcItem.left + m_rcItem.right - thumb.cx) / 2;
    }
    rc.right = rc.left + thumb.cx;
    rc.bottom = rc.top + thumb.cy;
    return rc;
}

int CSliderUI::ValueAt(POINT pt) {
    // An event may come before the first paint made the range usable.
    NormalizeRange();
    const SIZE thumb = ScaledThumbSize();
    // Widened before subtracting, since the span of a full int range does not fit in an int; the
    // product with offset below needs the 64 bits too.
    const long long range = static_cast<long long>(m_nMax) - m_nMin;
    long long offset = 0;
    long long track = 0;
    if (m_bHorizontal) {
        // The outer half thumb at each end snaps to the limit, because the thumb's centre cannot
        // get closer to the edge than that.
        if (pt.x >= m_rcItem.right - thumb.cx / 2) return m_nMax;
        if (pt.x <= m_rcItem.left + thumb.cx / 2) return m_nMin;
        offset = pt.x - m_rcItem.left - thumb.cx / 2;
        track = static_cast<long long>(m_rcItem.right - m_rcItem.left) - thumb.cx;
    } else {
        if (pt.y >= m_rcItem.bottom - thumb.cy / 2) return m_nMin;
        if (pt.y <= m_rcItem.top + thumb.cy / 2) return m_nMax;
        offset = m_rcItem.bottom - thumb.cy / 2 - pt.y;
        track = static_cast<long long>(m_rcItem.bottom - m_rcItem.top) - thumb.cy;
    }
    if (track <= 0) return m_nMin;
    // Linear from the thumb's centre, with the division cutting off the fraction. With an item
    // from 0 to 110, a thumb of 10 and a range of 0 to 10, x = 64 gives offset 59, track 100 and
    // value 5.
    return static_cast<int>(m_nMin + offset * range / track);
}

void CSliderUI::StepValue(long long value) {
    // An overshooting step is dropped, not clamped: at 98 of 100 a step of 5 leaves 98.
    if (value < m_nMin || value > m_nMax) return;
    SetValue(static_cast<int>(value));
}

void CSliderUI::HandleEvent(TControlEvent& event) {
    // Events the helper has dealt with end here. Below, a return means the slider used the event,
    // while a break hands it to CControlUI, skipping the progress bar's handler.
    if (PassOnUnwantedMouse<CProgressUI>(this, event)) return;
    switch (event.type) {
    case EventButtonDown:
    case EventDblClick:
        if (!IsEnabled()) break;
        // Starts the drag that mouse moves follow until a button is released. The value jumps to
        // the pointer at once, but this branch sends no notification; the release does.
        m_uButtonState |= StateCaptured;
        SetValue(ValueAt(event.mousePos));
        Invalidate();
        UpdateText();
        return;
    case EventButtonUp:
    case EventRButtonUp:
        if (!IsEnabled()) break;
        m_uButtonState &= ~StateCaptured;
        SetValue(ValueAt(event.mousePos));
        // Sent after the value is set and the captured state cleared, so a listener sees the final
        // value and a finished drag.
        if (m_pManager != nullptr) m_pManager->SendNotify(this, L"valuechanged");
        Invalidate();
        UpdateText();
        return;
    case EventContextMenu:
        return;
    case EventScrollWheel:
        if (!IsEnabled()) break;
        // During a drag the pointer decides the value, so the wheel leaves it alone; the
        // notification below is sent either way.
        if ((m_uButtonState & StateCaptured) == 0) {
            NormalizeRange();
            // Every code other than SB_LINEUP counts as down. The step is widened before it is
            // negated, so even the smallest int has a valid opposite.
            const long long step = LOWORD(event.wParam) == SB_LINEUP ? m_nStep : -static_cast<long long>(m_nStep);
            StepValue(m_nValue + step);
        }
        if (m_pManager != nullptr) m_pManager->SendNotify(this, L"valuechanged");
        return;
    case EventMouseMove: {
        if ((m_uButtonState & StateCaptured) != 0) {
            SetValue(ValueAt(event.mousePos));
            if (m_bSendMove) {
                UpdateText();
                if (m_pManager != nullptr) m_pManager->SendNotify(this, L"movevaluechanged");
            }
            Invalidate();
        }
        // Taken after the drag has set the value, so the hover test uses the thumb's new place.
        const RECT thumb = GetThumbRect();
        if (IsEnabled() && ::PtInRect(&thumb, event.mousePos)) {
            m_uButtonState |= StateHot;
        } else {
            m_uButtonState &= ~StateHot;
        }
        Invalidate();
        return;
    }
    case EventSetCursor:
        if (!IsEnabled()) break;
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    case EventMouseLeave:
        if (!IsEnabled()) break;
        // Only the hover state goes; a drag in progress survives the pointer leaving the control.
        m_uButtonState &= ~StateHot;
        Invalidate();
        return;
    default:
        break;
    }
    CControlUI::HandleEvent(event);
}

void CSliderUI::SetThumbImage(const wchar_t* description) {
    m_sThumbImage = description;
    Invalidate();
}

void CSliderUI::SetThumbHotImage(const wchar_t* description) {
    m_sThumbHotImage = description;
    Invalidate();
}

void CSliderUI::SetThumbPushedImage(const wchar_t* description) {
    m_sThumbPushedImage = description;
    Invalidate();
}

void CSliderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (Is(name, L"thumbimage")) {
        SetThumbImage(value);
    } else if (Is(name, L"thumbhotimage")) {
        SetThumbHotImage(value);
    } else if (Is(name, L"thumbpushedimage")) {
        SetThumbPushedImage(value);
    } else if (Is(name, L"thumbsize")) {
        SetThumbSize(ReadSizeList(value));
    } else if (Is(name, L"step")) {
        // wcstol stops at the first non-digit, so "5px" gives 5, and text without a number gives
        // 0, which makes the wheel leave the value unchanged.
        SetChangeStep(static_cast<int>(std::wcstol(value, nullptr, 10)));
    } else if (Is(name, L"sendmove")) {
        SetCanSendMove(::_wcsicmp(value, L"true") == 0);
    } else {
        CProgressUI::SetAttribute(name, value);
    }
}

void CSliderUI::PaintForeImage(HDC hDC) {
    // The bar is painted first so that the thumb lies on top of it.
    CProgressUI::PaintForeImage(hDC);
    RECT thumb = GetThumbRect();
    ::OffsetRect(&thumb, -m_rcItem.left, -m_rcItem.top);
    // Image descriptions hold unscaled lengths: drawing scales them again.
    if (m_pManager != nullptr) m_pManager->GetDpiScaler()->ScaleBackRect(&thumb);
    m_sImageModify.Format(L"dest='%d,%d,%d,%d'", thumb.left, thumb.top, thumb.right, thumb.bottom);
    const CUIString* state = nullptr;
    if ((m_uButtonState & StateCaptured) != 0) {
        state = &m_sThumbPushedImage;
    } else if ((m_uButtonState & StateHot) != 0) {
        state = &m_sThumbHotImage;
    }
    // Pushed outranks hot. If the state has no image of its own, or drawing it fails, the normal
    // thumb image is drawn instead.
    if (state != nullptr && !state->IsEmpty() && DrawImage(hDC, state->GetData(), m_sImageModify.GetData())) return;
    if (!m_sThumbImage.IsEmpty()) DrawImage(hDC, m_sThumbImage.GetData(), m_sImageModify.GetData());
}

}  // namespace SkinUI
