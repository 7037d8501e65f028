/*
 * Creates a COM object from a class id, activates it in place in the manager's window and passes
 * later size, position and visibility changes on to it. CreateControl does the set-up and is
 * reached from SetPos, SetClsid or SetDelayCreate; it needs a manager that already has a paint
 * window. m_bCreated records that an attempt was made, not that it succeeded, so the other methods
 * test m_pUnk and m_pControl before using the object or its site. ReleaseControl undoes the
 * set-up, both before a new attempt and on destruction.
 */
#include "uiframework/controls/activex.h"

#include <ocidl.h>

#include "uiframework/controls/activex_class_id.h"
#include "uiframework/controls/activex_ctrl.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

typedef HRESULT(STDAPICALLTYPE* DllGetClassObjectProc)(REFCLSID clsid, REFIID iid, void** object);

// Lets COM choose an in-process, local or remote server for the class.
const DWORD kEveryServerContext =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// The object from the named module's class factory, null when any step fails.
// The module stays loaded for the rest of the process: objects it made may
// live on in the hands of others after the control is gone.
IUnknown* CreateFromModule(const wchar_t* moduleName, REFCLSID clsid) {
    HMODULE module = ::LoadLibraryW(moduleName);
    if (module == nullptr) return nullptr;
    DllGetClassObjectProc getClassObject =
        reinterpret_cast<DllGetClassObjectProc>(reinterpret_cast<void*>(::GetProcAddress(module, "DllGetClassObject")));
    if (getClassObject == nullptr) return nullptr;
    IClassFactory* factory = nullptr;
    // The factory comes straight from the module's export, so the class needs no entry in COM's
    // registration.
    if (FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) || factory == nullptr) {
        return nullptr;
    }
    IUnknown* object = nullptr;
    // The caller owns the one reference returned; a failed call is reduced to null, so null is the
    // only failure it has to test for.
    if (FAILED(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&object)))) object = nullptr;
    factory->Release();
    return object;
}

// DoVerb runs the object's own code; whatever it throws stays here.
HRESULT ActivateInPlace(IOleObject* object, IOleClientSite* site, HWND window, const RECT& rc, HRESULT earlier) {
    // When the verb throws, the caller gets back the result it passed in as earlier.
    HRESULT hr = earlier;
    try {
        RECT position = rc;
        hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, window, &position);
    } catch (...) {
        hr = earlier;
    }
    return hr;
}

}  // namespace

CActiveXUI::CActiveXUI()
    : m_clsid(GUID_NULL),
      m_bCreated(false),
      m_bDelayCreate(true),
      m_bLegacyHosting(false),
      m_pUnk(nullptr),
      m_pControl(nullptr),
      m_hwndHost(nullptr) {}

// A virtual call from a destructor stops at this class, so a derived class's override of
// ReleaseControl does not run here.
CActiveXUI::~CActiveXUI() { ReleaseControl(); }

const wchar_t* CActiveXUI::GetClass() const { return L"ActiveXUI"; }

void* CActiveXUI::GetInterface(const wchar_t* name) {
    // The result travels as void*, so the caller must cast it back to exactly CActiveXUI*; a cast
    // to one of the two base classes could give a wrong address.
    if (name != nullptr && wcscmp(name, L"ActiveX") == 0) return static_cast<CActiveXUI*>(this);
    return CControlUI::GetInterface(name);
}

bool CActiveXUI::IsDelayCreate() const { return m_bDelayCreate; }

void CActiveXUI::SetDelayCreate(bool delayCreate) {
    if (m_bDelayCreate == delayCreate) return;
    m_bDelayCreate = delayCreate;
    // Turning the delay off makes up for a creation that was still waiting. Turning it on leaves
    // an existing object alone.
    if (!delayCreate && !m_bCreated && m_clsid != GUID_NULL) CreateControl();
}

bool CActiveXUI::IsLegacyHosting() const { return m_bLegacyHosting; }
void CActiveXUI::SetLegacyHosting(bool legacy) { m_bLegacyHosting = legacy; }

bool CActiveXUI::SetClsid(const CLSID& clsid) {
    if (clsid == GUID_NULL) return false;
    // Clearing the flag makes the next SetPos create the new class when creation is delayed. Until
    // then the previous object stays in place, because CreateControl is what releases it.
    m_bCreated = false;
    m_clsid = clsid;
    if (!m_bDelayCreate) CreateControl();
    return true;
}

