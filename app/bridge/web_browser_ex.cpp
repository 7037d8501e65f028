#include "app/bridge/web_browser_ex.h"

#include "app/bridge/bridge_messages.h"
#include "app/bridge/bridge_pages.h"
#include "app/bridge/open_bridge_url.h"

#include <exdisp.h>
#include <exdispid.h>

namespace {

struct TExternalName {
    const wchar_t* name;
    DISPID id;
};

const TExternalName kExternalNames[] = {
    {L"VQClientFunction", kDispidClientFunction},
    {L"VQClientLabel", kDispidClientLabel},
};

}  // namespace

const wchar_t* CWebBrowserExUI::GetClass() const { return L"WebBrowserExUI"; }

void* CWebBrowserExUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && _wcsicmp(name, L"WebBrowserEx") == 0) return static_cast<CWebBrowserExUI*>(this);
    return CWebBrowserUI::GetInterface(name);
}

HRESULT STDMETHODCALLTYPE CWebBrowserExUI::GetExternal(IDispatch** dispatch) {
    if (dispatch == nullptr) return E_POINTER;
    *dispatch = nullptr;
    if (!m_bridgeOpen) return E_ACCESSDENIED;
    *dispatch = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CWebBrowserExUI::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (count == 0) return S_OK;
    if (names == nullptr || ids == nullptr) return E_POINTER;
    // The methods take no named arguments: every name after the first is unknown.
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    for (const TExternalName& known : kExternalNames) {
        if (names[0] != nullptr && wcscmp(names[0], known.name) == 0) ids[0] = known.id;
    }
    for (UINT i = 0; i < count; ++i) {
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CWebBrowserExUI::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                                  VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    if (id != kDispidClientFunction || params == nullptr || params->cArgs == 0 || params->rgvarg == nullptr) {
        TrackNavigation(id, params);
        return CWebBrowserUI::Invoke(id, riid, lcid, flags, params, result, exception, argError);
    }
    // A reference kept from an earlier document opens nothing either.
    if (!m_bridgeOpen) return E_ACCESSDENIED;
    // The first argument is the last of the array.
    const UINT first = params->cArgs - 1;
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, &params->rgvarg[first], 0, VT_BSTR))) {
        VariantClear(&text);
        if (argError != nullptr) *argError = first;
        return DISP_E_TYPEMISMATCH;
    }
    const std::wstring request(text.bstrVal != nullptr ? text.bstrVal : L"", SysStringLen(text.bstrVal));
    VariantClear(&text);

    const std::wstring reply = HandlePageRequest(request);
    if (result != nullptr) {
        VariantInit(result);
        result->bstrVal = SysAllocStringLen(reply.data(), static_cast<UINT>(reply.size()));
        if (result->bstrVal == nullptr) return E_OUTOFMEMORY;
        result->vt = VT_BSTR;
    }
    return S_OK;
}

std::wstring CWebBrowserExUI::HandlePageRequest(const std::wstring& request) {
    if (request.find(kBridgeOpenBrowserAction) == std::wstring::npos) return kBridgeReplyUnsupported;
    if (request.find(kBridgePageMode) == std::wstring::npos) return kBridgeReplyUnsupported;
    return OpenBridgeUrl(ExtractJsonString(request, L"url")) ? kBridgeReplyOk : kBridgeReplyOpenFailed;
}

namespace {

// The IUnknown identity of an object, for comparing two interfaces of it.
bool IsSameObject(IUnknown* a, IUnknown* b) {
    if (a == nullptr || b == nullptr) return false;
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    const bool same = SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&first))) &&
                      SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second))) &&
                      first == second;
    if (first != nullptr) first->Release();
    if (second != nullptr) second->Release();
    return same;
}

// The text of a by-reference URL argument of a navigation event.
std::wstring EventUrl(const VARIANT& argument) {
    const VARIANT* value = &argument;
    if (value->vt == (VT_VARIANT | VT_BYREF) && value->pvarVal != nullptr) value = value->pvarVal;
    if (value->vt == VT_BSTR && value->bstrVal != nullptr) return std::wstring(value->bstrVal, SysStringLen(value->bstrVal));
    return std::wstring();
}

}  // namespace

void CWebBrowserExUI::TrackNavigation(DISPID id, const DISPPARAMS* params) {
    if (id != DISPID_BEFORENAVIGATE2 && id != DISPID_NAVIGATECOMPLETE2) return;
    if (params == nullptr || params->rgvarg == nullptr || params->cArgs < 2) {
        m_bridgeOpen = false;
        return;
    }
    // Arguments arrive last first: the browser or frame, then the URL.
    const VARIANT& who = params->rgvarg[params->cArgs - 1];
    const VARIANT& url = params->rgvarg[params->cArgs - 2];
    IUnknown* origin = who.vt == VT_DISPATCH ? who.pdispVal : nullptr;
    const bool topLevel = IsSameObject(origin, GetWebBrowser2());
    if (id == DISPID_BEFORENAVIGATE2) {
        // The document is about to change: nothing answers until it has.
        if (topLevel) m_bridgeOpen = false;
        return;
    }
    const bool allowed = IsBridgeDocument(EventUrl(url));
    // A frame of another origin closes the bridge for the whole page, since
    // a call does not tell which document made it.
    m_bridgeOpen = topLevel ? allowed : m_bridgeOpen && allowed;
}
