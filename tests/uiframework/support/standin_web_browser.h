#pragma once
// A web browser stand-in for the paths the real browser object cannot take
// here (no page ever loads under Wine): it activates windowed with a child
// window of its own, takes the DWebBrowserEvents2 sink through a connection
// point and fires the events a test scripts, offers a document (ICustomDoc
// and the IHTMLDocument2 parent window) whose script window has the
// functions a test names ("pageFunction" unless it names others), and records navigations (announcing those of
// Navigate2 to the sink) and the accelerators it is asked to translate.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <mshtmhst.h>

#include <string>
#include <vector>

#include "tests/uiframework/support/activex_test_environment.h"
#include "tests/uiframework/support/standin_ole_object.h"

namespace activextest {

const DISPID kPageFunctionId = 1;

// The page's script window: each of its functions records its name and its
// arguments (texts) and answers 7. Function i has the id i + 1.
class StandinScriptWindow final : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) delete this;
        return static_cast<ULONG>(refs);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count != nullptr) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (names == nullptr || ids == nullptr || count != 1) return E_INVALIDARG;
        for (size_t i = 0; i < functions.size(); ++i) {
            if (functions[i] == names[0]) {
                ids[0] = static_cast<DISPID>(i + 1);
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        if (id < 1 || static_cast<size_t>(id) > functions.size()) return DISP_E_MEMBERNOTFOUND;
        if ((flags & DISPATCH_METHOD) == 0 || params == nullptr) return DISP_E_PARAMNOTOPTIONAL;
        called.push_back(functions[id - 1]);
        calls.emplace_back();
        for (UINT i = params->cArgs; i > 0; --i) {
            const VARIANT& arg = params->rgvarg[i - 1];
            calls.back().push_back(arg.vt == VT_BSTR && arg.bstrVal != nullptr ? arg.bstrVal : L"?");
        }
        if (result != nullptr) {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = 7;
        }
        return S_OK;
    }

    std::vector<std::wstring> functions = {L"pageFunction"};
    // Each call's function and its arguments in declaration order.
    std::vector<std::wstring> called;
    std::vector<std::vector<std::wstring>> calls;

private:
    LONG m_refs = 1;
};

// The document: its IDispatch and ICustomDoc are its own; IHTMLDocument2
// is a sparse face that answers only the parent window.
class StandinDocument final : public IDispatch, public ICustomDoc {
public:
    StandinDocument() {
        static SparseVtable<256> table = [] {
            SparseVtable<256> t;
            t.Set(&IHTMLDocument2::get_parentWindow, &GetParentWindow);
            return t;
        }();
        m_html.vtable = table.slots;
        m_html.owner = static_cast<IDispatch*>(this);
        window = new StandinScriptWindow();
    }
    ~StandinDocument() {
        if (uiHandler != nullptr) uiHandler->Release();
        window->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
        } else if (riid == __uuidof(ICustomDoc)) {
            *object = static_cast<ICustomDoc*>(this);
        } else if (riid == IID_IHTMLDocument2) {
            *object = &m_html;
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) delete this;
        return static_cast<ULONG>(refs);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count != nullptr) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE SetUIHandler(IDocHostUIHandler* handler) override {
        if (handler != nullptr) handler->AddRef();
        if (uiHandler != nullptr) uiHandler->Release();
        uiHandler = handler;
        return S_OK;
    }

    IDocHostUIHandler* uiHandler = nullptr;
    StandinScriptWindow* window;

private:
    // The host only asks the window for IDispatch; the window's IUnknown and
    // IDispatch slots are those of IHTMLWindow2.
    static HRESULT STDMETHODCALLTYPE GetParentWindow(SparseFace* self, IHTMLWindow2** out) {
        if (out == nullptr) return E_POINTER;
        StandinDocument* document = static_cast<StandinDocument*>(static_cast<IDispatch*>(self->owner));
        document->window->AddRef();
        *out = reinterpret_cast<IHTMLWindow2*>(static_cast<IDispatch*>(document->window));
        return S_OK;
    }

    LONG m_refs = 1;
    SparseFace m_html;
};

