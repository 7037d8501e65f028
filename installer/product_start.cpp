// IxoMgr's product start and pages: StartupProduct, GetPrivacyModeParams,
// OpenFinishPages, OpenBrowserDownloadPage, OpenInstallErrorPage, StartupLhb
// and GetPackageFileVersion (declared in ixo_mgr.h).
#include <windows.h>

#include <ctime>

#include "foundation/hash/base64.h"
#include "foundation/http/url_util.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/lumahub_install.h"
#include "foundation/system/text_convert.h"
#include "installer/browsers.h"
#include "installer/desktop_user_start.h"
#include "installer/ixo_mgr.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"

namespace {

const wchar_t kMakerName[] = L"Talvenor";
const wchar_t kLaunchScheme[] = L"vqapplaunch://";
// Gives the browser a moment with the jump page before the thank-you page
// arrives, so that the thank-you page ends up in front.
const DWORD kThankYouDelayMs = 280;

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Strips spaces and tabs from the ends only; text made of nothing else gives an empty string. For
// "  a b " first is 2 and last is 4, so the three characters "a b" remain.
std::wstring Trim(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// Starts a query with "?", or extends an existing one with "&": "p?a=1" and "b=2" give
// "p?a=1&b=2".
std::wstring WithQuery(const std::wstring& url, const std::wstring& query)
{
    return url + (url.find(L'?') == std::wstring::npos ? L"?" : L"&") + query;
}

// Opens a page that came from the configuration or the server. The shell
// opens whatever it is given (a program, a share), and the runtime
// configuration may have come over plain HTTP: only a web address is opened.
bool OpenWebPage(const std::wstring& url, const char* page)
{
    if (!IsHttpUrl(url)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] %s url=[%s] is invalid.", page, UnicodeToAnsi(url).c_str());
        return false;
    }
    return OpenUrlInBrowser(Trim(url), false);
}

// StartupProduct and StartupLhb both record under these same two keys.
void RecordProductStart(int result)
{
    SetTrackInt64("prodstarttime", Now());
    SetTrackInt("prodstartcode", result);
}

}  // namespace

// Looks for the task whose pid equals StartupProduct, or ProductID when StartupProduct is empty or
// converts to 0: "0" with ProductID "12" finds pid 12. The result points into tasks, so it must
// not be kept across a change of that list. Null means that no task has the pid.
const TaskInfo* IxoMgr::FindStartupTask() const
{
    std::wstring startupProduct = productConfig.StartupProduct;
    if (startupProduct.empty() || _wtoi(startupProduct.c_str()) == 0) startupProduct = productConfig.ProductID;
    const int startupPid = _wtoi(startupProduct.c_str());
    for (const TaskInfo& task : tasks) {
        if (task.pid == startupPid) return &task;
    }
    return nullptr;
}

bool IxoMgr::StartupProduct()
{
    const TaskInfo* task = FindStartupTask();
    if (!task) {
        if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "[WARN] StartupProduct, no startup task.");
        return false;
    }

    // A copy, so the privacy arguments added below do not end up in the task's own productArg.
    std::wstring params = task->productArg;
    if (IsPrivacyMode()) {
        const std::wstring privacy = GetPrivacyModeParams();
        if (!privacy.empty()) {
            // The separating space is added only after existing arguments, so the launch text can
            // also stand alone.
            params += (params.empty() ? L"" : L" ") + privacy;
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO, "[INFO] StartupProduct, privacymode, params=[%s]",
                                   UnicodeToAnsi(params).c_str());
        }
    }

    // With or without arguments (in privacy mode there are always some), the
    // product starts as the desktop's user, in its install folder, never
    // with the installer's administrator rights from a folder the user or
    // another account can change.
    const int result = StartAsDesktopUser(task->exePath, params, task->installDir);
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] startup ret=[%d]:\n product=[%s] \n arg=[%s] \n dir=[%s]", result,
                           UnicodeToAnsi(task->exePath).c_str(), UnicodeToAnsi(params).c_str(),
                           UnicodeToAnsi(task->installDir).c_str());
    }

    // Set whatever the start returned: with Status 0, ReadRunConfig leaves resume false. This
    // changes only the record in memory; the file follows with the next WriteRunConfig.
    UpdateRunConfig([](RunConfig& config) { config.Status = L"0"; });
    RecordProductStart(result);
    AnalyticsMgr::GetInstance()->TrackStartProduct(result);
    // Values up to 32 count as failure, the convention of ShellExecute.
    return result > 32;
}

// Packs the client sign and product id into a JSON action, encodes it as Base64 and puts the
// launch scheme in front. The encoding keeps the JSON's quotes and braces off the command line.
std::wstring IxoMgr::GetPrivacyModeParams()
{
    const std::wstring trackId = GetClientSign(kMakerName);
    const std::wstring& pid = productConfig.ProductID;
    const std::wstring raw = L"{\"client_actions\":[{\"action\":\"goto\",\"data\":{\"trackId\":\"" + trackId +
                             L"\",\"pid\":\"" + pid +
                             L"\"},\"id\":\"\",\"module\":\"global\",\"StartUpArgs\":\"pop_privacy\"}]}";
    std::wstring encoded;
    Base64EncodeText(raw, encoded);
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] GetPrivacyModeParams, trackId=[%s], pid=[%s], raw params=[%s], encoded params=[%s]",
                           UnicodeToAnsi(trackId).c_str(), UnicodeToAnsi(pid).c_str(), UnicodeToAnsi(raw).c_str(),
                           UnicodeToAnsi(encoded).c_str());
    }
    // An empty encoding gives no text at all, not a bare scheme, and StartupProduct then adds
    // nothing to the arguments.
    return encoded.empty() ? std::wstring() : kLaunchScheme + encoded;
}