void CActiveXUI::SetModuleName(const wchar_t* name) { m_sModuleName = name != nullptr ? name : L""; }

HRESULT CActiveXUI::QueryControl(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (m_pUnk == nullptr) return E_PENDING;
    return m_pUnk->QueryInterface(iid, out);
}

// The order of attributes matters once the control has a window and creation is not delayed: clsid
// then creates the object at once, so a modulename that follows it has no effect until the next
// creation.
void CActiveXUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"clsid") == 0) {
        CLSID clsid = GUID_NULL;
        ParseClassId(value, &clsid);
        SetClsid(clsid);
    } else if (wcscmp(name, L"modulename") == 0) {
        SetModuleName(value);
    } else if (wcscmp(name, L"delaycreate") == 0) {
        SetDelayCreate(value != nullptr && _wcsicmp(value, L"true") == 0);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

bool CActiveXUI::IsWindowedHost() const {
    // For a windowless object m_hwndHost is the manager's own window. The comparison keeps the
    // callers from moving or hiding the whole skinned window in place of a child.
    return m_pControl != nullptr && !m_pControl->IsWindowless() && m_hwndHost != nullptr &&
           (m_pManager == nullptr || m_hwndHost != m_pManager->GetPaintWindow());
}

void CActiveXUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    if (!m_bCreated) CreateControl();
    if (m_pUnk == nullptr || m_pControl == nullptr) return;

    HDC screen = ::GetDC(nullptr);
    // SetExtent takes hundredths of a millimetre, 2540 to the inch: at 96 dpi a width of 192
    // pixels becomes 192 * 2540 / 96 = 5080.
    SIZEL extent = {::MulDiv(m_rcItem.right - m_rcItem.left, 2540, ::GetDeviceCaps(screen, LOGPIXELSX)),
                    ::MulDiv(m_rcItem.bottom - m_rcItem.top, 2540, ::GetDeviceCaps(screen, LOGPIXELSY))};
    ::ReleaseDC(nullptr, screen);
    m_pUnk->SetExtent(DVASPECT_CONTENT, &extent);

    if (m_pControl->m_pInPlaceObject != nullptr) {
        RECT objectRect = m_rcItem;
        // A windowed object is placed relative to its child window, so (10, 20, 110, 70) becomes
        // (0, 0, 100, 50). A windowless one keeps the coordinates of the manager's window.
        if (!m_pControl->IsWindowless()) ::OffsetRect(&objectRect, -objectRect.left, -objectRect.top);
        m_pControl->m_pInPlaceObject->SetObjectRects(&objectRect, &objectRect);
    }
    if (IsWindowedHost()) {
        ::MoveWindow(m_hwndHost, m_rcItem.left, m_rcItem.top, m_rcItem.right - m_rcItem.left,
                     m_rcItem.bottom - m_rcItem.top, TRUE);
        // The child window is made visible; a control created while hidden
        // must not show it.
        ShowHostWindow();
    }
}

void CActiveXUI::Move(int dx, int dy, bool needInvalidate) {
    CControlUI::Move(dx, dy, needInvalidate);
    if (!IsWindowedHost()) return;
    RECT rc = m_pManager != nullptr ? m_pManager->GetChildRectInClient(m_hwndHost) : m_rcItem;
    ::OffsetRect(&rc, dx, dy);
    ::MoveWindow(m_hwndHost, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void CActiveXUI::ShowHostWindow() {
    if (IsWindowedHost()) ::ShowWindow(m_hwndHost, IsVisible() ? SW_SHOW : SW_HIDE);
}

void CActiveXUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    ShowHostWindow();
}

void CActiveXUI::SetInheritedVisible(bool visible) {
    CControlUI::SetInheritedVisible(visible);
    ShowHostWindow();
}

bool CActiveXUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    (void)rcPaint;
    (void)stopControl;
    // Only a windowless object is drawn here; a windowed one paints in its own child window.
    if (m_pControl != nullptr && m_pControl->IsWindowless() && m_pControl->IsInPlaceActive() &&
        m_pControl->GetViewObject() != nullptr) {
        RECTL bounds = {m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
        m_pControl->GetViewObject()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hDC, &bounds, nullptr,
                                          nullptr, 0);
    }
    return true;
}

