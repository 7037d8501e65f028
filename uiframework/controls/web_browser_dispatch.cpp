// The browser's events (DWebBrowserEvents2) as they reach the control's
// IDispatch. The same IDispatch is reachable from the page's script, so an
// event is handed on only when its arguments have the count and the types
// the browser sends; anything else is refused before a handler sees it.
#include "uiframework/controls/web_browser.h"

#include <exdispid.h>

namespace SkinUI {

namespace {

const int kMaxEventArguments = 7;
const VARTYPE kVariantRef = VT_VARIANT | VT_BYREF;
const VARTYPE kBoolRef = VT_BOOL | VT_BYREF;
const VARTYPE kDispatchRef = VT_DISPATCH | VT_BYREF;

// The arguments of one event in declaration order (the browser passes them
// in reverse order).
struct TEventShape {
    DISPID id;
    UINT count;
    VARTYPE types[kMaxEventArguments];
};

const TEventShape kEventShapes[] = {
    {DISPID_BEFORENAVIGATE2, 7,
     {VT_DISPATCH, kVariantRef, kVariantRef, kVariantRef, kVariantRef, kVariantRef, kBoolRef}},
    {DISPID_NAVIGATEERROR, 5, {VT_DISPATCH, kVariantRef, kVariantRef, kVariantRef, kBoolRef}},
    {DISPID_NAVIGATECOMPLETE2, 2, {VT_DISPATCH, kVariantRef}},
    {DISPID_NEWWINDOW3, 5, {kDispatchRef, kBoolRef, VT_UI4, VT_BSTR, VT_BSTR}},
    {DISPID_COMMANDSTATECHANGE, 2, {VT_I4, VT_BOOL}},
    {DISPID_TITLECHANGE, 1, {VT_BSTR}},
    {DISPID_DOCUMENTCOMPLETE, 2, {VT_DISPATCH, kVariantRef}},
};

const TEventShape* FindEventShape(DISPID id) {
    for (const TEventShape& shape : kEventShapes) {
        if (shape.id == id) return &shape;
    }
    return nullptr;
}

bool TypeMatches(const VARIANT& arg, VARTYPE expected) {
    if (expected == VT_UI4) {
        // The flags of a new window come as either 32-bit integer type.
        return arg.vt == VT_UI4 || arg.vt == VT_I4;
    }
    if (arg.vt != expected) return false;
    // A reference must point somewhere.
    if ((expected & VT_BYREF) != 0 && arg.byref == nullptr) return false;
    return true;
}

// S_OK when params fit the shape; argError then names nothing.
HRESULT CheckArguments(const TEventShape& shape, const DISPPARAMS* params, UINT* argError) {
    if (params == nullptr) return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    if (params->cArgs != shape.count || (shape.count > 0 && params->rgvarg == nullptr)) return DISP_E_BADPARAMCOUNT;
    for (UINT i = 0; i < shape.count; ++i) {
        const UINT index = shape.count - 1 - i;
        if (!TypeMatches(params->rgvarg[index], shape.types[i])) {
            if (argError != nullptr) *argError = index;
            return DISP_E_TYPEMISMATCH;
        }
    }
    return S_OK;
}

// The argument of declaration position i.
VARIANT& Arg(DISPPARAMS* params, UINT i) { return params->rgvarg[params->cArgs - 1 - i]; }

}  // namespace

HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetTypeInfoCount(UINT* count) {
    if (count != nullptr) *count = 0;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CWebBrowserUI::Invoke(DISPID id, REFIID riid, LCID, WORD, DISPPARAMS* params,
                                                VARIANT*, EXCEPINFO*, UINT* argError) {
    if (riid != IID_NULL) return E_INVALIDARG;
    if (id == DISPID_STATUSTEXTCHANGE) return S_OK;
    const TEventShape* shape = FindEventShape(id);
    if (shape == nullptr) return DISP_E_MEMBERNOTFOUND;
    const HRESULT checked = CheckArguments(*shape, params, argError);
    if (FAILED(checked)) return checked;

    if (id == DISPID_NAVIGATECOMPLETE2) InstallUIHandler();
    CWebBrowserEventHandler* handler = m_pWebBrowserEventHandler;
    if (handler == nullptr) return S_OK;
    switch (id) {
    case DISPID_BEFORENAVIGATE2:
        handler->BeforeNavigate2(this, Arg(params, 0).pdispVal, Arg(params, 1).pvarVal, Arg(params, 2).pvarVal,
                                 Arg(params, 3).pvarVal, Arg(params, 4).pvarVal, Arg(params, 5).pvarVal,
                                 Arg(params, 6).pboolVal);
        break;
    case DISPID_NAVIGATEERROR:
        handler->NavigateError(this, Arg(params, 0).pdispVal, Arg(params, 1).pvarVal, Arg(params, 2).pvarVal,
                               Arg(params, 3).pvarVal, Arg(params, 4).pboolVal);
        break;
    case DISPID_NAVIGATECOMPLETE2:
        handler->NavigateComplete2(this, Arg(params, 0).pdispVal, Arg(params, 1).pvarVal);
        break;
    case DISPID_NEWWINDOW3:
        handler->NewWindow3(this, Arg(params, 0).ppdispVal, Arg(params, 1).pboolVal, Arg(params, 2).ulVal,
                            Arg(params, 3).bstrVal, Arg(params, 4).bstrVal);
        break;
    case DISPID_COMMANDSTATECHANGE:
        handler->CommandStateChange(this, Arg(params, 0).lVal, Arg(params, 1).boolVal);
        break;
    case DISPID_TITLECHANGE:
        handler->TitleChange(this, Arg(params, 0).bstrVal);
        break;
    case DISPID_DOCUMENTCOMPLETE:
        handler->DocumentComplete(this, Arg(params, 0).pdispVal, Arg(params, 1).pvarVal);
        break;
    }
    return S_OK;
}

}  // namespace SkinUI
