#include "installer/desktop_user_start.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "foundation/log/simple_log.h"
#include "foundation/system/elevation.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/paths.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/text_convert.h"
#include "installer/shell_execute.h"

namespace {

std::atomic<StartPathJudgementFn> g_judgement{nullptr};

std::wstring WithTrailingBackslash(const std::wstring& folder)
{
    return !folder.empty() && folder.back() != L'\\' ? folder + L'\\' : folder;
}

// One path of the start judged: a folder over its whole road, or the program
// file.
bool Judge(const std::wstring& path, bool folder, CurrentUserTrust trust, std::string* reason)
{
    if (StartPathJudgementFn fn = g_judgement.load()) return fn(path, folder, trust, reason);
    return folder ? IsFolderPathChangeableOnlyByTrusted(path, trust, reason)
                  : IsChangeableOnlyByTrusted(path, trust, reason);
}

// Why a refused path may not start: in an elevated run a path that the
// trusted accounts with the current user keep is the user's own, and what
// changes it is the user's unelevated programs, not another account.
std::string Refusal(const char* what, const std::wstring& path, bool folder, CurrentUserTrust trust,
                    const std::string& why)
{
    std::string ignored;
    const std::string named = std::string(what) + "=[" + UnicodeToAnsi(path) + "]";
    if (trust == CurrentUserTrust::NotTrusted && Judge(path, folder, CurrentUserTrust::Trusted, &ignored))
        return named + " is the current user's own, changeable by the user's unelevated programs";
    return named + " may be changed by another account: " + why;
}

// The program, its folder's whole road and the working folder's can be
// changed by no account but the trusted ones (the current user among them
// only when the installer does not run elevated); reason says what failed.
bool IsChangeableOnlyByTrustedToStart(const std::wstring& exePath, const std::wstring& workingFolder,
                                      CurrentUserTrust trust, std::string* reason)
{
    const std::wstring programFolder = GetParentDir(exePath);
    std::string why;
    if (!Judge(programFolder, true, trust, &why)) {
        *reason = Refusal("program folder", programFolder, true, trust, why);
        return false;
    }
    if (!Judge(exePath, false, trust, &why)) {
        *reason = Refusal("program", exePath, false, trust, why);
        return false;
    }
    if (_wcsicmp(WithTrailingBackslash(workingFolder).c_str(), programFolder.c_str()) != 0 &&
        !Judge(workingFolder, true, trust, &why)) {
        *reason = Refusal("working folder", workingFolder, true, trust, why);
        return false;
    }
    return true;
}

// The program's command line: its own path quoted (taken whole, blanks
// included, as the first argument), then the arguments as given.
std::wstring ProgramCommandLine(const std::wstring& exePath, const std::wstring& params)
{
    return L"\"" + exePath + L"\"" + (params.empty() ? std::wstring() : L" " + params);
}

}  // namespace

void SetStartPathJudgementFn(StartPathJudgementFn fn)
{
    g_judgement.store(fn);
}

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

    const bool elevated = IsRunningElevated();
    std::string reason;
    if (!IsChangeableOnlyByTrustedToStart(exePath, folder,
                                          elevated ? CurrentUserTrust::NotTrusted : CurrentUserTrust::Trusted,
                                          &reason)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR,
                               "[ERROR] StartAsDesktopUser, no desktop shell; not started! program=[%s], %s.",
                               UnicodeToAnsi(exePath).c_str(), reason.c_str());
        return SE_ERR_ACCESSDENIED;
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN,
                           "[WARN] StartAsDesktopUser, no desktop shell; starting from a trusted folder=[%s]%s.",
                           UnicodeToAnsi(folder).c_str(), elevated ? ", by the installer itself" : "");
    // The shell would find how to open even a program through the classes
    // view that merges the user's own classes, which the user's unelevated
    // programs write: an elevated run starts the judged file itself.
    if (elevated)
        return ProcessStartCall(exePath.c_str(), ProgramCommandLine(exePath, params).c_str(), folder.c_str(), show);
    return ShellExecuteCall(nullptr, exePath.c_str(), params.c_str(), folder.c_str(), show);
}
