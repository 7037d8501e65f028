/*
 * Runs a scroll bar that either drives an owning container or stands alone with its own position.
 * SetPos turns range and position into rectangles for the buttons and the thumb, and hit tests,
 * dragging and painting read those. A press starts a timer whose ticks repeat line or page steps
 * or carry out a thumb drag, while mouse moves only record how far the drag has come. With an
 * owner, steps and drags go to its scroll methods; without one they end in SetScrollPos, which
 * limits the position and lays the thumb out again.
 */
#include "uiframework/core/controls/scroll_bar.h"

#include <climits>

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/control_state.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Presses repeat only after this many ticks of the press timer.
const int kRepeatDelayTicks = 5;
// The tick count must exceed kRepeatDelayTicks, so the first repeat comes on the sixth tick, after
// 6 x 50 = 300 in the timer's unit, and later ones follow on each tick.
const UINT kPressTimerElapse = 50;

// Stands for "no thumb": PtInRect never hits an empty rectangle, and PaintContent skips it.
const RECT kEmptyRect = {0, 0, 0, 0};

}  // namespace

CScrollBarUI::CScrollBarUI()
    : m_bHorizontal(false),
      m_nRange(0),
      m_nScrollPos(0),
      m_nLineSize(8),
      m_pOwner(nullptr),
      m_ptLastMouse{0, 0},
      m_nLastScrollPos(0),
      m_nLastScrollOffset(0),
      m_nScrollRepeatDelay(0),
      m_bShowButton1(true),
      m_bShowButton2(true),
      m_rcButton1{0, 0, 0, 0},
      m_rcButton2{0, 0, 0, 0},
      m_rcThumb{0, 0, 0, 0},
      m_uButton1State(0),
      m_uButton2State(0),
      m_uThumbState(0) {
    // The bar starts vertical, so its thickness is its fixed width. The fixed height is left alone
    // and SetHorizontal swaps the two.
    m_nFixedWidth = 16;
}

CScrollBarUI::~CScrollBarUI() = default;

const wchar_t* CScrollBarUI::GetClass() const { return L"ScrollBarUI"; }

void* CScrollBarUI::GetInterface(const wchar_t* name) {
    if (::lstrcmpiW(name, L"ScrollBar") == 0) return this;
    return CControlUI::GetInterface(name);
}

void CScrollBarUI::SetHorizontal(bool horizontal) {
    if (m_bHorizontal == horizontal) return;
    m_bHorizontal = horizontal;
    if (horizontal) {
        // The default thickness moves to the other axis only if that axis has none yet. A default
        // vertical bar, 16 wide and 0 high, becomes 0 wide and 16 high, while a height that is
        // already set is kept.
        if (m_nFixedHeight == 0) {
            m_nFixedWidth = 0;
            m_nFixedHeight = 16;
        }
    } else if (m_nFixedWidth == 0) {
        m_nFixedHeight = 0;
        m_nFixedWidth = 16;
    }
    // The bar's shape affects the layout around it, so the owner is asked to lay out again, or the
    // parent when there is no owner.
    if (m_pOwner != nullptr)
        m_pOwner->MarkForUpdate();
    else
        MarkParentForUpdate();
}

// The range is the largest position, not a content length, so positions run from 0 to range
// inclusive. Shrinking it from 500 to 200 pulls a position of 300 down to 200.
void CScrollBarUI::SetScrollRange(LONGLONG range) {
    if (m_nRange == range) return;
    m_nRange = range < 0 ? 0 : range;
    if (m_nScrollPos > m_nRange) m_nScrollPos = m_nRange;
    // The rectangle is unchanged; the call serves to recompute the thumb from the new values and
    // to repaint.
    SetPos(m_rcItem, true);
}

void CScrollBarUI::SetScrollPos(LONGLONG pos) {
    if (m_nScrollPos == pos) return;
    // Out-of-range positions are limited rather than refused: 900 in a range of 500 is stored as
    // 500.
    if (pos < 0) pos = 0;
    if (pos > m_nRange) pos = m_nRange;
    m_nScrollPos = pos;
    SetPos(m_rcItem, true);
}