// The event connection point: one sink at a time.
class StandinEventPoint final : public IConnectionPoint {
public:
    explicit StandinEventPoint(IConnectionPointContainer* container) : m_container(container) {}
    ~StandinEventPoint() {
        if (sink != nullptr) sink->Release();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_container->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_container->Release(); }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
        if (iid == nullptr) return E_POINTER;
        *iid = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
        if (container == nullptr) return E_POINTER;
        m_container->AddRef();
        *container = m_container;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* unknown, DWORD* cookie) override {
        if (unknown == nullptr || cookie == nullptr) return E_POINTER;
        if (sink != nullptr) return CONNECT_E_ADVISELIMIT;
        if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink)))) {
            sink = nullptr;
            return CONNECT_E_CANNOTCONNECT;
        }
        *cookie = 77;
        ++advised;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
        if (cookie != 77 || sink == nullptr) return CONNECT_E_NOCONNECTION;
        sink->Release();
        sink = nullptr;
        ++unadvised;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    IDispatch* sink = nullptr;
    int advised = 0;
    int unadvised = 0;

private:
    IConnectionPointContainer* m_container;
};

class StandinWebBrowser : public StandinOleObject,
                          public IOleInPlaceActiveObject,
                          public IOleInPlaceObject,
                          public IConnectionPointContainer {
public:
    StandinWebBrowser() : events(this) {
        static SparseVtable<256> table = [] {
            SparseVtable<256> t;
            t.Set(&IWebBrowser2::Navigate, &BrowserNavigate);
            t.Set(&IWebBrowser2::Navigate2, &BrowserNavigate2);
            t.Set(&IWebBrowser2::Refresh, &BrowserRefresh);
            t.Set(&IWebBrowser2::get_Document, &BrowserDocument);
            return t;
        }();
        m_browser.vtable = table.slots;
        m_browser.owner = static_cast<IOleObject*>(this);
        document = new StandinDocument();
    }
    ~StandinWebBrowser() override { document->Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        return StandinOleObject::QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return StandinOleObject::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return StandinOleObject::Release(); }

    // IOleWindow (of both in-place faces)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override {
        if (hwnd == nullptr) return E_POINTER;
        *hwnd = window;
        return window != nullptr ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }
    // IOleInPlaceActiveObject
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override {
        if (msg == nullptr) return E_POINTER;
        accelerators.push_back(msg->wParam);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
        Deactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
        if (position == nullptr) return E_POINTER;
        objectRect = *position;
        if (window != nullptr) {
            MoveWindow(window, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
        if (point == nullptr) return E_POINTER;
        *point = nullptr;
        if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
        *point = &events;
        events.AddRef();
        return S_OK;
    }

    // The browser as IWebBrowser2 (not an extra reference).
    IWebBrowser2* Browser() { return reinterpret_cast<IWebBrowser2*>(&m_browser); }

    // Fires an event with the arguments in declaration order; the sink gets
    // them reversed, as from the browser. The sink's answer.
    HRESULT Fire(DISPID id, std::vector<VARIANT> args) {
        if (events.sink == nullptr) return E_FAIL;
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                             static_cast<UINT>(reversed.size()), 0};
        return events.sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                   nullptr);
    }
    // NavigateComplete2 or DocumentComplete for a url, as the browser sends it.
    HRESULT FirePageEvent(DISPID id, const wchar_t* url) {
        VARIANT address;
        VariantInit(&address);
        address.vt = VT_BSTR;
        address.bstrVal = SysAllocString(url);
        VARIANT args[2];
        args[0].vt = VT_DISPATCH;
        args[0].pdispVal = Browser();
        args[1].vt = VT_VARIANT | VT_BYREF;
        args[1].pvarVal = &address;
        const HRESULT hr = Fire(id, {args[0], args[1]});
        VariantClear(&address);
        return hr;
    }

    StandinEventPoint events;
    StandinDocument* document;
    std::vector<std::wstring> navigations;
    std::vector<WPARAM> accelerators;
    RECT objectRect = {0, 0, 0, 0};
    HWND window = nullptr;
    int refreshCount = 0;

