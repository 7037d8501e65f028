// The paint manager's option groups: the radio groups of option controls,
// by group name.
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

// Keeps named groups of controls, each an array owned by the map. The first control added under a
// name creates the array, a repeated control is refused, and removing the last one deletes the
// array along with its name. A pointer from GetOptionGroup is therefore valid only while its group
// has members.
bool CPaintManagerUI::AddOptionGroup(const wchar_t* groupName, CControlUI* control) {
    if (!groupName) return false;
    CUIPtrArray* group = static_cast<CUIPtrArray*>(m_mOptionGroup.Find(groupName));
    if (group) {
        if (group->Find(control) >= 0) return false;
        return group->Add(control);
    }
    group = new CUIPtrArray(6);
    group->Add(control);
    if (!m_mOptionGroup.Insert(groupName, group)) {
        delete group;
        return false;
    }
    return true;
}

CUIPtrArray* CPaintManagerUI::GetOptionGroup(const wchar_t* groupName) {
    return groupName ? static_cast<CUIPtrArray*>(m_mOptionGroup.Find(groupName)) : nullptr;
}

void CPaintManagerUI::RemoveOptionGroup(const wchar_t* groupName, CControlUI* control) {
    CUIPtrArray* group = GetOptionGroup(groupName);
    if (!group) return;
    int index = group->Find(control);
    if (index >= 0) group->Remove(index);
    // An emptied group is dropped at once, so a later AddOptionGroup starts a new array.
    if (group->IsEmpty()) {
        delete group;
        m_mOptionGroup.Remove(groupName);
    }
}

void CPaintManagerUI::RemoveAllOptionGroups() {
    // The arrays are deleted while the keys stay in place, so the index keeps stepping through
    // them; only then is the map emptied.
    for (int i = 0; const wchar_t* key = m_mOptionGroup.GetAt(i); ++i)
        delete static_cast<CUIPtrArray*>(m_mOptionGroup.Find(key, false));
    m_mOptionGroup.RemoveAll();
}

}  // namespace SkinUI