// A hidden button gives its space to the thumb's track, so the parts must be laid out again.
void CScrollBarUI::SetShowButton1(bool show) {
    m_bShowButton1 = show;
    SetPos(m_rcItem, true);
}

void CScrollBarUI::SetShowButton2(bool show) {
    m_bShowButton2 = show;
    SetPos(m_rcItem, true);
}

void CScrollBarUI::SetPartImage(Part part, ImageState state, const wchar_t* description) {
    m_images[part][state] = description;
    Invalidate();
}

// Changes the flag and drops the focus, without asking for a layout or a repaint here.
void CScrollBarUI::SetVisible(bool visible) {
    if (m_bVisible == visible) return;
    m_bVisible = visible;
    m_bFocused = false;
}

// Clearing the words also removes the captured bit, so a thumb drag stops following the mouse, and
// no part is still lit when the bar is enabled again.
void CScrollBarUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
    if (!IsEnabled()) {
        m_uButton1State = 0;
        m_uButton2State = 0;
        m_uThumbState = 0;
    }
}

// An owned bar never takes the focus itself; it passes it to the container it scrolls.
void CScrollBarUI::SetFocus() {
    if (m_pOwner != nullptr)
        m_pOwner->SetFocus();
    else
        CControlUI::SetFocus();
}

// ---- layout ----------------------------------------------------------------

