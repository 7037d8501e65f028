/*
 * Answers OLE's repeated question whether a drag goes on, drops or is cancelled, and remembers a
 * drop for IsDropped.
 */
#include "uiframework/core/dragdrop/drop_source.h"

namespace SkinUI {

HRESULT STDMETHODCALLTYPE CIDropSource::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
        *object = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CIDropSource::AddRef() { return ++m_cRefCount; }

ULONG STDMETHODCALLTYPE CIDropSource::Release() {
    const LONG count = --m_cRefCount;
    if (count == 0) delete this;
    return count;
}

// Escape is tested first, so it cancels even when the buttons are already up. While either button
// is held the drag continues; a cancelled drag leaves m_bDropped unset.
HRESULT STDMETHODCALLTYPE CIDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if (!(keyState & (MK_LBUTTON | MK_RBUTTON))) {
        m_bDropped = true;
        return DRAGDROP_S_DROP;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

}  // namespace SkinUI
