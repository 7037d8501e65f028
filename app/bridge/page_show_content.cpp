/*
 * Calls one script function of the page in a browser control with a fixed request text.
 * InvokePageShowContent takes the page's script window, makes the call and, when it fails, has
 * LogScriptError write down the reason. Once the window is obtained, all paths run through the
 * same cleanup at the end.
 */
#include "app/bridge/page_show_content.h"

#include <oleauto.h>

#include <string>

#include "app/bridge/bridge_messages.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "uiframework/controls/web_browser.h"

namespace {

void LogScriptError() {
    IErrorInfo* info = nullptr;
    // GetErrorInfo answers S_FALSE, a success code, when there is no error object, hence the
    // comparison with S_OK. It also clears the thread's error object, so the description can be
    // fetched just once.
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr) return;
    BSTR description = nullptr;
    if (SUCCEEDED(info->GetDescription(&description)) && description != nullptr && description[0] != 0) {
        OutputDebugStringW(description);
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] bstrDescription = %s",
                               WideToUtf8(std::wstring(description, SysStringLen(description))).c_str());
        }
    }
    SysFreeString(description);
    info->Release();
}

}  // namespace

HRESULT InvokePageShowContent(SkinUI::CWebBrowserUI* browser) {
    if (browser == nullptr) return E_INVALIDARG;
    IDispatch* page = browser->GetHtmlWindow();
    if (page == nullptr) {
        if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "[WARN] banner page has no script window.");
        return E_FAIL;
    }
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = SysAllocString(kBridgeShowContentRequest);
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = E_OUTOFMEMORY;
    if (argument.bstrVal != nullptr) {
        hr = SkinUI::CWebBrowserUI::InvokeScriptMethod(page, L"VQAppInvoke", &result, &argument, 1);
    }
    // The error information belongs to the thread and later COM calls may replace it, so it is
    // read before the cleanup.
    if (FAILED(hr)) LogScriptError();
    VariantClear(&result);
    VariantClear(&argument);
    page->Release();
    return hr;
}