void CScrollBarUI::SetPos(RECT rc, bool needInvalidate) {
    // Comes first because everything below measures m_rcItem, not the rc argument.
    CControlUI::SetPos(rc, needInvalidate);
    const RECT& r = m_rcItem;
    const SIZE fixed = GetFixedSize();  // scaled
    if (m_bHorizontal) {
        const int cx = r.right - r.left;
        const int cy = fixed.cy;
        // The track left for the thumb. Buttons are squares of the bar's thickness, so a bar 200
        // long and 16 thick with both buttons has 200 - 32 = 168.
        int avail = cx;
        if (m_bShowButton1) avail -= cy;
        if (m_bShowButton2) avail -= cy;
        // A thumb is at least as long as the bar is thick, so it is laid out only where the track
        // is longer than that.
        if (cy < avail) {
            m_rcButton1 = m_bShowButton1 ? RECT{r.left, r.top, r.left + cy, r.top + cy} : RECT{r.left, r.top, r.left, r.top};
            m_rcButton2 = m_bShowButton2 ? RECT{r.right - cy, r.top, r.right, r.top + cy}
                                         : RECT{r.right, r.top, r.right, r.top};
            m_rcThumb.top = r.top;
            m_rcThumb.bottom = r.top + cy;
            if (m_nRange > 0) {
                // The thumb relates to the track as the visible length relates to the whole
                // content. Length 200, track 168 and range 200 give 33600 / 400 = 84; a range of
                // 10000 gives 3, which is raised to the thickness of 16. The product is formed in
                // 64 bits.
                LONGLONG length = static_cast<LONGLONG>(cx) * avail / (cx + m_nRange);
                if (length < cy) length = cy;
                // Spreads the positions over the free part of the track, after the first button,
                // whose rectangle must already be set. In the example, position 100 gives (168 -
                // 84) * 100 / 200 + 16 = 58, counted from a bar that starts at 0. The test above
                // keeps the divisor positive.
                m_rcThumb.left = static_cast<int>((avail - length) * m_nScrollPos / m_nRange) + m_rcButton1.right;
                m_rcThumb.right = m_rcThumb.left + static_cast<int>(length);
                // Holds the thumb before the second button and keeps its length.
                if (m_rcThumb.right > m_rcButton2.left) {
                    m_rcThumb.left = m_rcButton2.left - static_cast<int>(length);
                    m_rcThumb.right = m_rcButton2.left;
                }
            } else {
                // With nothing to scroll, the thumb fills the whole track.
                m_rcThumb.left = m_rcButton1.right;
                m_rcThumb.right = m_rcButton2.left;
            }
        } else {
            // Too short for a thumb, so the buttons share the length, each at most half of it:
            // with a thickness of 16, a bar of 40 keeps buttons of 16 and a bar of 20 gets two of
            // 10.
            const int button = cy < cx / 2 ? cy : cx / 2;
            m_rcButton1 = m_bShowButton1 ? RECT{r.left, r.top, r.left + button, r.top + cy} : RECT{r.left, r.top, r.left, r.top};
            m_rcButton2 = m_bShowButton2 ? RECT{r.right - button, r.top, r.right, r.top + cy}
                                         : RECT{r.right, r.top, r.right, r.top};
            m_rcThumb = kEmptyRect;
        }
        return;
    }
    // The vertical case follows the same rules with the axes exchanged: cx is now the thickness
    // and cy the length.
    const int cy = r.bottom - r.top;
    const int cx = fixed.cx;
    int avail = cy;
    if (m_bShowButton1) avail -= cx;
    if (m_bShowButton2) avail -= cx;
    if (cx < avail) {
        m_rcButton1 = m_bShowButton1 ? RECT{r.left, r.top, r.left + cx, r.top + cx} : RECT{r.left, r.top, r.left, r.top};
        m_rcButton2 = m_bShowButton2 ? RECT{r.left, r.bottom - cx, r.left + cx, r.bottom}
                                     : RECT{r.left, r.bottom, r.left, r.bottom};
        m_rcThumb.left = r.left;
        m_rcThumb.right = r.left + cx;
        if (m_nRange > 0) {
            LONGLONG length = static_cast<LONGLONG>(cy) * avail / (cy + m_nRange);
            if (length < cx) length = cx;
            // Here the position is first turned into a fraction of the range. Position 50 of 200
            // with a track of 168 and a thumb of 84 gives 0.25 * 84 = 21, plus 16 for the first
            // button.
            const float fraction = static_cast<float>(m_nScrollPos) / static_cast<float>(m_nRange);
            m_rcThumb.top = static_cast<int>(fraction * static_cast<float>(avail - length)) + m_rcButton1.bottom;
            m_rcThumb.bottom = m_rcThumb.top + static_cast<int>(length);
            if (m_rcThumb.bottom > m_rcButton2.top) {
                m_rcThumb.top = m_rcButton2.top - static_cast<int>(length);
                m_rcThumb.bottom = m_rcButton2.top;
            }
        } else {
            m_rcThumb.top = m_rcButton1.bottom;
            m_rcThumb.bottom = m_rcButton2.top;
        }
    } else {
        // As in the horizontal case, each button gets at most half the length and there is no
        // thumb.
        const int button = cx < cy / 2 ? cx : cy / 2;
        m_rcButton1 = m_bShowButton1 ? RECT{r.left, r.top, r.left + cx, r.top + button} : RECT{r.left, r.top, r.left, r.top};
        m_rcButton2 = m_bShowButton2 ? RECT{r.left, r.bottom - button, r.left + cx, r.bottom}
                                     : RECT{r.left, r.bottom, r.left, r.bottom};
        m_rcThumb = kEmptyRect;
    }
}

// ---- input -----------------------------------------------------------------

void CScrollBarUI::ScrollTo(LONGLONG pos) {
    // With an owner, the bar's own m_nScrollPos is not touched here, and a position outside the
    // range, which a long drag can produce, is passed on without being limited to it.
    if (m_pOwner != nullptr) {
        // The owner's SetScrollPos takes 32-bit positions.
        if (pos > INT_MAX) pos = INT_MAX;
        if (pos < INT_MIN) pos = INT_MIN;
        // The owner's current position is read first, so that the other axis keeps its value.
        SIZE size = m_pOwner->GetScrollPos();
        if (m_bHorizontal)
            size.cx = static_cast<LONG>(pos);
        else
            size.cy = static_cast<LONG>(pos);
        m_pOwner->SetScrollPos(size, true);
    } else {
        SetScrollPos(pos);
    }
}

// The direction is -1 or +1. An owner decides how far a line goes; a bar on its own moves by
// m_nLineSize, by default 8, so 100 becomes 108.
void CScrollBarUI::LineStep(int direction) {
    if (m_pOwner != nullptr) {
        if (m_bHorizontal)
            direction < 0 ? m_pOwner->LineLeft() : m_pOwner->LineRight();
        else
            direction < 0 ? m_pOwner->LineUp() : m_pOwner->LineDown();
        return;
    }
    SetScrollPos(m_nScrollPos + direction * static_cast<LONGLONG>(m_nLineSize));
}

