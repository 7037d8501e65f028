#pragma once
// CWebBrowserDownload: the download service a web browser control offers its
// page; a download request reaches the control's Download. The control owns
// one reference and cuts the link when it ends, so a browser that keeps the
// service longer gets E_UNEXPECTED. Reference counted (starts at 1).
#include <windows.h>
#include <downloadmgr.h>

namespace SkinUI {

class CWebBrowserUI;

class CWebBrowserDownload final : public IDownloadManager {
public:
    explicit CWebBrowserDownload(CWebBrowserUI* owner);
    CWebBrowserDownload(const CWebBrowserDownload&) = delete;
    CWebBrowserDownload& operator=(const CWebBrowserDownload&) = delete;

    void Detach() { m_pOwner = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Download(IMoniker* moniker, IBindCtx* bindContext, DWORD bindVerb, LONG bindFlags,
                                       BINDINFO* bindInfo, LPCOLESTR headers, LPCOLESTR redirect,
                                       UINT codePage) override;

private:
    ~CWebBrowserDownload() {}

    LONG m_refs;
    CWebBrowserUI* m_pOwner;
};

}  // namespace SkinUI
