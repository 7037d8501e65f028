#include "installer/browsers.h"

#include <windows.h>
#include <shellapi.h>

#include <ctime>

#include "foundation/log/simple_log.h"
#include "foundation/system/elevation.h"
#include "foundation/system/paths.h"
#include "foundation/system/registry.h"
#include "foundation/system/system_programs.h"
#include "foundation/system/text_convert.h"
#include "foundation/system/wow64.h"
#include "installer/desktop_user_start.h"
#include "installer/shell_execute.h"
#include "services/track/track_records.h"

namespace {

const wchar_t kAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
std::wstring g_appPathsKeyOverride;  // set by tests before the code under test runs
HKEY g_classesView = nullptr;        // likewise
const wchar_t kOperaCommandKey[] = L"Applications\\opera.exe\\shell\\open\\command";
const wchar_t kMachineClassesKey[] = L"Software\\Classes\\";

// The default value of the key in one view; "" when the key or value is missing.
std::wstring ReadDefaultValue(HKEY root, const std::wstring& subKey, REGSAM view)
{
    RegKey key;
    std::wstring value;
    if (!key.Open(root, subKey, KEY_QUERY_VALUE | view)) return std::wstring();
    if (!ReadRegStringValue(key.Get(), nullptr, 32767, value)) return std::wstring();
    return value;
}

}  // namespace

bool IsSafeBrowserUrl(const std::wstring& url)
{
    if (url.empty()) return false;
    for (wchar_t c : url) {
        if (c == L'"' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

int OpenPageAsDesktopUser(const std::wstring& url, const std::wstring& browser, int show)
{
    // Anything else would reach the shell as a file or program to run.
    if (!IsDesktopShellWebAddress(url) || !IsSafeBrowserUrl(url)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] page open, not a web address=[%s]; not opened.",
                               UnicodeToAnsi(url).c_str());
        return SE_ERR_ACCESSDENIED;
    }
    // The browser, or the handler of the address, starts in the system
    // folder: no library can be planted there for it.
    const std::wstring folder = SystemFolder();
    // Quoted, so that the browser takes the whole address as one argument.
    if (!browser.empty()) return StartAsDesktopUser(browser, L"\"" + url + L"\"", folder, show);

    switch (DesktopShellExecuteCall(url.c_str(), nullptr, folder.c_str(), show)) {
    case DesktopShellStart::Started:
        return kStartedByDesktopShell;
    case DesktopShellStart::Failed:
        return ERROR_INVALID_FUNCTION;
    case DesktopShellStart::NoDesktopShell:
        break;
    }
    // The program registered for web addresses is not known here, so it
    // cannot be judged: an elevated installer does not start it.
    if (IsRunningElevated()) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR,
                               "[ERROR] page open, no desktop shell and the installer runs elevated; not opened! "
                               "url=[%s].",
                               UnicodeToAnsi(url).c_str());
        return SE_ERR_ACCESSDENIED;
    }
    return ShellExecuteCall(L"Open", url.c_str(), nullptr, folder.c_str(), show);
}

bool OpenUrlInBrowser(const std::wstring& url, bool track)
{
    if (!IsSafeBrowserUrl(url)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] browser open url=[%s] refused.", UnicodeToAnsi(url).c_str());
        return false;
    }
    const std::wstring browser = GetPriorityBrowserPath();
    const int result = OpenPageAsDesktopUser(url, browser, SW_SHOWNOACTIVATE);
    if (g_simpleLog) {
        if (!browser.empty())
            g_simpleLog->Write(LOG_INFO, "[INFO] priority browser open url=[%s], ret=[%d].",
                               UnicodeToAnsi(url).c_str(), result);
        else
            g_simpleLog->Write(LOG_INFO, "[INFO] browser open url=[%s], ret=[%d].", UnicodeToAnsi(url).c_str(),
                               result);
    }
    if (track) {
        SetTrackInt64("installpageopentime", static_cast<int64_t>(std::time(nullptr)));
        SetTrackInt("installpageopencode", result);
    }
    return result > 32;
}

std::wstring GetPriorityBrowserPath()
{
    for (const wchar_t* exe : {L"chrome.exe", L"firefox.exe", L"Safari.exe"}) {
        std::wstring path = GetAppPathFromRegistry(exe);
        if (!path.empty()) return path;
    }
    return GetOperaPath();
}

std::wstring GetAppPathFromRegistry(const std::wstring& exeName)
{
    const std::wstring subKey = (g_appPathsKeyOverride.empty() ? kAppPathsKey : g_appPathsKeyOverride) + exeName;
    std::wstring path = ReadDefaultValue(HKEY_LOCAL_MACHINE, subKey, OwnRegistryView());
    if (IsExistingFile(path)) return path;
    path = ReadDefaultValue(HKEY_LOCAL_MACHINE, subKey, KEY_WOW64_64KEY);
    return IsExistingFile(path) ? path : std::wstring();
}

void SetAppPathsKey(const std::wstring& key)
{
    g_appPathsKeyOverride = key;
}

void SetClassesView(HKEY key)
{
    g_classesView = key;
}

std::wstring GetOperaPath()
{
    // The classes view merges the user's own classes, which the user's
    // unelevated programs write: an elevated run reads the machine's alone.
    const bool machineOnly = IsRunningElevated();
    const HKEY root = machineOnly ? HKEY_LOCAL_MACHINE : g_classesView ? g_classesView : HKEY_CLASSES_ROOT;
    const std::wstring subKey = (machineOnly ? kMachineClassesKey : L"") + std::wstring(kOperaCommandKey);
    const std::wstring command = ReadDefaultValue(root, subKey, OwnRegistryView());
    std::wstring path = command;
    if (!command.empty() && command[0] == L'"') {
        const size_t close = command.find(L'"', 1);
        path = command.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    }
    return IsExistingFile(path) ? path : std::wstring();
}