void CScrollBarUI::PageStep(int direction) {
    if (m_pOwner != nullptr) {
        if (m_bHorizontal)
            direction < 0 ? m_pOwner->PageLeft() : m_pOwner->PageRight();
        else
            direction < 0 ? m_pOwner->PageUp() : m_pOwner->PageDown();
        return;
    }
    // Without an owner, a page is the bar's own length. A bar 200 long at position 100 in a range
    // of 250 aims for 300, and SetScrollPos limits that to 250.
    const int page = m_bHorizontal ? m_rcItem.right - m_rcItem.left : m_rcItem.bottom - m_rcItem.top;
    SetScrollPos(m_nScrollPos + direction * static_cast<LONGLONG>(page));
}

void CScrollBarUI::NotifyScroll() {
    if (m_pManager != nullptr) m_pManager->SendNotify(this, L"scroll", 0, 0, false);
}

void CScrollBarUI::HandleEvent(TControlEvent& event) {
    // A bar that ignores the mouse hands mouse events on, so the container under it still reacts
    // to them. Other events, timers among them, continue below.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pOwner != nullptr)
            m_pOwner->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    const POINT pt = event.mousePos;
    switch (event.type) {
    // Returning instead of breaking ends these events here; a break would forward them to the
    // owner or the base.
    case EventSetFocus:
    case EventKillFocus:
    case EventContextMenu:
        return;
    // A double click replaces the second press of two quick clicks, so it is handled as a press;
    // otherwise fast clicking would lose every other step.
    case EventButtonDown:
    case EventDblClick: {
        if (!IsEnabled()) return;
        // An offset left from an earlier drag would make the thumb jump on the first tick of a new
        // one.
        m_nLastScrollOffset = 0;
        m_nScrollRepeatDelay = 0;
        // One timer serves both the repeated steps and the thumb drag; the button release stops
        // it.
        if (m_pManager != nullptr) m_pManager->SetTimer(this, kPressTimerId, kPressTimerElapse);
        if (::PtInRect(&m_rcButton1, pt)) {
            m_uButton1State |= StatePushed;
            LineStep(-1);
        } else if (::PtInRect(&m_rcButton2, pt)) {
            m_uButton2State |= StatePushed;
            LineStep(+1);
        } else if (::PtInRect(&m_rcThumb, pt)) {
            // The mouse point and position saved here are the origin of the drag and stay fixed
            // until the next thumb press. Movement is measured from them, so rounding errors do
            // not add up.
            m_uThumbState |= StateCaptured | StatePushed;
            m_ptLastMouse = pt;
            m_nLastScrollPos = GetScrollPos();
        } else if (m_bHorizontal) {
            // What is neither button nor thumb is the track: a press before the thumb pages back,
            // one after it pages forward.
            PageStep(pt.x < m_rcThumb.left ? -1 : +1);
        } else {
            PageStep(pt.y < m_rcThumb.top ? -1 : +1);
        }
        // Raised for every press, even one that has only grabbed the thumb and moved nothing yet.
        NotifyScroll();
        return;
    }
    case EventButtonUp: {
        m_nScrollRepeatDelay = 0;
        m_nLastScrollOffset = 0;
        if (m_pManager != nullptr) m_pManager->KillTimer(this, kPressTimerId);
        // Stays false after a press on the track, which marks no part as pushed, so no repaint is
        // asked for then.
        bool changed = false;
        if ((m_uThumbState & StateCaptured) != 0) {
            m_uThumbState &= ~(StateCaptured | StatePushed);
            changed = true;
        } else if ((m_uButton1State & StatePushed) != 0) {
            m_uButton1State &= ~StatePushed;
            changed = true;
        } else if ((m_uButton2State & StatePushed) != 0) {
            m_uButton2State &= ~StatePushed;
            changed = true;
        }
        if (changed) Invalidate();
        return;
    }
    case EventMouseMove: {
        // A move only records the offset, and the timer tick does the scrolling, so a flood of
        // mouse moves causes at most one scroll per tick.
        if ((m_uThumbState & StateCaptured) != 0) {
            LONGLONG moved;
            LONGLONG travel;
            if (m_bHorizontal) {
                moved = static_cast<LONGLONG>(pt.x) - m_ptLastMouse.x;
                // The pixels the thumb can really cover: the bar less the thumb and the shown
                // buttons, such as 200 - 84 - 32 = 84.
                travel = static_cast<LONGLONG>(m_rcItem.right - m_rcItem.left) - (m_rcThumb.right - m_rcThumb.left);
                if (m_bShowButton1) travel -= m_rcButton1.right - m_rcButton1.left;
                if (m_bShowButton2) travel -= m_rcButton2.right - m_rcButton2.left;
            } else {
                moved = static_cast<LONGLONG>(pt.y) - m_ptLastMouse.y;
                travel = static_cast<LONGLONG>(m_rcItem.bottom - m_rcItem.top) - (m_rcThumb.bottom - m_rcThumb.top);
                if (m_bShowButton1) travel -= m_rcButton1.bottom - m_rcButton1.top;
                if (m_bShowButton2) travel -= m_rcButton2.bottom - m_rcButton2.top;
            }
            if (travel < 0) travel = -travel;
            // Skipped when the thumb has no room to move, which would divide by zero. Otherwise
            // pixels become positions: 21 pixels of a travel of 84 in a range of 200 give 21 * 200
            // / 84 = 50.
            if (travel != 0) {
                // A huge range times a long drag leaves 32 bits: the offset
                // is held to what can move the position across the range.
                LONGLONG offset = moved * m_nRange / travel;
                if (offset > INT_MAX) offset = INT_MAX;
                if (offset < INT_MIN) offset = INT_MIN;
                m_nLastScrollOffset = static_cast<int>(offset);
            }
            return;
        }
        // The old word is kept so that a repaint is asked for only when the pointer enters or
        // leaves the thumb, not on each move.
        const UINT old = m_uThumbState;
        if (IsEnabled() && ::PtInRect(&m_rcThumb, pt))
            m_uThumbState |= StateHot;
        else
            m_uThumbState &= ~StateHot;
        if (old != m_uThumbState) Invalidate();
        return;
    }
    case EventTimer:
        // Timers with another id are not the bar's own and go to the owner or the base at the end.
        if (event.wParam != kPressTimerId) break;
        ++m_nScrollRepeatDelay;
        if ((m_uThumbState & StateCaptured) != 0) {
            // Origin plus offset, not a step from the current position: an origin of 100 with an
            // offset of 50 gives 150 on every tick while the mouse rests.
            ScrollTo(static_cast<LONGLONG>(m_nLastScrollPos) + m_nLastScrollOffset);
            Invalidate();
        } else if (m_nScrollRepeatDelay > kRepeatDelayTicks) {
            // The pushed bit decides, not the cursor, so a button goes on repeating when the
            // pointer slides off it during the press.
            if ((m_uButton1State & StatePushed) != 0) {
                LineStep(-1);
            } else if ((m_uButton2State & StatePushed) != 0) {
                LineStep(+1);
            } else {
                // A press on the track sets no state bit, so it is what remains here. The cursor
                // is read afresh and converted from screen to client coordinates, in which the
                // thumb rectangle is kept, and each tick picks its direction anew.
                POINT cursor = {0, 0};
                ::GetCursorPos(&cursor);
                if (m_pManager != nullptr && m_pManager->GetPaintWindow() != nullptr)
                    ::ScreenToClient(m_pManager->GetPaintWindow(), &cursor);
                if (m_bHorizontal)
                    PageStep(cursor.x < m_rcThumb.left ? -1 : +1);
                else
                    PageStep(cursor.y < m_rcThumb.top ? -1 : +1);
            }
        }
        NotifyScroll();
        return;
    case EventMouseEnter:
        if (!IsEnabled()) return;
        // Both buttons light up as soon as the pointer enters the bar, while the thumb does so
        // only when the pointer is over it.
        m_uButton1State |= StateHot;
        m_uButton2State |= StateHot;
        if (::PtInRect(&m_rcThumb, pt)) m_uThumbState |= StateHot;
        Invalidate();
        return;
    case EventMouseLeave:
        if (!IsEnabled()) return;
        m_uButton1State &= ~StateHot;
        m_uButton2State &= ~StateHot;
        m_uThumbState &= ~StateHot;
        Invalidate();
        return;
    default:
        break;
    }
    // Reached by the cases that broke out and by event types not handled above, so the container
    // still gets them.
    if (m_pOwner != nullptr)
        m_pOwner->HandleEvent(event);
    else
        CControlUI::HandleEvent(event);
}

