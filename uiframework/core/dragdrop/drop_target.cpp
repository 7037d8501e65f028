/*
 * Decides for one window whether a drag may drop and passes the dropped data to OnDrop. DragEnter
 * picks the format once; DragOver and Drop reuse that choice and work out the effect anew through
 * QueryDrop, while DragLeave and Drop clear it. Registration with OLE is separate and tracked by
 * its own flag, so revoking twice does no harm.
 */
#include "uiframework/core/dragdrop/drop_target.h"

#include <shlobj.h>

#include "uiframework/core/base/framework_log.h"

namespace SkinUI {

CIDropTarget::CIDropTarget()
    : m_hTargetWnd(nullptr),
      m_cRefCount(0),
      m_bAllowDrop(false),
      m_bRegistered(false),
      m_bHelperTried(false),
      m_pDropTargetHelper(nullptr),
      m_iFoundFormat(-1) {}

// The flag is set before the attempt, so a failure is remembered as well: later drags get null
// without another CoCreateInstance.
IDropTargetHelper* CIDropTarget::DragImageHelper() {
    if (m_bHelperTried) return m_pDropTargetHelper;
    m_bHelperTried = true;
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                                reinterpret_cast<void**>(&m_pDropTargetHelper)))) {
        m_pDropTargetHelper = nullptr;
    }
    return m_pDropTargetHelper;
}

CIDropTarget::~CIDropTarget() {
    RevokeDropWindow();
    if (m_pDropTargetHelper) m_pDropTargetHelper->Release();
}

HRESULT STDMETHODCALLTYPE CIDropTarget::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CIDropTarget::AddRef() { return ++m_cRefCount; }

// Stops at 0 instead of going negative, since the count does not govern the object's lifetime.
ULONG STDMETHODCALLTYPE CIDropTarget::Release() { return m_cRefCount > 0 ? --m_cRefCount : 0; }

HRESULT STDMETHODCALLTYPE CIDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    if (!data || !effect) return E_INVALIDARG;
    if (IDropTargetHelper* helper = DragImageHelper()) {
        POINT point = {pt.x, pt.y};
        helper->DragEnter(m_hTargetWnd, data, &point, *effect);
    }
    // The index left by an earlier drag must not survive when this data matches no format.
    m_iFoundFormat = -1;
    for (size_t i = 0; i < m_formats.size(); ++i) {
        if (data->QueryGetData(&m_formats[i]) == S_OK) {
            m_iFoundFormat = static_cast<int>(i);
            break;
        }
    }
    m_bAllowDrop = m_iFoundFormat >= 0;
    QueryDrop(keyState, effect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropTarget::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    if (m_pDropTargetHelper) {
        POINT point = {pt.x, pt.y};
        m_pDropTargetHelper->DragOver(&point, *effect);
    }
    // The keys may change during the drag, so the effect is worked out again on each call from
    // what the source offers.
    QueryDrop(keyState, effect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropTarget::DragLeave() {
    if (m_pDropTargetHelper) m_pDropTargetHelper->DragLeave();
    m_bAllowDrop = false;
    m_iFoundFormat = -1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    if (!data || !effect) return E_INVALIDARG;
    if (m_pDropTargetHelper) {
        POINT point = {pt.x, pt.y};
        m_pDropTargetHelper->Drop(data, &point, *effect);
    }
    // The keys at the moment of release count: a modifier asking for an effect not offered stops
    // the drop here, even if the drag was accepted before.
    if (QueryDrop(keyState, effect) && m_iFoundFormat >= 0) {
        FORMATETC format = m_formats[m_iFoundFormat];
        STGMEDIUM medium = {};
        // OnDrop runs only if GetData succeeded. When it returns false the medium is not released
        // here, and OnDrop's side must see to it.
        if (SUCCEEDED(data->GetData(&format, &medium)) && OnDrop(&format, medium, effect)) {
            ReleaseStgMedium(&medium);
        }
    }
    // OLE does not call DragLeave after Drop, so the drag's state is cleared here as well.
    m_bAllowDrop = false;
    *effect = DROPEFFECT_NONE;
    m_iFoundFormat = -1;
    return S_OK;
}

bool CIDropTarget::QueryDrop(DWORD keyState, DWORD* effect) {
    // The offer is read first because the same variable carries the answer back. With copy and
    // move offered, no modifier gives copy, Shift gives move, and Ctrl+Shift asks for link, which
    // is not offered, so the result is none and false.
    const DWORD offered = *effect;
    DWORD wanted = DROPEFFECT_NONE;
    if (!m_bAllowDrop) {
        wanted = DROPEFFECT_NONE;
    } else if ((keyState & MK_CONTROL) && (keyState & MK_SHIFT)) {
        // Both keys together are tested before either alone; otherwise Ctrl+Shift would count as
        // copy.
        wanted = DROPEFFECT_LINK;
    } else if (keyState & MK_CONTROL) {
        wanted = DROPEFFECT_COPY;
    } else if (keyState & MK_SHIFT) {
        wanted = DROPEFFECT_MOVE;
    } else {
        for (DWORD candidate : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK}) {
            if (offered & candidate) {
                wanted = candidate;
                break;
            }
        }
    }
    *effect = (offered & wanted) ? wanted : DROPEFFECT_NONE;
    return *effect != DROPEFFECT_NONE;
}

void CIDropTarget::AddSupportedFormat(const FORMATETC& format) { m_formats.push_back(format); }

bool CIDropTarget::RegisterDropWindow(HWND hwnd) {
    // Must come before the new handle is stored, because revoking uses m_hTargetWnd, which still
    // names the old window.
    RevokeDropWindow();
    m_hTargetWnd = hwnd;
    const HRESULT hr = ::RegisterDragDrop(hwnd, this);
    m_bRegistered = SUCCEEDED(hr);
    if (!m_bRegistered) {
        FrameworkLog::Write(g_frameworkLog, 1, "[INFO] RegisterDragDrop refused, hwnd=[%p], hr=[0x%08lx]; no drops",
                            static_cast<void*>(hwnd), static_cast<unsigned long>(hr));
    }
    return m_bRegistered;
}

void CIDropTarget::RevokeDropWindow() {
    if (!m_bRegistered) return;
    // Cleared before the call, so a failed revocation is logged once and not tried again by the
    // destructor.
    m_bRegistered = false;
    const HRESULT hr = ::RevokeDragDrop(m_hTargetWnd);
    if (FAILED(hr)) {
        FrameworkLog::Write(g_frameworkLog, 1, "[WARN] RevokeDragDrop failed, hwnd=[%p], hr=[0x%08lx]",
                            static_cast<void*>(m_hTargetWnd), static_cast<unsigned long>(hr));
    }
}

}  // namespace SkinUI
