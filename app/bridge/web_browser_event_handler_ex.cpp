#include "app/bridge/web_browser_event_handler_ex.h"

namespace {

const DWORD kLicencePageFlags =
    DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_NOTHEME | DOCHOSTUIFLAG_NO3DOUTERBORDER;

}  // namespace

HRESULT CWebBrowserEventHandlerEx::ShowContextMenu(SkinUI::CWebBrowserUI*, DWORD, POINT*, IUnknown*, IDispatch*) {
    return S_FALSE;
}

HRESULT CWebBrowserEventHandlerEx::GetHostInfo(SkinUI::CWebBrowserUI*, DOCHOSTUIINFO* info) {
    if (info == nullptr) return E_POINTER;
    // The structure's own size: 20 bytes in the 32-bit program, more in the
    // 64-bit twin, where a fixed 20 would describe a cut structure.
    info->cbSize = sizeof(DOCHOSTUIINFO);
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    info->dwFlags |= kLicencePageFlags;
    return S_OK;
}
