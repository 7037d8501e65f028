#pragma once
// A web browser stand-in for the paths the real browser object cannot take
// here (no page ever loads under Wine): a windowed stand-in that takes the
// DWebBrowserEvents2 sink through its connection point and fires the events
// a test scripts, offers a document (ICustomDoc and the IHTMLDocument2 parent
// window) whose script window has the functions a test names ("pageFunction"
// unless it names others), and records navigations (announcing those of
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
#include "tests/uiframework/support/standin_event_point.h"
#include "tests/uiframework/support/standin_windowed_object.h"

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

class StandinWebBrowser : public StandinWindowedObject {
public:
    StandinWebBrowser() : StandinWindowedObject(DIID_DWebBrowserEvents2) {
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

    // The browser as IWebBrowser2 (not an extra reference).
    IWebBrowser2* Browser() { return reinterpret_cast<IWebBrowser2*>(&m_browser); }

    // NavigateComplete2 or DocumentComplete for a url, as the browser sends it
    // for its top document, or for a frame's when frame is given.
    HRESULT FirePageEvent(DISPID id, const wchar_t* url, IDispatch* frame = nullptr) {
        VARIANT address;
        VariantInit(&address);
        address.vt = VT_BSTR;
        address.bstrVal = SysAllocString(url);
        VARIANT args[2];
        args[0].vt = VT_DISPATCH;
        args[0].pdispVal = frame != nullptr ? frame : static_cast<IDispatch*>(Browser());
        args[1].vt = VT_VARIANT | VT_BYREF;
        args[1].pvarVal = &address;
        const HRESULT hr = Fire(id, {args[0], args[1]});
        VariantClear(&address);
        return hr;
    }

    StandinDocument* document;
    std::vector<std::wstring> navigations;
    int refreshCount = 0;

protected:
    void* FindInterface(REFIID riid) override {
        if (riid == IID_IWebBrowser2 || riid == IID_IWebBrowser || riid == IID_IWebBrowserApp) return &m_browser;
        return StandinWindowedObject::FindInterface(riid);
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
