/*
 * Creates the browser object, connects its event sink, and offers navigation, script calls and key
 * handling on top of it. CreateControl fetches m_pWebBrowser2, connects the sink and may then load
 * the home page; ReleaseControl undoes this, giving up the interface pointers only after the calls
 * that need them. A null m_pWebBrowser2 means there is no browser, and the methods that use it
 * then return without effect or with a failure value. A nonzero m_dwCookie means the sink is
 * connected. The page's UI handler belongs to the document rather than the browser, so it is
 * installed again after navigations.
 */
#include "uiframework/controls/web_browser.h"

#include <exdispid.h>
#include <mshtml.h>

#include "uiframework/controls/web_browser_download.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// The web browser object, {8856F961-340A-11D0-A96B-00C04FD705A2}.
const CLSID kWebBrowserClsid = {0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};

}  // namespace

CWebBrowserUI::CWebBrowserUI()
    : m_pWebBrowser2(nullptr),
      m_pHtmlWindow2(nullptr),
      m_dwRef(0),
      m_dwCookie(0),
      m_bAutoNavi(false),
      m_pWebBrowserEventHandler(nullptr),
      m_pDownload(nullptr) {
    m_clsid = kWebBrowserClsid;
}

CWebBrowserUI::~CWebBrowserUI() {
    // Virtual calls in a destructor stop at the class being destroyed, so this cleanup has to run
    // here: from the base destructor the override would no longer be reached.
    ReleaseControl();
    if (m_pDownload != nullptr) {
        // Detach comes while this control still holds its reference; after Release the object may
        // be gone.
        m_pDownload->Detach();
        m_pDownload->Release();
        m_pDownload = nullptr;
    }
}

const wchar_t* CWebBrowserUI::GetClass() const { return L"WebBrowserUI"; }

void* CWebBrowserUI::GetInterface(const wchar_t* name) {
    // The bases lie at different addresses, so the caller must cast the void pointer back to
    // CWebBrowserUI and to no other base.
    if (name != nullptr && _wcsicmp(name, L"WebBrowser") == 0) return static_cast<CWebBrowserUI*>(this);
    return CActiveXUI::GetInterface(name);
}

// name must not be null, as it goes straight into the comparison. A home page set here is only
// stored, not loaded.
void CWebBrowserUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (_wcsicmp(name, L"homepage") == 0) {
        SetHomePage(value);
    } else if (_wcsicmp(name, L"autonavi") == 0) {
        // Only "true", in any case, turns this on; another value such as "1" turns it off.
        m_bAutoNavi = value != nullptr && _wcsicmp(value, L"true") == 0;
    } else {
        CActiveXUI::SetAttribute(name, value);
    }
}

// As null is ignored, a handler can be replaced but not removed, so it has to stay valid for as
// long as events or downloads can arrive.
void CWebBrowserUI::SetWebBrowserEventHandler(CWebBrowserEventHandler* handler) {
    if (handler == nullptr || handler == m_pWebBrowserEventHandler) return;
    m_pWebBrowserEventHandler = handler;
}

bool CWebBrowserUI::CreateControl() {
    if (!CActiveXUI::CreateControl()) return false;
    if (m_pManager != nullptr) m_pManager->AddTranslateAccelerator(this);
    // The result is not checked: if the pointer stays null, AdviseEvents and Navigate2 below do
    // nothing, and the method still returns true.
    QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pWebBrowser2));
    // The browser announces a navigation before Navigate2 returns: the sink
    // must be connected first, or the handler never hears of the home page.
    AdviseEvents(true);
    // The flag is read only at creation; changing it later does not navigate an existing browser.
    if (m_bAutoNavi && !m_sHomePage.IsEmpty()) Navigate2(m_sHomePage.GetData());
    return true;
}

// Each pointer is set to null once released and the cookie is cleared on disconnecting, so a
// repeated call finds nothing left to release twice.
void CWebBrowserUI::ReleaseControl() {
    m_bCreated = false;
    if (m_pManager != nullptr) m_pManager->RemoveTranslateAccelerator(this);
    // This and RemoveUIHandler reach the browser through m_pWebBrowser2, so both must come before
    // its release. Afterwards they would return early and leave the browser and its page pointing
    // at this control.
    AdviseEvents(false);
    RemoveUIHandler();
    if (m_pHtmlWindow2 != nullptr) {
        m_pHtmlWindow2->Release();
        m_pHtmlWindow2 = nullptr;
    }
    if (m_pWebBrowser2 != nullptr) {
        m_pWebBrowser2->Release();
        m_pWebBrowser2 = nullptr;
    }
    // A browser made again (a new class id, delayed creation turned off)
    // must not leave the old object open behind it.
    CActiveXUI::ReleaseControl();
}

