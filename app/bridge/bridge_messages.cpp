/*
 * Holds the fixed texts of the page bridge and cuts single string values out of a request by plain
 * search. The replies are complete literals that go back as they stand, so a changed character
 * here is a changed answer for the page.
 */
#include "app/bridge/bridge_messages.h"

const wchar_t kBridgeOpenBrowserAction[] = L"\"action\":\"VQ_APP_OPEN_BROWSER\"";
const wchar_t kBridgePageMode[] = L"\"mode\":\"h5_to_app\"";

// The key "sesssion_id" is what the pages read; it differs from the
// request's "session_id" on purpose.
const wchar_t kBridgeReplyOk[] =
    L"{\"status\":200,\"msg\":\"\",\"sesssion_id\":\"1234567\",\"action\":\"VQ_APP_OPEN_BROWSER\",\"result\":\"ok\"}";
const wchar_t kBridgeReplyOpenFailed[] =
    L"{\"status\":500,\"msg\":\"\",\"sesssion_id\":\"1234567\",\"action\":\"VQ_APP_OPEN_BROWSER\","
    L"\"result\":\"open url err\"}";
const wchar_t kBridgeReplyUnsupported[] =
    L"{\"status\":404,\"msg\":\"\",\"sesssion_id\":\"1234567\",\"action\":\"VQ_APP_OPEN_BROWSER\","
    L"\"result\":\"unsupported method\"}";

const wchar_t kBridgeShowContentRequest[] =
    L"{\"action\":\"VQ_APP_SHOW_CONTENT\",\"mode\":\"app_no_resp\",\"session_id\":\"1234567\",\"version\":\"1.0\","
    L"\"params\":{}}";

std::wstring ExtractJsonString(const std::wstring& text, const std::wstring& key) {
    const std::wstring pattern = L"\"" + key + L"\":\"";
    const size_t start = text.find(pattern);
    if (start == std::wstring::npos) return std::wstring();
    // With the key url the pattern is seven characters long: in {"url":"x"} it starts at 1, the
    // value begins at 8, the closing quote is found at 9 and x is returned.
    const size_t valueStart = start + pattern.size();
    const size_t end = text.find(L'"', valueStart);
    if (end == std::wstring::npos) return std::wstring();
    return text.substr(valueStart, end - valueStart);
}
