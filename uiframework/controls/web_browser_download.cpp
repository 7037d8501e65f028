/*
 * Hands the browser's download requests to the owning control, while living by its own reference
 * count and not the control's. The creator holds the first reference, and QueryInterface adds one
 * for each pointer it gives out. Once the owner is cleared, only the lifetime methods still do
 * their work.
 */
#include "uiframework/controls/web_browser_download.h"

#include "uiframework/controls/web_browser.h"

namespace SkinUI {

CWebBrowserDownload::CWebBrowserDownload(CWebBrowserUI* owner) : m_refs(1), m_pOwner(owner) {}

HRESULT STDMETHODCALLTYPE CWebBrowserDownload::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == __uuidof(IDownloadManager)) {
        *object = static_cast<IDownloadManager*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CWebBrowserDownload::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&m_refs));
}

ULONG STDMETHODCALLTYPE CWebBrowserDownload::Release() {
    // The count is kept in a local because m_refs is gone after the delete, yet the result is
    // still returned.
    const LONG refs = ::InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

HRESULT STDMETHODCALLTYPE CWebBrowserDownload::Download(IMoniker* moniker, IBindCtx* bindContext, DWORD bindVerb,
                                                        LONG bindFlags, BINDINFO* bindInfo, LPCOLESTR headers,
                                                        LPCOLESTR redirect, UINT codePage) {
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    return m_pOwner->Download(moniker, bindContext, bindVerb, bindFlags, bindInfo, headers, redirect, codePage);
}

}  // namespace SkinUI