HRESULT CWebBrowserUI::Download(IMoniker* moniker, IBindCtx* bindContext, DWORD bindVerb, LONG bindFlags,
                                BINDINFO* bindInfo, LPCOLESTR headers, LPCOLESTR redirect, UINT codePage) {
    // Without a handler the request is answered with S_OK and goes no further here.
    if (m_pWebBrowserEventHandler == nullptr) return S_OK;
    return m_pWebBrowserEventHandler->Download(this, moniker, bindContext, bindVerb, bindFlags, bindInfo, headers,
                                               redirect, codePage);
}

void CWebBrowserUI::Navigate2(const wchar_t* url) {
    if (m_pWebBrowser2 == nullptr || url == nullptr || url[0] == 0) return;
    VARIANT target;
    ::VariantInit(&target);
    target.vt = VT_BSTR;
    // The VARIANT must carry a real BSTR, which has a length prefix that a plain string pointer
    // lacks. VariantClear frees it after the call.
    target.bstrVal = ::SysAllocString(url);
    if (target.bstrVal == nullptr) return;
    VARIANT empty[4];
    // Empty variants stand for the optional flags, target frame, post data and headers, leaving
    // each at its default.
    for (VARIANT& v : empty) ::VariantInit(&v);
    m_pWebBrowser2->Navigate2(&target, &empty[0], &empty[1], &empty[2], &empty[3]);
    ::VariantClear(&target);
}

// Does the same as Navigate2 through the older call, which takes the BSTR directly; hence
// SysFreeString rather than VariantClear at the end.
void CWebBrowserUI::Navigate(const wchar_t* url) {
    if (m_pWebBrowser2 == nullptr || url == nullptr || url[0] == 0) return;
    BSTR target = ::SysAllocString(url);
    if (target == nullptr) return;
    VARIANT empty[4];
    for (VARIANT& v : empty) ::VariantInit(&v);
    m_pWebBrowser2->Navigate(target, &empty[0], &empty[1], &empty[2], &empty[3]);
    ::SysFreeString(target);
}

void CWebBrowserUI::Refresh() {
    if (m_pWebBrowser2 != nullptr) m_pWebBrowser2->Refresh();
}

// Stores the address only. It is loaded by CreateControl when auto navigation is on, or by
// NavigateHomePage.
void CWebBrowserUI::SetHomePage(const wchar_t* url) { m_sHomePage = url != nullptr ? url : L""; }

void CWebBrowserUI::NavigateHomePage() {
    if (!m_sHomePage.IsEmpty()) Navigate(m_sHomePage.GetData());
}

// Walks from the browser to its document, the document's HTML interface, the parent window and
// finally that window's IDispatch, releasing each step's pointer once the next has been asked for.
IDispatch* CWebBrowserUI::GetHtmlWindow() {
    if (m_pWebBrowser2 == nullptr) return nullptr;
    IDispatch* document = nullptr;
    // The call can succeed and still give no document, so the pointer is tested as well as the
    // result.
    if (FAILED(m_pWebBrowser2->get_Document(&document)) || document == nullptr) return nullptr;
    IHTMLDocument2* html = nullptr;
    HRESULT hr = document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html));
    document->Release();
    if (FAILED(hr) || html == nullptr) return nullptr;
    IHTMLWindow2* window = nullptr;
    hr = html->get_parentWindow(&window);
    html->Release();
    if (FAILED(hr) || window == nullptr) return nullptr;
    IDispatch* dispatch = nullptr;
    hr = window->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    window->Release();
    if (FAILED(hr) || dispatch == nullptr) return nullptr;
    // The old window is let go only now that a new one is in hand; a failure above leaves the
    // cached one untouched. The reference from QueryInterface moves into the member and
    // ReleaseControl drops it.
    if (m_pHtmlWindow2 != nullptr) m_pHtmlWindow2->Release();
    m_pHtmlWindow2 = dispatch;
    dispatch->AddRef();  // the caller's reference
    return dispatch;
}

