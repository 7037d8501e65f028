// The control tree of a window: attaching the root, the name map, hit tests
// and forgetting a control that goes away.
#include "uiframework/core/controls/control.h"
#include "uiframework/core/markup/skin_build_scope.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

CControlUI* CALLBACK RegisterName(CControlUI* control, void* data) {
    CStdStringPtrMap* names = static_cast<CStdStringPtrMap*>(data);
    const CUIString name = control->GetName();
    if (!name.IsEmpty()) names->Set(name.GetData(), control);
    return nullptr;  // visit every control
}

CControlUI* CALLBACK FirstHit(CControlUI* control, void* data) {
    const POINT* pt = static_cast<const POINT*>(data);
    const RECT& pos = control->GetPos();
    return PtInRect(&pos, *pt) ? control : nullptr;
}

}  // namespace

bool CPaintManagerUI::AttachRoot(CControlUI* control) {
    if (!control) return false;
    m_shadow.Create(this);
    // The old focus gets its KillFocus while its tree still stands.
    SetFocus(nullptr);
    m_pFocusAnchor = nullptr;
    m_pEventKey = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
    if (m_pRoot) {
        m_aPostPaintControls.Empty();
        ScheduleDelete(m_pRoot);
    }
    m_pRoot = control;
    m_bFirstLayout = true;
    m_bUpdateNeeded = true;
    m_bFocusNeeded = true;
    return RegisterControlTree(control, nullptr);
}

bool CPaintManagerUI::RegisterControlTree(CControlUI* control, CControlUI* parent) {
    if (!control) return false;
    // Child layouts fill themselves from their files as they initialise: all
    // of them in this tree share one budget.
    CSkinBuildScope budget(nullptr);
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    control->FindControl(RegisterName, &m_mNameHash, 0);
    return true;
}

CControlUI* CPaintManagerUI::FindControl(const wchar_t* name) const {
    if (!name) return nullptr;
    return static_cast<CControlUI*>(m_mNameHash.Find(name));
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    if (!m_pRoot) return nullptr;
    return m_pRoot->FindControl(FirstHit, &pt, FindVisible | FindHitTest | FindLastChildFirst);
}

bool CPaintManagerUI::IsOwnControl(CControlUI* control) const {
    return control && control->GetManager() == this;
}

void CPaintManagerUI::ForgetControl(CControlUI* control) {
    if (!control) return;
    if (control == m_pEventKey) m_pEventKey = nullptr;
    if (control == m_pEventHover) m_pEventHover = nullptr;
    if (control == m_pEventClick) m_pEventClick = nullptr;
    if (control == m_pFocus) m_pFocus = nullptr;
    if (control == m_pFocusAnchor) m_pFocusAnchor = nullptr;
    if (control == m_pRoot) m_pRoot = nullptr;
    KillTimer(control);
    const CUIString name = control->GetName();
    if (!name.IsEmpty() && m_mNameHash.Find(name.GetData()) == control) m_mNameHash.Remove(name.GetData());
    // Queued notifications still arrive, with no sender to dereference.
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        TNotifyMsg* msg = static_cast<TNotifyMsg*>(m_aAsyncNotify[i]);
        if (msg->sender == control) msg->sender = nullptr;
    }
    const int postPaint = m_aPostPaintControls.Find(control);
    if (postPaint >= 0) m_aPostPaintControls.Remove(postPaint);
}

}  // namespace SkinUI
