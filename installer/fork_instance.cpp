#include "installer/fork_instance.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <vector>

#include "foundation/json/json_doc.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/system_programs.h"
#include "foundation/system/text_convert.h"
#include "installer/fork_program_copy.h"
#include "installer/host_info_file.h"
#include "installer/ixo_mgr.h"

namespace {

// The companion product, installed by the fork instance.
const wchar_t kLumahubPid[] = L"10819";

// Starts the fork from a copy of the program's own file, held since start-up
// and proven to be the running program's image, in the system folder (never
// in the folder the installer was started from): nothing read by name after
// the proof decides what runs.
bool StartProgramCopy(const std::wstring& arguments, std::string* reason)
{
    const std::wstring workingFolder = SystemFolder();
    if (!IsFullFolderPath(workingFolder)) {
        if (reason) *reason = "no system folder to start in";
        return false;
    }
    return StartForkFromProgramCopy(ForkCopyParent(), arguments, workingFolder, reason);
}

const ForkProcessLauncher kRealLauncher = {StartProgramCopy};
const ForkProcessLauncher* g_launcher = &kRealLauncher;

std::wstring LocalTimeStamp()
{
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    wchar_t text[32];
    swprintf(text, 32, L"%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return text;
}

} // namespace

std::wstring QuoteCommandLineArgument(const std::wstring& argument)
{
    // Backslashes are literal unless they precede a quote: then each one must
    // be doubled, and the quote itself escaped. The closing quote counts too.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

void SetForkProcessLauncher(const ForkProcessLauncher* launcher)
{
    g_launcher = launcher ? launcher : &kRealLauncher;
}

bool IxoMgr::NeedForkInstall() const
{
    return hasForkDependents && !isForkInstance;
}

bool IxoMgr::IsLhbForkInstall() const
{
    for (const DependentProduct& dependent : productConfig.dependents) {
        if (dependent.ProductID == kLumahubPid && dependent.ForkInstall == L"1") return true;
    }
    return false;
}

bool IxoMgr::ForkInstallDependent()
{
    const RunConfig run = GetRunConfig();
    if (!NeedForkInstall() || run.AgreeExtInstall.empty()) return false;

    std::wstring hostVersionArg;
    for (const TaskInfo& task : tasks) {
        if (task.type == PT_PRODUCT) {
            hostVersionArg = task.fileVersion;
            break;
        }
    }
    // Every argument is quoted: a language's native name ("Bahasa Indonesia")
    // would otherwise reach the fork instance cut at its blank.
    const std::wstring arguments =
        QuoteCommandLineArgument(L"OnlyForkInstallDependent=1") + L" " +
        QuoteCommandLineArgument(L"HostLang=" + run.SelectLang) + L" " +
        QuoteCommandLineArgument(L"HostVersion=" + hostVersionArg) + L" " +
        QuoteCommandLineArgument(L"HostHwnd=" +
                                 std::to_wstring(static_cast<unsigned long long>(
                                     reinterpret_cast<uintptr_t>(mainWindow))));
    std::string reason;
    if (!g_launcher->start(arguments, &reason)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] Fork install dependent, no fork started: reason=[%s].",
                               reason.c_str());
        }
        return false;
    }
    return true;
}

std::wstring IxoMgr::WriteHostInfoFile()
{
    // In the program's own folder, as a new plain file there (host_info_file.h).
    // Without that folder, or when no file of ours can be made and held
    // there, the companion is told no path: it never reads a file the
    // program did not make.
    const std::wstring folder = OwnTempFolder();
    const std::wstring stem = L"ixo_fork_lhb_" + LocalTimeStamp();
    const RunConfig run = GetRunConfig();

    jsondoc::CJsonDoc info;
    info.AddString("product_id", WideToUtf8(productConfig.ProductID));
    info.AddString("prodcutver", WideToUtf8(hostVersion));
    info.AddString("ixoversion", WideToUtf8(GetIxoVersion(true)));
    info.AddString("selectlang", WideToUtf8(run.SelectLang));
    const std::string text = UnicodeToAnsi(Utf8ToWide(info.ToString()));

    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] host info=[%s]", text.c_str());
    if (folder.empty()) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] host info file, no folder of our own: %s.",
                               OwnTempFolderNote().c_str());
        return std::wstring();
    }
    // Held until the run ends: the companion's installer reads it by name,
    // elevated.
    ScopedFileHandle held;
    const std::wstring path = MakeHeldHostInfoFile(folder, stem, text, &held);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] host info path=[%s]", UnicodeToAnsi(path).c_str());
    if (held.Valid()) heldNamedFiles.push_back(std::move(held));
    return path;
}
