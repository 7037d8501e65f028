// What the control answers the browser besides events and document-host
// requests: the services it offers (downloads and the security manager),
// script errors through the command target, and the security manager.
#include "uiframework/controls/web_browser.h"

#include <downloadmgr.h>

#include "uiframework/controls/web_browser_download.h"

namespace SkinUI {

namespace {

// The document host's command group, {F38BC242-B950-11D1-8918-00C04FC2C836}.
const GUID kDocHostCommandGroup = {0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};
// The command that asks whether to show a script error.
const DWORD kShowScriptError = 40;

}  // namespace

HRESULT STDMETHODCALLTYPE CWebBrowserUI::QueryService(REFGUID service, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (service == __uuidof(IDownloadManager) && riid == __uuidof(IDownloadManager)) {
        if (m_pDownload == nullptr) m_pDownload = new CWebBrowserDownload(this);
        m_pDownload->AddRef();
        *object = static_cast<IDownloadManager*>(m_pDownload);
        return S_OK;
    }
    if (service == IID_IInternetSecurityManager && riid == IID_IInternetSecurityManager) {
        AddRef();
        *object = static_cast<IInternetSecurityManager*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::QueryStatus(const GUID*, ULONG, OLECMD[], OLECMDTEXT*) {
    return OLECMDERR_E_NOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::Exec(const GUID* group, DWORD command, DWORD, VARIANT*, VARIANT* out) {
    if (group == nullptr || *group != kDocHostCommandGroup) return OLECMDERR_E_UNKNOWNGROUP;
    if (command != kShowScriptError) return OLECMDERR_E_NOTSUPPORTED;
    // Go on running the page's scripts, and show no error dialog.
    if (out != nullptr) {
        ::VariantClear(out);
        out->vt = VT_BOOL;
        out->boolVal = VARIANT_TRUE;
    }
    return S_OK;
}

// The security manager takes no decision of its own: every question is
// answered "use the default", so the browser never reads a zone, policy or id
// that was not written.
HRESULT STDMETHODCALLTYPE CWebBrowserUI::SetSecuritySite(IInternetSecurityMgrSite*) { return INET_E_DEFAULT_ACTION; }

HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetSecuritySite(IInternetSecurityMgrSite** site) {
    if (site != nullptr) *site = nullptr;
    return INET_E_DEFAULT_ACTION;
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::MapUrlToZone(LPCWSTR, DWORD*, DWORD) { return INET_E_DEFAULT_ACTION; }

HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetSecurityId(LPCWSTR, BYTE*, DWORD*, DWORD_PTR) {
    return INET_E_DEFAULT_ACTION;
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::ProcessUrlAction(LPCWSTR, DWORD, BYTE*, DWORD, BYTE*, DWORD, DWORD, DWORD) {
    return INET_E_DEFAULT_ACTION;
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::QueryCustomPolicy(LPCWSTR, REFGUID, BYTE** policy, DWORD* policySize, BYTE*,
                                                           DWORD, DWORD) {
    if (policy != nullptr) *policy = nullptr;
    if (policySize != nullptr) *policySize = 0;
    return INET_E_DEFAULT_ACTION;
}

HRESULT STDMETHODCALLTYPE CWebBrowserUI::SetZoneMapping(DWORD, LPCWSTR, DWORD) { return INET_E_DEFAULT_ACTION; }

HRESULT STDMETHODCALLTYPE CWebBrowserUI::GetZoneMappings(DWORD, IEnumString** mappings, DWORD) {
    if (mappings != nullptr) *mappings = nullptr;
    return INET_E_DEFAULT_ACTION;
}

}  // namespace SkinUI
