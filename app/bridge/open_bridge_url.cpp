#include "app/bridge/open_bridge_url.h"

#include <windows.h>

#include "foundation/http/url_util.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "installer/browsers.h"

namespace {

bool IsBridgeWebAddress(const std::wstring& url) {
    // IsHttpUrl forgives blanks around the text; the shell would not be
    // handed the same text the check saw, so blanks are refused outright.
    if (url.find_first_of(L" \t\r\n") != std::wstring::npos) return false;
    if (!IsHttpUrl(url) || !IsSafeBrowserUrl(url)) return false;
    const size_t host = url.find(L"://") + 3;
    return url[host] != L'/' && url[host] != L'\\';
}

}  // namespace

bool OpenBridgeUrl(const std::wstring& url) {
    if (!IsBridgeWebAddress(url)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] bridge open url=[%s] refused.", UnicodeToAnsi(url).c_str());
        }
        return false;
    }
    const std::wstring address = AppendTimestampParam(url);
    // As every page: through the desktop's shell, as the desktop's user.
    const int result = OpenPageAsDesktopUser(address, std::wstring(), SW_SHOWNORMAL);
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] bridge open url=[%s], ret=[%d].", UnicodeToAnsi(address).c_str(),
                           result);
    }
    return result > 32;
}
