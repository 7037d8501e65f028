// headless_run <run folder>: one whole installer run without a window. The
// installer core does every step as the main window's threads would ask it,
// against the hosts and the product configuration that the run folder names
// (see run_settings.h), and logs to "vqIXO.log" in the run folder. Started
// again on the same run folder after it was ended mid-way, it resumes the run
// from the run-config file, as the installer does.
//
// Exit codes: 0 installed, 1 the run folder cannot be used (nothing was done),
// 2 the product configuration or the strings cannot be loaded, 3 a download or
// an installer failed for good, 4 the run ended before its installation.
#include <windows.h>

#include <cstdio>
#include <string>

#include "foundation/log/simple_log.h"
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

void OpenLog(const std::wstring& runFolder)
{
    static simpleLog log(UnicodeToAnsi(runFolder + L"vqIXO.log"));
    g_simpleLog = &log;
    simpleLog::Log();
}

int Refuse(int code, const std::string& why)
{
    std::fprintf(stderr, "headless_run: %s\n", why.c_str());
    if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] headless run, %s.", why.c_str());
    return code;
}

int RunInstaller(const RunSettings& settings)
{
    IxoMgr mgr(CreateEngineDownloadManager);
    if (!mgr.LoadLocalXml()) return Refuse(kExitConfiguration, "Load product xml error");
    mgr.ReadRunConfig();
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
    if (argc != 2) return Refuse(kExitBadRunFolder, "usage: headless_run <run folder>");
    std::wstring runFolder = argv[1];
    if (!runFolder.empty() && runFolder.back() != L'\\') runFolder += L'\\';
    OpenLog(runFolder);

    RunSettings settings;
    std::string error;
    if (!ReadRunSettings(runFolder, settings, error)) return Refuse(kExitBadRunFolder, error);
    ApplyHostSettings(settings);
    ConfineToRunFolder(settings.runFolder, settings.drive);
    SetHoldFolder(settings.runFolder);
    ReplaceXmlResource(kProductResourceId, settings.productXml);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] headless run, folder=[%s].", UnicodeToAnsi(settings.runFolder).c_str());
    return RunInstaller(settings);
}
