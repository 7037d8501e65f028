/*
 * Answers the calls a hosted ActiveX object makes on its site and tracks whether the object has a
 * child window of its own or is drawn inside the manager's window. Activation runs through
 * OnInPlaceActivateEx, which picks the mode, fetches the in-place interface and sets the owner's
 * m_hwndHost; deactivation drops that interface and takes away the message filter or the child
 * window. Calls for drawing, capture and repainting go to the owner's host window. m_pOwner is a
 * plain pointer, so the owner must call Detach before it goes, because the object may hold and
 * call the site after that.
 */
#include "uiframework/controls/activex_ctrl.h"

#include "uiframework/controls/activex.h"
#include "uiframework/controls/activex_enum.h"
#include "uiframework/controls/activex_frame.h"
#include "uiframework/controls/activex_wnd.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// Moves a rectangle to (0, 0) and keeps its size: {10, 20, 110, 70} becomes {0, 0, 100, 50}. This
// turns a position in the manager's window into one inside the object's own child window.
RECT AtOrigin(RECT rc) {
    ::OffsetRect(&rc, -rc.left, -rc.top);
    return rc;
}

}  // namespace

// The mode starts as windowless and is settled by OnInPlaceActivateEx. Until then GetDC answers
// S_FALSE and ShowObject draws at the control's place in the manager's window.
CActiveXCtrl::CActiveXCtrl(CActiveXUI* owner)
    : m_refs(1),
      m_pOwner(owner),
      m_pWindow(nullptr),
      m_pUnkSite(nullptr),
      m_pViewObject(nullptr),
      m_pInPlaceObject(nullptr),
      m_hAccel(nullptr),
      m_bFocused(false),
      m_bCaptured(false),
      m_bUIActivated(false),
      m_bInPlaceActive(false),
      m_bWindowless(true) {}

// Runs from Release when the last reference goes. After a Detach the child window and the object's
// interfaces are already gone, and the outer site and the accelerator table are what remains to be
// freed.
CActiveXCtrl::~CActiveXCtrl() {
    DestroyActiveXWnd();
    if (m_pUnkSite != nullptr) m_pUnkSite->Release();
    if (m_pViewObject != nullptr) m_pViewObject->Release();
    if (m_pInPlaceObject != nullptr) m_pInPlaceObject->Release();
    if (m_hAccel != nullptr) ::DestroyAcceleratorTable(m_hAccel);
}

void CActiveXCtrl::Detach() {
    // With the owner cleared first, DestroyActiveXWnd leaves the owner's m_hwndHost alone, and
    // calls that come back from the object during the teardown meet a null owner instead of one
    // that is letting go.
    m_pOwner = nullptr;
    DestroyActiveXWnd();
    // An object that still holds its site must not be kept alive by it in
    // turn: the object's interfaces go with the owner. The fields are
    // cleared first, as the last release may end the object, which may call
    // its site once more on the way out.
    m_bInPlaceActive = false;
    IOleInPlaceObject* inPlace = m_pInPlaceObject;
    IViewObject* view = m_pViewObject;
    m_pInPlaceObject = nullptr;
    m_pViewObject = nullptr;
    if (inPlace != nullptr) inPlace->Release();
    if (view != nullptr) view->Release();
}

