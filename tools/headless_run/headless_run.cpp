// headless_run <run folder>: one whole installer run without a window. The
// installer core does every step as the main window's threads would ask it,
// against the hosts and the product configuration that the run folder names
// (see run_settings.h), and logs to "vqIXO.log" in the run folder. Started
// again on the same run folder after it was ended mid-way, it resumes the run
// from the run-config file, as the installer does.
//
// The fork instance that the run starts is this program again, with the
// installer's KEY=VALUE arguments (OnlyForkInstallDependent=1, HostLang, ...)
// in place of the run folder: it takes the run folder from the environment
// (IXO_HEADLESS_RUN_FOLDER, set by the first instance), logs to
// "vqForkIXO.log" and installs the fork's dependents alone.
//
// Exit codes: 0 installed, 1 the run folder cannot be used (nothing was done),
// 2 the product configuration or the strings cannot be loaded, 3 a download or
// an installer failed for good, 4 the run ended before its installation.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/log/simple_log.h"
#include "foundation/system/own_program_file.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "installer/lang_table.h"
#include "installer/xml_resource.h"
#include "tools/headless_run/run_folder_seams.h"
#include "tools/headless_run/run_holds.h"
#include "tools/headless_run/run_settings.h"
#include "tools/headless_run/window_road.h"

namespace {

enum ExitCode {
    kExitInstalled = 0,
    kExitBadRunFolder = 1,
    kExitConfiguration = 2,
    kExitFailed = 3,
    kExitStopped = 4,
};

const int kProductResourceId = 106;
const wchar_t kRunFolderVariable[] = L"IXO_HEADLESS_RUN_FOLDER";

// The fork instance's arguments, as the installer's entry reads them.
struct ForkArguments {
    bool fork = false;
    std::wstring hostLang, hostVersion, hostHwnd;
};

ForkArguments ReadForkArguments(int argc, wchar_t** argv)
{
    ForkArguments read;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        const size_t equals = argument.find(L'=');
        if (equals == std::wstring::npos) continue;
        const std::wstring key = argument.substr(0, equals);
        const std::wstring value = argument.substr(equals + 1);
        if (key == L"OnlyForkInstallDependent") read.fork = value == L"1";
        if (key == L"HostLang") read.hostLang = value;
        if (key == L"HostVersion") read.hostVersion = value;
        if (key == L"HostHwnd") read.hostHwnd = value;
    }
    return read;
}

std::wstring EnvironmentValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(value, length) : std::wstring();
}

void OpenLog(const std::wstring& runFolder, const wchar_t* name)
{
    static simpleLog log(UnicodeToAnsi(runFolder + name));
    g_simpleLog = &log;
    simpleLog::Log();
}

int Refuse(int code, const std::string& why)
{
    std::fprintf(stderr, "headless_run: %s\n", why.c_str());
    if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] headless run, %s.", why.c_str());
    return code;
}

int RunInstaller(const RunSettings& settings, const ForkArguments& fork)
{
    IxoMgr mgr(CreateEngineDownloadManager);
    mgr.isForkInstance = fork.fork;
    if (!mgr.LoadLocalXml()) return Refuse(kExitConfiguration, "Load product xml error");
    mgr.ReadRunConfig();
    if (fork.fork) {
        mgr.SetSelectLang(fork.hostLang);
        mgr.hostVersion = fork.hostVersion;
        // The host has no window: HostHwnd names none.
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] set host hwnd=[%llx].", wcstoull(fork.hostHwnd.c_str(), nullptr, 10));
    }
    // Privacy mode has a road of its own through the window, which this run
    // does not take.
    if (mgr.IsPrivacyMode()) return Refuse(kExitConfiguration, "product.xml asks for privacy mode (PrivacyPost 1)");
    LangTable languages;
    if (!languages.loadLangXML(mgr.productConfig.ProductBrand))
        return Refuse(kExitConfiguration, "Load lang xml error");

    const RoadEnd end = RunWindowRoad(mgr, languages, settings.installPath);
    if (mgr.downloadManager) mgr.downloadManager->Shutdown();
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] exit!");
    switch (end) {
    case RoadEnd::kInstalled: return kExitInstalled;
    case RoadEnd::kFailed: return kExitFailed;
    default: return kExitStopped;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const ForkArguments fork = ReadForkArguments(argc, argv);
    if (!fork.fork && argc != 2) return Refuse(kExitBadRunFolder, "usage: headless_run <run folder>");
    std::wstring runFolder = fork.fork ? EnvironmentValue(kRunFolderVariable) : std::wstring(argv[1]);
    if (runFolder.empty()) return Refuse(kExitBadRunFolder, "a fork instance without IXO_HEADLESS_RUN_FOLDER");
    if (runFolder.back() != L'\\') runFolder += L'\\';
    OpenLog(runFolder, fork.fork ? L"vqForkIXO.log" : L"vqIXO.log");
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] start, fork=[%d].", fork.fork ? 1 : 0);
    // As the program's start-up does: the fork starts only from this file.
    if (!HoldOwnProgramFile() && g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] own program file not held: %s.", OwnProgramFileProblem().c_str());
    // The fork instance this run may start finds the run folder here.
    SetEnvironmentVariableW(kRunFolderVariable, runFolder.c_str());

    RunSettings settings;
    std::string error;
    if (!ReadRunSettings(runFolder, settings, error)) return Refuse(kExitBadRunFolder, error);
    ApplyHostSettings(settings);
    ConfineToRunFolder(settings.runFolder, settings.drive, settings.systemDrive);
    SetHoldFolder(settings.runFolder);
    ReplaceXmlResource(kProductResourceId, settings.productXml);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] headless run, folder=[%s].", UnicodeToAnsi(settings.runFolder).c_str());
    return RunInstaller(settings, fork);
}