// Opens the jump pages first and the thank-you page last. The result speaks only for the thank-you
// page: it is false without a valid address for it, even when jump pages have opened.
bool IxoMgr::OpenFinishPages()
{
    // The version of the package itself comes first; the server's value only fills in when no task
    // supplies one.
    std::wstring productVersion = GetPackageFileVersion();
    if (productVersion.empty()) productVersion = serverConfig.version;
    // Built once, so every page of this call receives the same installtime and version values.
    const std::wstring query = L"client_sign=" + GetClientSign(kMakerName) +
                               L"&m_nProductID=" + productConfig.ProductID +
                               L"&installtime=" + std::to_wstring(static_cast<long long>(Now())) +
                               L"&product_version=" + productVersion + L"&ixo_version=" + GetIxoVersion(true) +
                               L"&scene_code=" + productConfig.SceneCode;

    // The server's list replaces the configured one as a whole; the two are not merged.
    const std::wstring jumpList = serverConfig.Url_Jump.empty() ? productConfig.Url_Jump : serverConfig.Url_Jump;
    bool jumpOpened = false;
    size_t start = 0;
    // Splits at semicolons. For "a; b" (size 4) the first pass takes "a" and moves start to 2, the
    // second takes " b", trimmed to "b", and moves start to 5, which ends the loop. An empty list
    // makes one pass with an empty item.
    while (start <= jumpList.size()) {
        size_t end = jumpList.find(L';', start);
        if (end == std::wstring::npos) end = jumpList.size();
        const std::wstring item = Trim(jumpList.substr(start, end - start));
        // Must come before the skip below, or an empty item would repeat forever.
        start = end + 1;
        if (item.empty()) continue;
        if (IsHttpUrl(item)) {
            if (OpenUrlInBrowser(WithQuery(item, query), false)) jumpOpened = true;
        } else if (g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] jump url=[%s] is invalid.", UnicodeToAnsi(item).c_str());
        }
    }

    if (thankYouUrl.empty()) return false;
    if (!IsHttpUrl(thankYouUrl)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] thanks url=[%s] is invalid.", UnicodeToAnsi(thankYouUrl).c_str());
        return false;
    }
    // Without an opened jump page there is nothing to wait for.
    if (jumpOpened) Sleep(kThankYouDelayMs);
    const std::wstring url = WithQuery(Trim(thankYouUrl), query);
    // Tracked before the browser is asked, so it counts the attempt and not a page that opened.
    AnalyticsMgr::GetInstance()->Track("downloader_web", "page", "thank_you_page");
    return OpenUrlInBrowser(url, true);
}

// Opens the startup task's package address in the browser. Without such a task there is no
// address, nothing is tracked and the result is true.
bool IxoMgr::OpenBrowserDownloadPage()
{
    const TaskInfo* task = FindStartupTask();
    if (!task) return true;
    SetTrackString("browserdown", L"1");
    AnalyticsMgr::GetInstance()->Track("downloader_web", "page", "package_page");
    std::wstring url = task->url;
    const std::wstring from = L"cbs_down";
    const std::wstring to = L"retry";
    // Works on a copy of the task's address and continues behind each inserted text:
    // "x/cbs_down/a" becomes "x/retry/a", with the next search starting at index 7.
    for (size_t at = url.find(from); at != std::wstring::npos; at = url.find(from, at + to.size()))
        url.replace(at, from.size(), to);
    return OpenWebPage(url, "download page");
}

// The server's address wins over the configured one. With neither, the result is false before
// OpenWebPage could log a warning about an empty address.
bool IxoMgr::OpenInstallErrorPage()
{
    const std::wstring url =
        serverConfig.install_error_url.empty() ? productConfig.InstallErrorUrl : serverConfig.install_error_url;
    return !url.empty() && OpenWebPage(url, "install error");
}

// Unlike StartupProduct, this leaves the run record's Status alone and adds no privacy arguments;
// the result goes only to the log and the track values.
void IxoMgr::StartupLhb()
{
    const std::wstring exe = GetLumahubInstallPath();
    const wchar_t params[] = L"-startmodel:floatmode";
    // As the desktop's user in its own folder, like the product.
    const int result = StartAsDesktopUser(exe, params, std::wstring());
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] startup lhb ret=[%d]:\n product=[%s] \n arg=[%s]", result,
                           UnicodeToAnsi(exe).c_str(), UnicodeToAnsi(params).c_str());
    }
    RecordProductStart(result);
}

// Takes the first task that stands for the product; in a fork instance a dependent task counts
// too. Its version is returned even when empty, without trying later tasks, and OpenFinishPages
// then falls back to the server's.
std::wstring IxoMgr::GetPackageFileVersion() const
{
    for (const TaskInfo& task : tasks) {
        if (task.type == PT_PRODUCT || (isForkInstance && task.type == PT_DEPENDENT)) return task.fileVersion;
    }
    return std::wstring();
}
