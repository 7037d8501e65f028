// The sliding tab layout: choosing the page, and moving it frame by frame.
#include "uiframework/controls/animation_tab_layout.h"

#include <cwchar>

#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// How much of the incoming page shows at the start of a horizontal slide.
const int kHorizontalLead = 52;

}  // namespace

CAnimationTabLayoutUI::CAnimationTabLayoutUI()
    : CUIAnimation(this),
      m_bIsVerticalDirection(false),
      m_nPositiveDirection(1),
      m_rcCurPos{},
      m_rcItemOld{},
      m_pCurrentControl(nullptr),
      m_bControlVisibleFlag(false),
      m_bPlacing(false) {}

CAnimationTabLayoutUI::~CAnimationTabLayoutUI() { StopAnimation(0); }

const wchar_t* CAnimationTabLayoutUI::GetClass() const { return L"AnimationTabLayoutUI"; }

void* CAnimationTabLayoutUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"AnimationTabLayout") == 0) {
        return static_cast<CAnimationTabLayoutUI*>(this);
    }
    return CTabLayoutUI::GetInterface(name);
}

// Makes the page current, hides the others, and hides the new page too until the first frame shows
// it. Selecting the page that is already current succeeds without a slide or a notification.
bool CAnimationTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) return false;
    if (index == m_iCurSel) return true;
    const int old = m_iCurSel;
    // This sign sets both the starting side and the movement. Going from page 1 to page 2 gives
    // -1: the layout starts to the right of its place (or below it) and moves left (or up).
    m_nPositiveDirection = index > m_iCurSel ? -1 : 1;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (i != index) {
            child->SetVisible(false);
            continue;
        }
        child->SetVisible(true);
        child->SetFocus();
        m_pCurrentControl = child;
        m_bControlVisibleFlag = false;
    }
    MarkParentForUpdate();
    // Out of sight until the slide's first frame.
    if (m_pCurrentControl != nullptr) m_pCurrentControl->SetVisible(false);
    AnimationSwitch();
    if (m_pManager != nullptr) {
        m_pManager->FocusNextTabStop(true);
        // The notification carries the new index in wParam and the previous one in lParam.
        m_pManager->SendNotify(this, L"tabselect", static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(old));
    }
    return true;
}

// A page other than the incoming one is ignored, so removing it leaves a running slide alone.
// Setting the visible flag keeps a later step from trying to show a page that is gone.
void CAnimationTabLayoutUI::ForgetPage(CControlUI* page) {
    if (m_pCurrentControl == nullptr || (page != nullptr && page != m_pCurrentControl)) return;
    m_pCurrentControl = nullptr;
    m_bControlVisibleFlag = true;
    if (!IsAnimationRunning(kAnimationId)) return;
    StopAnimation(kAnimationId);
    m_rcCurPos = m_rcItemOld;
    Place(m_rcItemOld);
    MarkParentForUpdate();
}

// RemoveAt of the tab layout comes here too.
bool CAnimationTabLayoutUI::Remove(CControlUI* control) {
    // Tested first, so that a control that is not a page here cannot end the slide.
    if (GetItemIndex(control) < 0) return false;
    ForgetPage(control);
    return CTabLayoutUI::Remove(control);
}

void CAnimationTabLayoutUI::RemoveAll() {
    // The pointer has to be dropped before the base class removes the pages, or it would outlive
    // the page it names.
    ForgetPage(nullptr);
    CTabLayoutUI::RemoveAll();
}

void CAnimationTabLayoutUI::Place(const RECT& rc) {
    // While the flag is set, a SetPos that comes back in during the base layout is passed straight
    // through and does not shift the slide again.
    m_bPlacing = true;
    CTabLayoutUI::SetPos(rc, true);
    m_bPlacing = false;
}

void CAnimationTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    // A layout of the sliding layout itself keeps it where it is.
    if (m_bPlacing || !IsAnimationRunning(kAnimationId) || ::EqualRect(&rc, &m_rcItem)) {
        CTabLayoutUI::SetPos(rc, needInvalidate);
        return;
    }
    // Showing the page at the slide's first frame has the parent lay out
    // again; the page must not flash on its resting place for that.
    ::OffsetRect(&m_rcCurPos, rc.left - m_rcItemOld.left, rc.top - m_rcItemOld.top);
    // The offset from the resting place is kept while the size follows the new rectangle: at rest
    // on left 0 and now at 248, a move of the rest to 10 puts the slide at 258.
    m_rcCurPos.right = m_rcCurPos.left + (rc.right - rc.left);
    m_rcCurPos.bottom = m_rcCurPos.top + (rc.bottom - rc.top);
    m_rcItemOld = rc;
    Place(m_rcCurPos);
}

// Computes the starting rectangle from the resting one. For a layout 300 wide and a higher index,
// (52 - 300) * -1 starts it 248 to the right; a vertical slide starts one full height away.
void CAnimationTabLayoutUI::AnimationSwitch() {
    m_rcItemOld = m_rcItem;
    m_rcCurPos = m_rcItem;
    if (m_bIsVerticalDirection) {
        ::OffsetRect(&m_rcCurPos, 0, -(m_rcItem.bottom - m_rcItem.top) * m_nPositiveDirection);
    } else {
        ::OffsetRect(&m_rcCurPos, (kHorizontalLead - (m_rcItem.right - m_rcItem.left)) * m_nPositiveDirection, 0);
    }
    StopAnimation(kAnimationId);
    if (StartAnimation(kFrameElapse, kFrames, kAnimationId)) return;
    // No slide (no window yet, or no timer): the page shows at rest at once.
    if (m_pCurrentControl != nullptr) m_pCurrentControl->SetVisible(true);
    m_bControlVisibleFlag = true;
    m_rcCurPos = m_rcItemOld;
    Place(m_rcItemOld);
}

void CAnimationTabLayoutUI::OnAnimationStep(int totalFrames, int currentFrame, int animationId) {
    (void)animationId;
    // The page was hidden by SelectItem; the first step shows it, and the flag keeps later steps
    // from repeating that.
    if (!m_bControlVisibleFlag) {
        m_bControlVisibleFlag = true;
        if (m_pCurrentControl != nullptr) m_pCurrentControl->SetVisible(true);
    }
    if (currentFrame < totalFrames) {
        if (m_bIsVerticalDirection) {
            const int step = (m_rcItemOld.bottom - m_rcItemOld.top) * m_nPositiveDirection / totalFrames;
            ::OffsetRect(&m_rcCurPos, 0, step);
        } else {
            const int step = (m_rcItemOld.right - m_rcItemOld.left) * m_nPositiveDirection / totalFrames;
            ::OffsetRect(&m_rcCurPos, step, 0);
        }
        Place(m_rcCurPos);
    } else {
        // The last frame takes the resting rectangle itself, because the division above drops a
        // remainder: a height of 200 over 15 frames moves 13 a step, and 14 such steps cover only
        // 182.
        m_rcCurPos = m_rcItemOld;
        Place(m_rcItemOld);
    }
}

void CAnimationTabLayoutUI::OnAnimationStop(int animationId) {
    (void)animationId;
    Place(m_rcItemOld);
    MarkParentForUpdate();
}

void CAnimationTabLayoutUI::HandleEvent(TControlEvent& event) {
    // Timer events drive the frames; the event still goes on to the tab layout afterwards.
    if (event.type == EventTimer) OnAnimationElapse(static_cast<int>(event.wParam));
    CTabLayoutUI::HandleEvent(event);
}

void CAnimationTabLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Only "vertical" changes the direction; another value leaves it as it was. The attribute is
    // passed to the base class in both cases.
    if (::_wcsicmp(name, L"animation_direction") == 0 && ::_wcsicmp(value, L"vertical") == 0) {
        m_bIsVerticalDirection = true;
    }
    CTabLayoutUI::SetAttribute(name, value);
}

}  // namespace SkinUI
