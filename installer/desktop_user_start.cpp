#include "installer/desktop_user_start.h"

#include <windows.h>
#include <shellapi.h>

#include "foundation/log/simple_log.h"
#include "foundation/system/elevation.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/paths.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/text_convert.h"
#include "installer/shell_execute.h"

namespace {

std::wstring WithTrailingBackslash(const std::wstring& folder)
{
    return !folder.empty() && folder.back() != L'\\' ? folder + L'\\' : folder;
}

// The program, its folder's whole road and the working folder's can be
// changed by no account but the trusted ones (the current user among them
// only when the installer does not run elevated); reason says what failed.
bool IsChangeableOnlyByTrustedToStart(const std::wstring& exePath, const std::wstring& workingFolder,
                                      std::string* reason)
{
    const CurrentUserTrust trust = IsRunningElevated() ? CurrentUserTrust::NotTrusted : CurrentUserTrust::Trusted;
    const std::wstring programFolder = GetParentDir(exePath);
    std::string why;
    if (!IsFolderPathChangeableOnlyByTrusted(programFolder, trust, &why)) {
        *reason = "program folder " + why;
        return false;
    }
    if (!IsChangeableOnlyByTrusted(exePath, trust, &why)) {
        *reason = "program " + why;
        return false;
    }
    if (_wcsicmp(WithTrailingBackslash(workingFolder).c_str(), programFolder.c_str()) != 0 &&
        !IsFolderPathChangeableOnlyByTrusted(workingFolder, trust, &why)) {
        *reason = "working folder " + why;
        return false;
    }
    return true;
}

}  // namespace

int StartAsDesktopUser(const std::wstring& exePath, const std::wstring& params, const std::wstring& workingFolder,
                       int show)
{
    // An empty path would have the shell open a folder.
    if (exePath.empty()) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] StartAsDesktopUser, no program at=[%s].",
                               UnicodeToAnsi(exePath).c_str());
        return ERROR_FILE_NOT_FOUND;
    }
    const std::wstring folder = workingFolder.empty() ? GetParentDir(exePath) : workingFolder;
    if (!IsFullFolderPath(folder)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] StartAsDesktopUser, working folder is not a full path! folder=[%s].",
                               UnicodeToAnsi(folder).c_str());
        return SE_ERR_ACCESSDENIED;
    }

    switch (DesktopShellExecuteCall(exePath.c_str(), params.c_str(), folder.c_str(), show)) {
    case DesktopShellStart::Started:
        return kStartedByDesktopShell;
    case DesktopShellStart::Failed:
        return IsExistingFile(exePath) ? ERROR_INVALID_FUNCTION : ERROR_FILE_NOT_FOUND;
    case DesktopShellStart::NoDesktopShell:
        break;
    }

    std::string reason;
    if (!IsChangeableOnlyByTrustedToStart(exePath, folder, &reason)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR,
                               "[ERROR] StartAsDesktopUser, no desktop shell and another account may change what "
                               "would run elevated; not started! program=[%s], %s.",
                               UnicodeToAnsi(exePath).c_str(), reason.c_str());
        return SE_ERR_ACCESSDENIED;
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN,
                           "[WARN] StartAsDesktopUser, no desktop shell; starting from a trusted folder=[%s].",
                           UnicodeToAnsi(folder).c_str());
    return ShellExecuteCall(nullptr, exePath.c_str(), params.c_str(), folder.c_str(), show);
}