// ---- attributes ------------------------------------------------------------

void CScrollBarUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // One row for each pairing of the five parts with the four image states. A new part or state
    // needs its rows here to be reachable from a skin.
    static const struct {
        const wchar_t* name;
        Part part;
        ImageState state;
    } kImages[] = {
        {L"button1normalimage", PartButton1, ImageNormal}, {L"button1hotimage", PartButton1, ImageHot},
        {L"button1pushedimage", PartButton1, ImagePushed}, {L"button1disabledimage", PartButton1, ImageDisabled},
        {L"button2normalimage", PartButton2, ImageNormal}, {L"button2hotimage", PartButton2, ImageHot},
        {L"button2pushedimage", PartButton2, ImagePushed}, {L"button2disabledimage", PartButton2, ImageDisabled},
        {L"thumbnormalimage", PartThumb, ImageNormal},     {L"thumbhotimage", PartThumb, ImageHot},
        {L"thumbpushedimage", PartThumb, ImagePushed},     {L"thumbdisabledimage", PartThumb, ImageDisabled},
        {L"railnormalimage", PartRail, ImageNormal},       {L"railhotimage", PartRail, ImageHot},
        {L"railpushedimage", PartRail, ImagePushed},       {L"raildisabledimage", PartRail, ImageDisabled},
        {L"bknormalimage", PartBk, ImageNormal},           {L"bkhotimage", PartBk, ImageHot},
        {L"bkpushedimage", PartBk, ImagePushed},           {L"bkdisabledimage", PartBk, ImageDisabled},
    };
    for (const auto& image : kImages) {
        if (::lstrcmpiW(name, image.name) == 0) {
            SetPartImage(image.part, image.state, value);
            return;
        }
    }
    // Flags are true only for "true" in any letter case, and _wtoi gives 0 for text that is not a
    // number. The range has to be set before the value: with the initial range of 0, a value of 50
    // is limited to 0 and stays there when the range arrives.
    if (::lstrcmpiW(name, L"hor") == 0)
        SetHorizontal(::lstrcmpiW(value, L"true") == 0);
    else if (::lstrcmpiW(name, L"linesize") == 0)
        SetLineSize(_wtoi(value));
    else if (::lstrcmpiW(name, L"range") == 0)
        SetScrollRange(_wtoi(value));
    else if (::lstrcmpiW(name, L"value") == 0)
        SetScrollPos(_wtoi(value));
    else if (::lstrcmpiW(name, L"showbutton1") == 0)
        SetShowButton1(::lstrcmpiW(value, L"true") == 0);
    else if (::lstrcmpiW(name, L"showbutton2") == 0)
        SetShowButton2(::lstrcmpiW(value, L"true") == 0);
    else
        CControlUI::SetAttribute(name, value);
}

