// The Flash host: creating the player's control with its event sink, and
// releasing both.
#include "uiframework/controls/flash.h"

#include <ocidl.h>

#include <cwchar>


namespace SkinUI {

namespace {

const wchar_t kFlashClassId[] = L"{D27CDB6E-AE6D-11CF-96B8-444553540000}";

}  // namespace

// {D27CDB6E-AE6D-11CF-96B8-444553540000}
const CLSID CFlashUI::kFlashClsid = {0xd27cdb6e, 0xae6d, 0x11cf, {0x96, 0xb8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D27CDB6C-AE6D-11CF-96B8-444553540000}
const IID CFlashUI::kFlashIid = {0xd27cdb6c, 0xae6d, 0x11cf, {0x96, 0xb8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D27CDB6D-AE6D-11CF-96B8-444553540000}
const IID CFlashUI::kFlashEventsIid = {0xd27cdb6d, 0xae6d, 0x11cf, {0x96, 0xb8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The class id is parsed into a local first, so a failed parse leaves m_clsid as the base
// constructor set it.
CFlashUI::CFlashUI() : m_pShockwaveFlash(nullptr), m_dwRef(0), m_dwCookie(0) {
    CLSID clsid = GUID_NULL;
    if (SUCCEEDED(::CLSIDFromString(kFlashClassId, &clsid))) m_clsid = clsid;
}

// The sink is part of this object and its count does not keep it alive, so it must be disconnected
// before the object goes.
CFlashUI::~CFlashUI() { ReleaseControl(); }

const wchar_t* CFlashUI::GetClass() const { return L"Flash"; }

void* CFlashUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && ::_wcsicmp(name, L"Flash") == 0) return static_cast<CFlashUI*>(this);
    return CActiveXUI::GetInterface(name);
}

// Succeeds as soon as the base has created the control. Without the player's interface the pointer
// is null and no sink is connected, and a failed connection is not reported either.
bool CFlashUI::CreateControl() {
    if (!CActiveXUI::CreateControl()) return false;
    if (FAILED(QueryControl(kFlashIid, reinterpret_cast<void**>(&m_pShockwaveFlash)))) m_pShockwaveFlash = nullptr;
    RegisterEventHandler(true);
    return true;
}

// The sink goes first, because RegisterEventHandler reaches the connection point through
// m_pShockwaveFlash and does nothing once that is null.
void CFlashUI::ReleaseControl() {
    RegisterEventHandler(false);
    if (m_pShockwaveFlash != nullptr) {
        m_pShockwaveFlash->Release();
        m_pShockwaveFlash = nullptr;
    }
    // The hosted object and its site go as they go for every hosted control.
    CActiveXUI::ReleaseControl();
}

HRESULT CFlashUI::RegisterEventHandler(bool connect) {
    if (m_pShockwaveFlash == nullptr) return S_FALSE;
    // The cookie doubles as the connected flag: connecting with a cookie of 7, or disconnecting
    // with 0, leaves nothing to do.
    if (connect == (m_dwCookie != 0)) return S_OK;
    IConnectionPointContainer* container = nullptr;
    HRESULT hr = m_pShockwaveFlash->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    // A call that succeeds but yields no pointer is reported as E_NOINTERFACE, so the caller does
    // not take it for success.
    if (FAILED(hr) || container == nullptr) return FAILED(hr) ? hr : E_NOINTERFACE;
    IConnectionPoint* point = nullptr;
    hr = container->FindConnectionPoint(kFlashEventsIid, &point);
    // The container only serves to find the point; releasing it before the check covers the
    // failing return as well.
    container->Release();
    if (FAILED(hr) || point == nullptr) return FAILED(hr) ? hr : E_NOINTERFACE;
    if (connect) {
        DWORD cookie = 0;
        hr = point->Advise(static_cast<IDispatch*>(this), &cookie);
        if (SUCCEEDED(hr)) m_dwCookie = cookie;
    } else {
        hr = point->Unadvise(m_dwCookie);
        // Cleared even when Unadvise fails, so the next connect calls Advise again instead of
        // returning early.
        m_dwCookie = 0;
    }
    point->Release();
    return hr;
}

// The three accepted ids all get the same IDispatch pointer, since the player's events arrive
// through Invoke. The output is nulled before an id is refused, as COM requires.
HRESULT STDMETHODCALLTYPE CFlashUI::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != kFlashEventsIid) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

// The count starts at 0, so the first reference makes it 1; the container's ownership is not
// counted.
ULONG STDMETHODCALLTYPE CFlashUI::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_dwRef)); }

ULONG STDMETHODCALLTYPE CFlashUI::Release() { return static_cast<ULONG>(::InterlockedDecrement(&m_dwRef)); }

HRESULT STDMETHODCALLTYPE CFlashUI::GetTypeInfoCount(UINT* count) {
    (void)count;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CFlashUI::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
    (void)index;
    (void)lcid;
    (void)info;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CFlashUI::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                                  DISPID* ids) {
    (void)riid;
    (void)names;
    (void)count;
    (void)lcid;
    (void)ids;
    return E_NOTIMPL;
}

// Answers S_OK for every event and leaves the result, exception and argument outputs unwritten.
HRESULT STDMETHODCALLTYPE CFlashUI::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                           VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    (void)id;
    (void)riid;
    (void)lcid;
    (void)flags;
    (void)params;
    (void)result;
    (void)exception;
    (void)argError;
    return S_OK;
}

// Passes a key message to the player's in-place active object, which is fetched and released for
// each message. Messages outside the key range get S_FALSE before the control is looked at.
LRESULT CFlashUI::TranslateAccelerator(MSG* msg) {
    if (msg == nullptr || msg->message < WM_KEYFIRST || msg->message > WM_SYSDEADCHAR) return S_FALSE;
    if (m_pShockwaveFlash == nullptr) return E_NOTIMPL;
    bool inside = false;
    // The focus may be in a window nested inside the host, so the parents are climbed until the
    // host or the top is reached. With no focus window on this thread the loop does not run and
    // the key is declined.
    for (HWND window = ::GetFocus(); window != nullptr && !inside; window = ::GetParent(window)) {
        inside = window == m_hwndHost;
    }
    if (!inside || m_hwndHost == nullptr) return S_FALSE;
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(m_pShockwaveFlash->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) ||
        active == nullptr) {
        return S_FALSE;
    }
    const HRESULT hr = active->TranslateAccelerator(msg);
    active->Release();
    return hr;
}

}  // namespace SkinUI
