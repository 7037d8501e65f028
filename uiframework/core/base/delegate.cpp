/*
 * Keeps heap copies of delegates in an untyped pointer array, so elements are cast back before
 * they are used or deleted.
 */
#include "uiframework/core/base/delegate.h"

namespace SkinUI {

CDelegateList::~CDelegateList() {
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) delete static_cast<CDelegateBase*>(m_aDelegates[i]);
}

void CDelegateList::Add(const CDelegateBase& delegate) {
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) {
        if (static_cast<CDelegateBase*>(m_aDelegates[i])->Equals(delegate)) return;
    }
    CDelegateBase* copy = delegate.Copy();
    if (!m_aDelegates.Add(copy)) delete copy;
}

bool CDelegateList::Fire(void* param) {
    // The size is read again on each pass, so a delegate added by a running handler is still
    // called.
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) {
        CDelegateBase* delegate = static_cast<CDelegateBase*>(m_aDelegates.GetAt(i));
        if (delegate && !delegate->Invoke(param)) return false;
    }
    return true;
}

}  // namespace SkinUI