bool CActiveXUI::CreateControl() {
    // Without a window there is nothing to activate the object in; the
    // first SetPos in a window tries again.
    if (m_pManager == nullptr || m_pManager->GetPaintWindow() == nullptr) return false;
    ReleaseControl();
    // Set before anything can fail, so a class that cannot be created is not tried again on every
    // SetPos. It also keeps a SetPos made during the set-up below from starting a second creation.
    m_bCreated = true;
    if (m_clsid == GUID_NULL) return false;

    IUnknown* object = nullptr;
    if (!m_sModuleName.IsEmpty()) object = CreateFromModule(m_sModuleName.GetData(), m_clsid);
    // COM's registration is the fallback when no module is named or the module yields no object.
    if (object == nullptr &&
        FAILED(::CoCreateInstance(m_clsid, nullptr, kEveryServerContext, IID_IOleControl,
                                  reinterpret_cast<void**>(&object)))) {
        return false;
    }
    if (object == nullptr) return false;
    HRESULT hr = object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pUnk));
    object->Release();
    if (FAILED(hr) || m_pUnk == nullptr) {
        m_pUnk = nullptr;
        return false;
    }

    m_pControl = new CActiveXCtrl(this);
    DWORD status = 0;
    m_pUnk->GetMiscStatus(DVASPECT_CONTENT, &status);
    IOleClientSite* clientSite = nullptr;
    // QueryInterface adds a reference to the site, so every return from here on has to release
    // clientSite.
    m_pControl->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&clientSite));

    hr = S_OK;
    // Objects with this status bit need their site before their state is initialised; the others
    // get it after InitNew.
    if ((status & OLEMISC_SETCLIENTSITEFIRST) != 0) m_pUnk->SetClientSite(clientSite);
    IPersistStreamInit* persist = nullptr;
    // The interface is optional: without it hr stays S_OK and the set-up goes on.
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) &&
        persist != nullptr) {
        hr = persist->InitNew();
        persist->Release();
    }
    if (FAILED(hr)) {
        clientSite->Release();
        return false;
    }
    if ((status & OLEMISC_SETCLIENTSITEFIRST) == 0) m_pUnk->SetClientSite(clientSite);

    m_pControl->TakeViewObject(m_pUnk);
    m_pUnk->SetHostNames(L"UIActiveX", nullptr);
    m_pManager->SendNotify(this, L"showactivex", 0, 0, false);
    // The notification's receivers may have released or replaced the object.
    if (m_pUnk == nullptr || m_pControl == nullptr) {
        clientSite->Release();
        return false;
    }

    // An object that is invisible at run time is not activated, and creation still counts as a
    // success.
    if ((status & OLEMISC_INVISIBLEATRUNTIME) == 0) {
        hr = ActivateInPlace(m_pUnk, clientSite, m_pManager->GetPaintWindow(), m_rcItem, hr);
    }
    clientSite->Release();
    // Activation runs the object's code, which can call back and release the control, so both
    // pointers are tested again.
    if (m_pUnk == nullptr || m_pControl == nullptr) return false;

    IObjectWithSite* withSite = nullptr;
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) &&
        withSite != nullptr) {
        withSite->SetSite(static_cast<IOleClientSite*>(m_pControl));
        withSite->Release();
    }
    return SUCCEEDED(hr);
}

void CActiveXUI::ReleaseControl() {
    if (m_pManager != nullptr) m_pManager->RemoveMessageFilter(this);
    if (m_pUnk != nullptr) {
        // m_pUnk stays set while the object closes: the site's answers to the
        // object's last calls still need it.
        IOleObject* object = m_pUnk;
        IObjectWithSite* withSite = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) &&
            withSite != nullptr) {
            withSite->SetSite(nullptr);
            withSite->Release();
        }
        // Legacy hosting skips only this call; the sites are still taken away and the reference
        // released.
        if (!m_bLegacyHosting) object->Close(OLECLOSE_NOSAVE);
        // Makes the object give up its reference to the site, which would otherwise keep the two
        // alive through each other.
        object->SetClientSite(nullptr);
        // Cleared before the release, so a call that comes back during it finds no object.
        m_pUnk = nullptr;
        object->Release();
    }
    if (m_pControl != nullptr) {
        CActiveXCtrl* site = m_pControl;
        // The member is cleared first, so code reached from Detach or Release sees the control
        // without a site.
        m_pControl = nullptr;
        site->Detach();
        site->Release();
    }
    m_hwndHost = nullptr;
}

}  // namespace SkinUI
