/*
 * Gives the paint manager a small control tree to search and paint. Manager changes, searches and
 * painting each pass from the container to its children, and a search or a paint ends as soon as
 * one control gives the deciding answer.
 */
#include "tests/uiframework/support/recording_container.h"

namespace skinuitest {

RecordingContainer::~RecordingContainer() {
    for (SkinUI::CControlUI* child : m_children) delete child;
}

SkinUI::CControlUI* RecordingContainer::Add(SkinUI::CControlUI* child) {
    m_children.push_back(child);
    // A child added before the container has a manager gets null and no initialisation; SetManager
    // passes the real one down later.
    child->SetManager(GetManager(), this, GetManager() != nullptr);
    return child;
}

void RecordingContainer::SetManager(SkinUI::CPaintManagerUI* manager, SkinUI::CControlUI* parent, bool init) {
    for (SkinUI::CControlUI* child : m_children) child->SetManager(manager, this, init);
    RecordingControl::SetManager(manager, parent, init);
}

SkinUI::CControlUI* RecordingContainer::FindControl(SkinUI::FindControlProc proc, void* data, UINT flags) {
    using namespace SkinUI;
    // A container that fails one of these tests hides its whole subtree from the search.
    if ((flags & FindVisible) && !IsVisible()) return nullptr;
    if ((flags & FindEnabled) && !IsEnabled()) return nullptr;
    // data is read as a point only under this flag; otherwise its meaning is left to proc.
    if ((flags & FindHitTest) && !PtInRect(&GetPos(), *static_cast<const POINT*>(data))) return nullptr;
    if (flags & FindContainerFirst) {
        if (CControlUI* found = proc(this, data)) return found;
    }
    const int count = static_cast<int>(m_children.size());
    for (int i = 0; i < count; ++i) {
        // With three children and the flag set, the order is 2, 1, 0, so the child painted last is
        // found first.
        CControlUI* child = m_children[(flags & FindLastChildFirst) ? count - 1 - i : i];
        if (CControlUI* found = child->FindControl(proc, data, flags)) return found;
    }
    // proc has already turned this container down above, so it is not asked twice.
    if (flags & FindContainerFirst) return nullptr;
    return proc(this, data);
}

bool RecordingContainer::PaintContent(HDC hDC, const RECT& rcPaint, SkinUI::CControlUI* stopControl) {
    if (!RecordingControl::PaintContent(hDC, rcPaint, stopControl)) return false;
    // Children paint in the order they were added, later ones on top; a false from one stops the
    // rest and is passed up.
    for (SkinUI::CControlUI* child : m_children)
        if (!child->Paint(hDC, rcPaint, stopControl)) return false;
    return true;
}

}  // namespace skinuitest