protected:
    void* FindInterface(REFIID riid) override {
        if (riid == IID_IWebBrowser2 || riid == IID_IWebBrowser || riid == IID_IWebBrowserApp) return &m_browser;
        if (riid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(this);
        if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) return static_cast<IOleInPlaceObject*>(this);
        if (riid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
        return StandinOleObject::FindInterface(riid);
    }
    HRESULT Activate(IOleClientSite* site, HWND, LPCRECT) override {
        if (window != nullptr) return S_OK;
        IOleInPlaceSite* inPlace = nullptr;
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) return E_FAIL;
        HRESULT hr = inPlace->CanInPlaceActivate();
        if (hr == S_OK) hr = inPlace->OnInPlaceActivate();
        HWND host = nullptr;
        if (SUCCEEDED(hr)) hr = inPlace->GetWindow(&host);
        if (SUCCEEDED(hr)) {
            window = CreateWindowExW(0, L"Static", L"page", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, host, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
            if (window == nullptr) hr = E_FAIL;
        }
        inPlace->Release();
        return hr;
    }
    void Deactivate() override {
        if (window == nullptr) return;
        DestroyWindow(window);
        window = nullptr;
        IOleInPlaceSite* inPlace = nullptr;
        if (m_pSite != nullptr &&
            SUCCEEDED(m_pSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
            inPlace->OnInPlaceDeactivate();
            inPlace->Release();
        }
    }

private:
    static StandinWebBrowser* Owner(SparseFace* self) {
        return static_cast<StandinWebBrowser*>(static_cast<IOleObject*>(self->owner));
    }
    static HRESULT STDMETHODCALLTYPE BrowserNavigate(SparseFace* self, BSTR url, VARIANT*, VARIANT*, VARIANT*,
                                                     VARIANT*) {
        Owner(self)->navigations.push_back(std::wstring(L"Navigate ") + (url != nullptr ? url : L""));
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE BrowserNavigate2(SparseFace* self, VARIANT* url, VARIANT*, VARIANT*, VARIANT*,
                                                      VARIANT*) {
        const bool text = url != nullptr && url->vt == VT_BSTR && url->bstrVal != nullptr;
        Owner(self)->navigations.push_back(std::wstring(L"Navigate2 ") + (text ? url->bstrVal : L"?"));
        if (url != nullptr) Owner(self)->FireBeforeNavigate(url);
        return S_OK;
    }
    // As the browser does, before Navigate2 returns.
    void FireBeforeNavigate(VARIANT* url) {
        if (events.sink == nullptr) return;
        VARIANT empty[4];
        for (VARIANT& v : empty) VariantInit(&v);
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT args[7];
        args[0].vt = VT_DISPATCH;
        args[0].pdispVal = Browser();
        args[1].vt = VT_VARIANT | VT_BYREF;
        args[1].pvarVal = url;
        for (int i = 0; i < 4; ++i) {
            args[2 + i].vt = VT_VARIANT | VT_BYREF;
            args[2 + i].pvarVal = &empty[i];
        }
        args[6].vt = VT_BOOL | VT_BYREF;
        args[6].pboolVal = &cancel;
        Fire(DISPID_BEFORENAVIGATE2, std::vector<VARIANT>(args, args + 7));
    }
    static HRESULT STDMETHODCALLTYPE BrowserRefresh(SparseFace* self) {
        ++Owner(self)->refreshCount;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE BrowserDocument(SparseFace* self, IDispatch** document) {
        if (document == nullptr) return E_POINTER;
        StandinWebBrowser* owner = Owner(self);
        owner->document->AddRef();
        *document = static_cast<IDispatch*>(owner->document);
        return S_OK;
    }

    SparseFace m_browser;
};

}  // namespace activextest