HRESULT CWebBrowserUI::InvokeScriptMethod(IDispatch* dispatch, const wchar_t* name, VARIANT* result,
                                          VARIANT* arguments, int count) {
    if (dispatch == nullptr || name == nullptr || count < 0 || (count > 0 && arguments == nullptr)) {
        return E_INVALIDARG;
    }
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    // Script names are bound at run time, so the name must first be turned into an id. Any failure
    // here becomes E_FAIL, whatever its cause.
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id))) return E_FAIL;
    // No named arguments are passed. For a script call f(1, 2), arguments[0] holds 2 and
    // arguments[1] holds 1, with count 2.
    DISPPARAMS params = {arguments, nullptr, static_cast<UINT>(count), 0};
    return dispatch->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

void CWebBrowserUI::AdviseEvents(bool advise) {
    if (m_pWebBrowser2 == nullptr) return;
    // Returns when the wanted state is already there. A second Advise would deliver each event
    // twice and overwrite the cookie needed to end the first connection.
    if (advise == (m_dwCookie != 0)) return;
    IConnectionPointContainer* container = nullptr;
    if (FAILED(m_pWebBrowser2->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
        container == nullptr) {
        return;
    }
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) && point != nullptr) {
        if (advise) {
            DWORD cookie = 0;
            // The cast picks one of several IUnknown bases, which plain this would leave
            // ambiguous. The cookie is kept only on success, so after a failure it stays 0 and a
            // later call can try again.
            if (SUCCEEDED(point->Advise(static_cast<IDispatch*>(this), &cookie))) m_dwCookie = cookie;
        } else {
            point->Unadvise(m_dwCookie);
            m_dwCookie = 0;
        }
        point->Release();
    }
    container->Release();
}

// Acts on the document loaded at this moment, so a handler set here does not carry over to the
// next one. A document without ICustomDoc is left as it is.
void CWebBrowserUI::SetDocumentUIHandler(IDocHostUIHandler* handler) {
    if (m_pWebBrowser2 == nullptr) return;
    IDispatch* document = nullptr;
    if (FAILED(m_pWebBrowser2->get_Document(&document)) || document == nullptr) return;
    ICustomDoc* custom = nullptr;
    if (SUCCEEDED(document->QueryInterface(__uuidof(ICustomDoc), reinterpret_cast<void**>(&custom))) &&
        custom != nullptr) {
        custom->SetUIHandler(handler);
        custom->Release();
    }
    document->Release();
}

// Invoke calls this when a navigation completes, before the event handler hears of it.
void CWebBrowserUI::InstallUIHandler() { SetDocumentUIHandler(static_cast<IDocHostUIHandler*>(this)); }

// The document may outlive the control (whoever holds the page's window
// keeps it), and the control's reference count does not keep the control.
void CWebBrowserUI::RemoveUIHandler() { SetDocumentUIHandler(nullptr); }

// ---- IUnknown ---------------------------------------------------------

HRESULT STDMETHODCALLTYPE CWebBrowserUI::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // COM identity requires IUnknown to give the same pointer whichever interface is asked, so it
    // is tied to one base. The casts matter because each interface has its own address inside the
    // object.
    if (riid == IID_IUnknown || riid == IID_IDocHostUIHandler) {
        *object = static_cast<IDocHostUIHandler*>(this);
    } else if (riid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
    } else if (riid == IID_IServiceProvider) {
        *object = static_cast<IServiceProvider*>(this);
    } else if (riid == IID_IOleCommandTarget) {
        *object = static_cast<IOleCommandTarget*>(this);
    } else if (riid == IID_IInternetSecurityManager) {
        *object = static_cast<IInternetSecurityManager*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CWebBrowserUI::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_dwRef)); }

ULONG STDMETHODCALLTYPE CWebBrowserUI::Release() { return static_cast<ULONG>(::InterlockedDecrement(&m_dwRef)); }

// ---- accelerators -----------------------------------------------------

LRESULT CWebBrowserUI::TranslateAccelerator(MSG* msg) {
    // S_FALSE tells the caller that the message was not used here.
    if (msg == nullptr || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return S_FALSE;
    if (m_pWebBrowser2 == nullptr) return E_NOTIMPL;
    HWND host = GetHostWindow();
    HWND focus = ::GetFocus();
    // The browser's own windows are descendants of the host window. Without this test, keys typed
    // into another control of the same window would go to the page.
    if (host == nullptr || focus == nullptr || (focus != host && !::IsChild(host, focus))) return S_FALSE;
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(m_pWebBrowser2->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) ||
        active == nullptr) {
        return S_FALSE;
    }
    // The page's active object decides: S_OK means it used the key, and its answer is passed on
    // unchanged.
    const HRESULT hr = active->TranslateAccelerator(msg);
    active->Release();
    return hr;
}

}  // namespace SkinUI
