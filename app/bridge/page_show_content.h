#pragma once
// The installer's call into the banner page: "VQAppInvoke" with the
// show-content request.
#include <windows.h>

namespace SkinUI {
class CWebBrowserUI;
}

// Calls the page's "VQAppInvoke" with the show-content request as one text
// argument. The page's failure is logged with the description of its error
// information, when it gives one; the call's result is returned.
HRESULT InvokePageShowContent(SkinUI::CWebBrowserUI* browser);
