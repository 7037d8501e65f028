#pragma once
// The texts the banner page and the installer exchange. They have one fixed
// JSON shape and are read by plain text matching, never parsed: a request
// counts only when the exact texts below occur in it.
#include <string>

// What the page's request must contain to be served.
extern const wchar_t kBridgeOpenBrowserAction[];  // "action":"VQ_APP_OPEN_BROWSER"
extern const wchar_t kBridgePageMode[];           // "mode":"h5_to_app"

// The installer's replies to the page.
extern const wchar_t kBridgeReplyOk[];           // status 200, the address was opened
extern const wchar_t kBridgeReplyOpenFailed[];   // status 500, the address was refused or not opened
extern const wchar_t kBridgeReplyUnsupported[];  // status 404, action or mode missing

// The installer's request to the banner page's "VQAppInvoke": show the
// content; the page sends no answer.
extern const wchar_t kBridgeShowContentRequest[];

// The characters after "<key>":" up to the next double quote (no
// unescaping: an escaped quote ends the value). Empty when the key is not
// there in that exact form or no closing quote follows.
std::wstring ExtractJsonString(const std::wstring& text, const std::wstring& key);