// ---- IUnknown ---------------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Each base interface has its own IUnknown part, so the casts decide which pointer is handed
    // out. IID_IUnknown must give the same pointer at every call, as COM compares objects by it;
    // here that is the IOleClientSite part.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (riid == IID_IOleInPlaceSiteWindowless || riid == IID_IOleInPlaceSiteEx ||
               riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
        *object = static_cast<IOleInPlaceSiteWindowless*>(this);
    } else if (riid == IID_IOleControlSite) {
        *object = static_cast<IOleControlSite*>(this);
    } else if (riid == IID_IObjectWithSite) {
        *object = static_cast<IObjectWithSite*>(this);
    } else if (riid == IID_IOleContainer || riid == IID_IParseDisplayName) {
        *object = static_cast<IOleContainer*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CActiveXCtrl::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

ULONG STDMETHODCALLTYPE CActiveXCtrl::Release() {
    // The count is kept in a local because m_refs no longer exists once the object has deleted
    // itself.
    const LONG refs = ::InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

// ---- IObjectWithSite --------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::SetSite(IUnknown* site) {
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot end it in between. A null site just clears the field.
    if (site != nullptr) site->AddRef();
    if (m_pUnkSite != nullptr) m_pUnkSite->Release();
    m_pUnkSite = site;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetSite(REFIID riid, void** site) {
    if (site == nullptr) return E_POINTER;
    *site = nullptr;
    if (m_pUnkSite == nullptr) return E_FAIL;
    return m_pUnkSite->QueryInterface(riid, site);
}

// ---- IOleClientSite ---------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::SaveObject() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetContainer(IOleContainer** container) {
    if (container == nullptr) return E_POINTER;
    *container = nullptr;
    HRESULT hr = E_NOTIMPL;
    // An outer site given through SetSite is asked for its container first. Without one, or when
    // it refuses, this object serves as the container itself, and EnumObjects then lists the one
    // hosted object.
    if (m_pUnkSite != nullptr) hr = m_pUnkSite->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
    if (FAILED(hr)) hr = QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
    return hr;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ShowObject() {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    HWND host = m_pOwner->GetHostWindow();
    // Nothing to draw on or nothing to draw with counts as success, so an object that calls this
    // before its view is taken does not see an error.
    if (host == nullptr || m_pViewObject == nullptr) return S_OK;
    HDC hdc = ::GetDC(host);
    if (hdc == nullptr) return E_FAIL;
    // A windowed object's window sits on the control's rectangle.
    const RECT rc = m_bWindowless ? m_pOwner->GetPos() : AtOrigin(m_pOwner->GetPos());
    RECTL bounds = {rc.left, rc.top, rc.right, rc.bottom};
    // The metafile bounds belong to metafile DCs only.
    m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hdc, &bounds, nullptr, nullptr, 0);
    ::ReleaseDC(host, hdc);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnShowWindow(BOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE CActiveXCtrl::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- IOleInPlaceSiteWindowless ----------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::CanWindowlessActivate() { return S_OK; }

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetCapture() {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    // Answers from the flag that SetCapture keeps; the window that really holds the mouse capture
    // is not asked.
    return m_bCaptured ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::SetCapture(BOOL capture) {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    // MessageHandler reads this flag through IsCaptured: while it is set, mouse messages reach a
    // windowless object without the visibility check and the hit test. It is updated before the
    // Windows call, so messages sent during that call already see the new state.
    m_bCaptured = capture != FALSE;
    if (m_bCaptured) {
        ::SetCapture(m_pOwner->GetHostWindow());
    } else {
        ::ReleaseCapture();
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetFocus() {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    return m_bFocused ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::SetFocus(BOOL focus) {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    m_bFocused = focus != FALSE;
    // Key messages are passed to a windowless object only while its owner has the manager's focus,
    // so taking the focus must move it to the owner too. Giving it up clears the flag and leaves
    // the manager's focus where it is.
    if (m_bFocused) m_pOwner->SetFocus();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetDC(LPCRECT, DWORD flags, HDC* dc) {
    if (dc == nullptr) return E_POINTER;
    *dc = nullptr;
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    // A windowless object draws only when the manager paints it.
    if (m_bWindowless) return S_FALSE;
    HWND host = m_pOwner->GetHostWindow();
    if (host == nullptr) return E_FAIL;
    *dc = ::GetDC(host);
    if (*dc == nullptr) return E_FAIL;
    // This point is reached by windowed objects only, so the area to fill starts at (0, 0) of the
    // child window and not at the control's position.
    if ((flags & OLEDC_PAINTBKGND) != 0) {
        const RECT rc = AtOrigin(m_pOwner->GetPos());
        ::FillRect(*dc, &rc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ReleaseDC(HDC dc) {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    HWND host = m_pOwner->GetHostWindow();
    if (host == nullptr || dc == nullptr) return E_FAIL;
    ::ReleaseDC(host, dc);
    return S_OK;
}

// The rectangle goes to Windows unchanged, so it must be in the host window's client coordinates.
// A null rectangle invalidates the whole client area of that window, not just the control's part.
HRESULT STDMETHODCALLTYPE CActiveXCtrl::InvalidateRect(LPCRECT rect, BOOL erase) {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    HWND host = m_pOwner->GetHostWindow();
    if (host == nullptr) return E_FAIL;
    return ::InvalidateRect(host, rect, erase) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::InvalidateRgn(HRGN region, BOOL erase) {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    HWND host = m_pOwner->GetHostWindow();
    if (host == nullptr) return E_FAIL;
    return ::InvalidateRgn(host, region, erase) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT) { return S_OK; }
HRESULT STDMETHODCALLTYPE CActiveXCtrl::AdjustRect(LPRECT) { return S_OK; }

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                                           LRESULT* result) {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    HWND host = m_pOwner->GetHostWindow();
    if (host == nullptr) return E_FAIL;
    // The default handling runs on the host window, and its answer is returned through result,
    // which may be null; the HRESULT says only whether the message could be passed on.
    const LRESULT answer = ::DefWindowProcW(host, message, wParam, lParam);
    if (result != nullptr) *result = answer;
    return S_OK;
}

// ---- IOleInPlaceSiteEx ------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) {
    if (noRedraw != nullptr) *noRedraw = FALSE;
    // Both the object and the manager are needed below, so the checks come before OleLockRunning
    // and before any state changes.
    if (m_pOwner == nullptr || m_pOwner->m_pUnk == nullptr) return E_UNEXPECTED;
    CPaintManagerUI* manager = m_pOwner->GetManager();
    if (manager == nullptr) return E_UNEXPECTED;
    ::OleLockRunning(m_pOwner->m_pUnk, TRUE, FALSE);
    // An object may activate twice without deactivating. The old reference must go first, as the
    // QueryInterface below writes over the field.
    if (m_pInPlaceObject != nullptr) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    // Starting from a failure lets one fallback serve two cases: a call without
    // ACTIVATE_WINDOWLESS, and an object that asks for it but lacks the windowless interface. Both
    // end up with a child window.
    HRESULT hr = E_FAIL;
    if ((flags & ACTIVATE_WINDOWLESS) != 0) {
        m_bWindowless = true;
        hr = m_pOwner->m_pUnk->QueryInterface(IID_IOleInPlaceObjectWindowless,
                                              reinterpret_cast<void**>(&m_pInPlaceObject));
        if (SUCCEEDED(hr)) {
            // A windowless object shares the manager's paint window, so it needs the message
            // filter to see mouse and key input.
            m_pOwner->m_hwndHost = manager->GetPaintWindow();
            // Once only, even for an object that activates twice: the control
            // takes one filter away when it goes.
            manager->RemoveMessageFilter(m_pOwner);
            manager->AddMessageFilter(m_pOwner);
        }
    }
    if (FAILED(hr)) {
        // The mode is changed before the child window is made, because OnWindowDestroyed clears
        // the owner's m_hwndHost for a windowed object only.
        m_bWindowless = false;
        hr = CreateActiveXWnd();
        if (FAILED(hr)) return hr;
        hr = m_pOwner->m_pUnk->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
    }
    // Tells the object its place: manager coordinates when windowless, its own child window's
    // coordinates otherwise. A control at {10, 20, 110, 70} gives {0, 0, 100, 50} in the windowed
    // case. Owners with legacy hosting skip this step.
    if (m_pInPlaceObject != nullptr && !m_pOwner->IsLegacyHosting()) {
        RECT rc = m_pOwner->GetPos();
        if (!m_bWindowless) rc = AtOrigin(rc);
        m_pInPlaceObject->SetObjectRects(&rc, &rc);
    }
    // Set last, so on a first activation MessageHandler passes no messages while SetObjectRects is
    // still running.
    m_bInPlaceActive = SUCCEEDED(hr);
    return hr;
}

// Clears the active flag before the interface is released, so a message arriving during the
// release is not passed to the object. The filter is removed for a windowless object only, as a
// windowed one never added it here.
HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnInPlaceDeactivateEx(BOOL) {
    m_bInPlaceActive = false;
    if (m_pInPlaceObject != nullptr) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    if (m_pOwner != nullptr && m_bWindowless && m_pOwner->GetManager() != nullptr) {
        m_pOwner->GetManager()->RemoveMessageFilter(m_pOwner);
    }
    DestroyActiveXWnd();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::RequestUIActivate() { return S_OK; }

// ---- IOleInPlaceSite --------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::CanInPlaceActivate() { return S_OK; }
// Passing no flags means no ACTIVATE_WINDOWLESS, so an object that activates through this older
// call gets a child window.
HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnInPlaceActivate() { return OnInPlaceActivateEx(nullptr, 0); }

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnUIActivate() {
    m_bUIActivated = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                                         LPRECT posRect, LPRECT clipRect,
                                                         LPOLEINPLACEFRAMEINFO frameInfo) {
    // Both interface outputs are cleared before the arguments are checked, so a failing call
    // leaves no stale pointer in either of them. On success doc stays null, which in OLE means
    // that the document window is the frame window.
    if (frame != nullptr) *frame = nullptr;
    if (doc != nullptr) *doc = nullptr;
    if (frame == nullptr || doc == nullptr || posRect == nullptr || clipRect == nullptr) return E_POINTER;
    if (m_pOwner == nullptr || m_pOwner->GetManager() == nullptr) return E_UNEXPECTED;
    HWND window = m_pOwner->GetManager()->GetPaintWindow();
    *frame = new CActiveXFrameWnd(window);
    // The object first gets the whole client area of the manager's window. Its real rectangle
    // follows from SetObjectRects in OnInPlaceActivateEx, unless the owner uses legacy hosting.
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(window, &client);
    *posRect = client;
    *clipRect = client;
    if (frameInfo != nullptr) {
        // The table is made at the first request, reused by later ones and destroyed with this
        // site, so the object must not free it. It has one blank entry because
        // CreateAcceleratorTable does not accept an empty table.
        if (m_hAccel == nullptr) {
            ACCEL empty = {0, 0, 0};
            m_hAccel = ::CreateAcceleratorTableW(&empty, 1);
        }
        frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = window;
        frameInfo->haccel = m_hAccel;
        frameInfo->cAccelEntries = 1;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::Scroll(SIZE) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnUIDeactivate(BOOL) {
    m_bUIActivated = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnInPlaceDeactivate() { return OnInPlaceDeactivateEx(TRUE); }
HRESULT STDMETHODCALLTYPE CActiveXCtrl::DiscardUndoState() { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE CActiveXCtrl::DeactivateAndUndo() { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnPosRectChange(LPCRECT) { return E_NOTIMPL; }

// ---- IOleWindow -------------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetWindow(HWND* hwnd) {
    if (hwnd == nullptr) return E_POINTER;
    *hwnd = nullptr;
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    // An object may ask for its window before activation has set one, so the child window is made
    // on demand. Success is judged by m_hwndHost, which CreateActiveXWnd fills in.
    if (m_pOwner->m_hwndHost == nullptr) CreateActiveXWnd();
    if (m_pOwner->m_hwndHost == nullptr) return E_FAIL;
    *hwnd = m_pOwner->m_hwndHost;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ContextSensitiveHelp(BOOL) { return S_OK; }

// ---- IOleControlSite --------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnControlInfoChanged() { return S_OK; }
HRESULT STDMETHODCALLTYPE CActiveXCtrl::LockInPlaceActive(BOOL) { return S_OK; }

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetExtendedControl(IDispatch** dispatch) {
    if (dispatch == nullptr) return E_POINTER;
    *dispatch = nullptr;
    if (m_pOwner == nullptr || m_pOwner->m_pUnk == nullptr) return E_UNEXPECTED;
    // The object's own IDispatch is handed out, with a reference the caller must release; no
    // wrapper with extra properties stands in between.
    return m_pOwner->m_pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch));
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD) { return S_OK; }
HRESULT STDMETHODCALLTYPE CActiveXCtrl::TranslateAccelerator(MSG*, DWORD) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnFocus(BOOL gotFocus) {
    // Records a focus change the object reports. Unlike SetFocus, it does not move the manager's
    // focus to the owner.
    m_bFocused = gotFocus != FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ShowPropertyFrame() { return E_NOTIMPL; }

// ---- IOleContainer ----------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** enumerator) {
    if (enumerator == nullptr) return E_POINTER;
    *enumerator = nullptr;
    // The enumerator takes its own reference to the object, so it stays usable after the owner has
    // let go. Its first reference belongs to the caller.
    if (m_pOwner == nullptr || m_pOwner->m_pUnk == nullptr) return E_UNEXPECTED;
    *enumerator = new CActiveXEnum(m_pOwner->m_pUnk);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::LockContainer(BOOL) { return S_OK; }

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG* eaten, IMoniker** moniker) {
    if (eaten != nullptr) *eaten = 0;
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
}

// ---- the host window and the view object ------------------------------

HRESULT CActiveXCtrl::CreateActiveXWnd() {
    if (m_pOwner == nullptr || m_pOwner->GetManager() == nullptr) return E_UNEXPECTED;
    // A second call reuses the existing window and only points the owner's m_hwndHost at it again,
    // which keeps it to one child window per site.
    if (m_pWindow != nullptr) {
        m_pOwner->m_hwndHost = m_pWindow->GetHWND();
        return S_OK;
    }
    CActiveXWnd* window = new CActiveXWnd(this);
    // Stored before Init, so that an OnWindowDestroyed arriving during creation finds the window
    // it names. For the same reason the failure path clears the field only if it still holds this
    // window.
    m_pWindow = window;
    HWND hwnd = window->Init(m_pOwner->GetManager()->GetPaintWindow());
    if (hwnd == nullptr) {
        // A window that was never made reports no end: the object goes here.
        if (m_pWindow == window) m_pWindow = nullptr;
        delete window;
        return E_FAIL;
    }
    m_pOwner->m_hwndHost = hwnd;
    return S_OK;
}

void CActiveXCtrl::DestroyActiveXWnd() {
    CActiveXWnd* window = m_pWindow;
    if (window == nullptr) return;
    // Cleared before the window is touched: a nested call then returns at once, and a late
    // OnWindowDestroyed for this window no longer matches.
    m_pWindow = nullptr;
    window->Detach();
    HWND hwnd = window->GetHWND();
    // m_hwndHost may name the manager's paint window after a windowless activation, so it is
    // cleared only when it is this child window.
    if (m_pOwner != nullptr && m_pOwner->m_hwndHost == hwnd) m_pOwner->m_hwndHost = nullptr;
    if (hwnd != nullptr && ::IsWindow(hwnd)) {
        ::DestroyWindow(hwnd);  // the window object deletes itself after its last message
    } else {
        delete window;
    }
}

void CActiveXCtrl::OnWindowDestroyed(CActiveXWnd* window) {
    // A report from a window that was already given up or replaced must not clear the current one.
    if (m_pWindow != window) return;
    m_pWindow = nullptr;
    // For a windowless object m_hwndHost is the manager's window, which is still there.
    if (m_pOwner != nullptr && !m_bWindowless) m_pOwner->m_hwndHost = nullptr;
}

// Replaces the view taken earlier; a null object only drops it. With no view, ShowObject draws
// nothing and MessageHandler fails the hit test, so uncaptured mouse messages do not reach the
// object.
void CActiveXCtrl::TakeViewObject(IUnknown* object) {
    if (m_pViewObject != nullptr) {
        m_pViewObject->Release();
        m_pViewObject = nullptr;
    }
    if (object == nullptr) return;
    // The richest view the object offers.
    const IID* const views[] = {&IID_IViewObjectEx, &IID_IViewObject2, &IID_IViewObject};
    // Goes from the most derived interface to the base. IViewObjectEx and IViewObject2 both derive
    // from IViewObject, so any of the three can be kept in the one field.
    for (const IID* view : views) {
        if (SUCCEEDED(object->QueryInterface(*view, reinterpret_cast<void**>(&m_pViewObject)))) return;
        m_pViewObject = nullptr;
    }
}

}  // namespace SkinUI