// ---- painting --------------------------------------------------------------

bool CScrollBarUI::DrawPart(HDC hDC, Part part, UINT state, const RECT* dest) {
    // Room enough: four 32-bit numbers of at most 11 characters plus the fixed text come to 54,
    // and the terminator makes 55.
    wchar_t modifier[96] = L"";
    if (dest != nullptr) {
        // Destinations count from the bar's own corner: a thumb at 158 in a bar that starts at 100
        // is given as 58.
        RECT rel = {dest->left - m_rcItem.left, dest->top - m_rcItem.top, dest->right - m_rcItem.left,
                    dest->bottom - m_rcItem.top};
        // Image destinations are scaled when drawn, so they are given unscaled.
        if (m_pManager != nullptr) m_pManager->GetDpiScaler()->ScaleBackRect(&rel);
        ::wsprintfW(modifier, L"dest='%d,%d,%d,%d'", rel.left, rel.top, rel.right, rel.bottom);
    }
    // Without a destination no modifier is passed, as for the background, which is not tied to one
    // part's rectangle.
    const wchar_t* mod = dest != nullptr ? modifier : nullptr;
    const CUIString* chosen = nullptr;
    // The first matching bit wins, so a disabled part never looks pushed and a pushed one never
    // looks merely hot.
    if ((state & StateDisabled) != 0)
        chosen = &m_images[part][ImageDisabled];
    else if ((state & StatePushed) != 0)
        chosen = &m_images[part][ImagePushed];
    else if ((state & StateHot) != 0)
        chosen = &m_images[part][ImageHot];
    // A state image that is missing or cannot be drawn falls through to the normal one, so a skin
    // may supply just that.
    if (chosen != nullptr && !chosen->IsEmpty() && DrawImage(hDC, chosen->GetData(), mod)) return true;
    const CUIString& normal = m_images[part][ImageNormal];
    return !normal.IsEmpty() && DrawImage(hDC, normal.GetData(), mod);
}

