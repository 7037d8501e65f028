#include "app/startup/run_installer.h"

#include <objbase.h>

#include <string>

#include "app/main_window/ixo_wnd.h"
#include "app/startup/admin_check.h"
#include "app/startup/command_line_args.h"
#include "app/startup/crash_filter.h"
#include "app/startup/dll_search.h"
#include "app/startup/log_file.h"
#include "app/startup/single_instance.h"
#include "app/startup/skin_source.h"
#include "app/startup/start_marks.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/own_program_file.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "installer/lang_table.h"
#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/paint/paint_manager.h"

namespace {

// Longer than the install thread's longest pause between its passes.
const DWORD kWorkerThreadsExitMs = 8000;

const wchar_t kAdminText[] = L"You must be logged in as administrator when installing this program.";

// The boxes of a refused start: never in the hidden companion instance.
void ShowStartError(bool fork, const wchar_t* text)
{
    if (!fork) MessageBoxW(nullptr, text, L"Error", MB_ICONERROR);
}

}  // namespace

int RunInstaller(HINSTANCE instance, int showCommand)
{
    MarkStart("entry");
    StartLoadingSystemLibraries();
    const CommandLineArgs args = ReadCommandLineArgs();
    const bool fork = IsForkInstance(args);
    InitLogFile(fork ? L"vqForkIXO.log" : L"vqIXO.log");
    MarkStart("program log open");
    // The framework's log lies in the program's own folder too (none without
    // one), its files reached only as plain files there.
    SkinUI::SetFrameworkLogPlace(OwnTempFolder(), {&OpenPlainFile, &RenamePlainFile});
    MarkStart("framework log place");
    g_simpleLog->Write(LOG_INFO, "[INFO] start, fork=[%d].", fork ? 1 : 0);
    InstallCrashFilter();
    // The fork starts only from this file, and only once it is proven to be
    // this program's image: whoever renamed the program and put another file
    // at its name since the start gets no fork of it.
    if (!HoldOwnProgramFile())
        g_simpleLog->Write(LOG_WARN, "[WARN] own program file not held: %s.", OwnProgramFileProblem().c_str());
    MarkStart("crash filter, own program file");

    if (!IsUserAdministrator()) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] You must be logged in as administrator when installing this program.");
        ShowStartError(fork, kAdminText);
        return -1;
    }

    MarkStart("administrator check");
    IxoMgr& mgr = g_ixoMgr;
    mgr.isForkInstance = fork;
    if (!mgr.LoadLocalXml()) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] LoadLocalXml failed!");
        ShowStartError(fork, L"Load product xml error.");
        return -1;
    }
    MarkStart("product configuration");
    mgr.ReadRunConfig();
    MarkStart("run configuration");
    if (fork) {
        mgr.SetSelectLang(ArgValue(args, L"HostLang"));
        mgr.hostVersion = ArgValue(args, L"HostVersion");
        const std::wstring host = ArgValue(args, L"HostHwnd");
        if (!host.empty()) {
            const unsigned long long value = wcstoull(host.c_str(), nullptr, 10);
            g_simpleLog->Write(LOG_INFO, "[INFO] set host hwnd=[%llx].", value);
            mgr.hostHwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
        }
    }

    LangTable languages;
    if (!languages.loadLangXML(mgr.productConfig.ProductBrand)) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] loadLangXML failed!");
        ShowStartError(fork, L"Load lang xml error.");
        return -1;
    }

    MarkStart("language strings");
    CSingleInstance instanceLock;
    if (instanceLock.Acquire(mgr.productConfig.ProductName, fork) == CSingleInstance::kAlreadyRunning) {
        g_simpleLog->Write(LOG_WARN, "[WARN] Already exist PreInstance.");
        return -1;
    }

    MarkStart("single instance");
    const HRESULT com = CoInitialize(nullptr);
    if (FAILED(com)) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] CoInitialize failed! err=[%d]", static_cast<int>(GetLastError()));
        return -1;
    }
    SkinUI::CPaintManagerUI::SetInstance(instance);
    MarkStart("COM");
    InitSkin();
    MarkStart("skin source");

    // The window deletes itself when it is destroyed.
    auto* window = new IxoWnd(instance, mgr, languages);
    MarkStart("window object");
    const HWND hwnd = window->Create(nullptr, mgr.productConfig.ProductName.c_str(), 0x80B, 0, 0, 0, 500, 400);
    if (!hwnd) {
        // A window that could not be made has already deleted itself when
        // its creation got as far as WM_NCDESTROY; otherwise it is ours.
        g_simpleLog->Write(LOG_ERROR, "[ERROR] create IxoWnd failed!");
        CoUninitialize();
        return -1;
    }
    MarkStart("window created");
    g_simpleLog->Write(LOG_INFO, "[INFO] IxoWnd handle=[%p]", hwnd);
    mgr.mainWindow = hwnd;
    window->SetIcon(101);
    window->CenterWindow();
    MarkStart("icon, centre");
    // Shown unless this is the hidden companion: some launchers pass SW_HIDE,
    // and an installer nobody can see would never end.
    window->ShowWindow(!fork, true);
    MarkStart("shown");

    // What the start did not need of the libraries loaded at start (those of
    // secure connections, web pages and dialogs) was loaded beside it; the
    // loop runs all of those.
    WaitForSystemLibraries(INFINITE);
    MarkStart("system libraries");
    g_simpleLog->Write(LOG_INFO, "[INFO] MessageLoop");
    SkinUI::CPaintManagerUI::RunMessageLoop();
    g_simpleLog->Write(LOG_INFO, "[INFO] MessageLoop end");

    // The worker threads end at their next look at the stop flag; the
    // process's globals must outlive them. One that cannot end (an installer
    // that never returns) must not keep the program alive nor meet the
    // globals' destruction: the process then ends here.
    // A window destroyed under the run has waited for its threads itself and
    // may be gone: its threads are then not known to have ended.
    const bool threadsEnded = IsWindow(hwnd) && window->WaitForWorkerThreads(kWorkerThreadsExitMs);
    CoUninitialize();
    instanceLock.Release();
    if (mgr.downloadManager) mgr.downloadManager->Shutdown();
    if (!threadsEnded) {
        g_simpleLog->Write(LOG_WARN, "[WARN] worker threads still running at exit.");
        g_simpleLog->Write(LOG_INFO, "[INFO] exit!");
        TerminateProcess(GetCurrentProcess(), 0);
    }
    g_simpleLog->Write(LOG_INFO, "[INFO] exit!");
    return 0;
}