// Replaces the whole sequence of the base, so there is no rounded clip, foreground or text step
// here. Background goes first and the border last, over all parts.
bool CScrollBarUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    (void)rcPaint;
    (void)stopControl;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    // The disabled bit is refreshed from IsEnabled on each paint, because SetEnabled clears the
    // words to 0 and does not set it.
    const UINT disabled = IsEnabled() ? 0u : static_cast<UINT>(StateDisabled);
    m_uThumbState = (m_uThumbState & ~StateDisabled) | disabled;
    m_uButton1State = (m_uButton1State & ~StateDisabled) | disabled;
    m_uButton2State = (m_uButton2State & ~StateDisabled) | disabled;

    // The background takes the thumb's state, so it changes its image together with the thumb. The
    // result is ignored: a skin without this image simply shows none.
    DrawPart(hDC, PartBk, m_uThumbState, nullptr);
    const DWORD fallback = 0xFF85E4FF;
    // Buttons and thumb must stay visible without images, so a plain frame replaces a failed draw.
    // A hidden button gets neither.
    if (m_bShowButton1 && !DrawPart(hDC, PartButton1, m_uButton1State, &m_rcButton1))
        CRenderEngine::DrawRect(hDC, m_rcButton1, 2, fallback);
    if (m_bShowButton2 && !DrawPart(hDC, PartButton2, m_uButton2State, &m_rcButton2))
        CRenderEngine::DrawRect(hDC, m_rcButton2, 2, fallback);
    if (!::IsRectEmpty(&m_rcThumb)) {
        if (!DrawPart(hDC, PartThumb, m_uThumbState, &m_rcThumb)) CRenderEngine::DrawRect(hDC, m_rcThumb, 2, fallback);
        const SIZE fixed = GetFixedSize();
        RECT rail = m_rcThumb;
        if (m_bHorizontal) {
            // The rail image is a square of the bar's thickness centred on the thumb: a thumb from
            // 58 to 142 has its centre at 100, and a thickness of 16 gives 92 to 108. Subtracting
            // the halved value keeps odd sizes exact, as 15 gives 7 before the centre and 8 after
            // it.
            const int centre = (m_rcThumb.left + m_rcThumb.right) / 2;
            rail.left = centre - fixed.cy / 2;
            rail.right = centre + fixed.cy - fixed.cy / 2;
        } else {
            const int centre = (m_rcThumb.top + m_rcThumb.bottom) / 2;
            rail.top = centre - fixed.cx / 2;
            rail.bottom = centre + fixed.cx - fixed.cx / 2;
        }
        // Drawn after the thumb so that it lies on top of it, and with the thumb's state so that
        // both change together.
        DrawPart(hDC, PartRail, m_uThumbState, &rail);
    }
    PaintBorder(hDC);
    return true;
}

}  // namespace SkinUI
