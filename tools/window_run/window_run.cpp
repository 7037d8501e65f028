// window_run [options] <run folder> [KEY=VALUE ...]: the installer's real
// windows against the test world that the run folder names (see
// tools/headless_run/run_settings.h). The process is pointed at the run
// folder's hosts, its product configuration and its shell and storage seams,
// then the shipped program's entry runs; the installer reads its KEY=VALUE
// arguments from this process's command line as it reads its own.
//
// Options:
//   --not-admin            the administrator check answers "no".
//   --autopilot            a thread of this process uses the windows as a
//                          person would (autopilot.h), with the default
//                          script: tick the agreement, install, wait for the
//                          end. It writes autopilot.log and pictures\ into
//                          the run folder.
//   --autopilot=<script>   the same with a script file (autopilot_script.h).
//   --screen-shots         with the autopilot: every picture also asks the
//                          run command's shot taker for the whole screen
//                          (Autopilot::TakeScreenShots).
//   --crash=<mode>         a worker thread crashes once the start page is
//                          prepared (crash_worker.h).
//   --show=hide            the installer's show command is SW_HIDE, as some
//                          launchers start it (otherwise SW_SHOWNORMAL).
//   --start-marks=<file>   keeps the moments of the start's steps and writes
//                          them to the file when the installer returns
//                          (start_mark_file.h; the start-up benchmark).
//
// The run folder is also handed to the installer's own children through the
// environment (IXO_WINDOW_RUN_FOLDER): the companion ("fork") instance that
// the installer starts is this program again, without the run folder on its
// command line, and takes it from there.
//
// Exit code: the installer's (0, -1, or the framework's 1 for a skin that
// cannot be loaded; a crash's exception code), 2 when the run folder, an
// option or the script cannot be used, 3 when the autopilot failed.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "app/startup/admin_check.h"
#include "app/startup/run_installer.h"
#include "app/startup/start_marks.h"
#include "foundation/system/text_convert.h"
#include "installer/xml_resource.h"
#include "tools/headless_run/run_folder_seams.h"
#include "tools/headless_run/run_settings.h"
#include "tools/window_run/autopilot.h"
#include "tools/window_run/crash_worker.h"
#include "tools/window_run/start_mark_file.h"

namespace {

const int kProductResourceId = 106;
const int kExitBadArguments = 2;
const wchar_t kRunFolderVariable[] = L"IXO_WINDOW_RUN_FOLDER";

bool NotAdministrator()
{
    return false;
}

int Refuse(const std::string& why)
{
    std::fprintf(stderr, "window_run: %s\n", why.c_str());
    return kExitBadArguments;
}

bool StartsWith(const wchar_t* text, const wchar_t* prefix)
{
    return wcsncmp(text, prefix, wcslen(prefix)) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring runFolder;
    std::wstring marksPath;
    bool autopilot = false;
    bool screenShots = false;
    std::wstring scriptPath;
    std::wstring crashMode;
    int showCommand = SW_SHOWNORMAL;
    for (int i = 1; i < argc; ++i) {
        const wchar_t* arg = argv[i];
        if (wcscmp(arg, L"--not-admin") == 0) {
            SetAdminCheckFn(&NotAdministrator);
        } else if (wcscmp(arg, L"--autopilot") == 0) {
            autopilot = true;
        } else if (wcscmp(arg, L"--screen-shots") == 0) {
            screenShots = true;
        } else if (StartsWith(arg, L"--autopilot=")) {
            autopilot = true;
            scriptPath = arg + wcslen(L"--autopilot=");
        } else if (wcscmp(arg, L"--show=hide") == 0) {
            showCommand = SW_HIDE;
        } else if (StartsWith(arg, L"--start-marks=")) {
            marksPath = arg + wcslen(L"--start-marks=");
            KeepStartMarks();
        } else if (StartsWith(arg, L"--crash=")) {
            crashMode = arg + wcslen(L"--crash=");
            if (!IsCrashMode(crashMode)) return Refuse("unknown crash mode \"" + WideToUtf8(crashMode) + "\"");
        } else if (StartsWith(arg, L"--")) {
            return Refuse("unknown option " + WideToUtf8(arg));
        } else if (runFolder.empty() && wcschr(arg, L'=') == nullptr) {
            runFolder = arg;
        }
    }
    if (runFolder.empty()) {
        wchar_t inherited[MAX_PATH] = {};
        const DWORD length = GetEnvironmentVariableW(kRunFolderVariable, inherited, MAX_PATH);
        if (length > 0 && length < MAX_PATH) runFolder = inherited;
    }
    if (runFolder.empty()) {
        return Refuse("usage: window_run [--not-admin] [--autopilot[=<script>]] [--screen-shots] [--crash=<mode>] "
                      "[--show=hide] [--start-marks=<file>] <run folder> [KEY=VALUE ...]");
    }
    if (runFolder.back() != L'\\') runFolder += L'\\';

    RunSettings settings;
    std::string error;
    if (!ReadRunSettings(runFolder, settings, error)) return Refuse(error);

    std::unique_ptr<Autopilot> pilot;
    if (autopilot) {
        std::vector<AutopilotStep> steps = DefaultAutopilotScript();
        std::string name = "(default)";
        if (!scriptPath.empty()) {
            std::string text;
            name = WideToUtf8(scriptPath);
            FILE* file = _wfopen(scriptPath.c_str(), L"rb");
            if (file == nullptr) return Refuse("cannot read the autopilot script " + name);
            char buffer[4096];
            for (size_t read; (read = fread(buffer, 1, sizeof(buffer), file)) > 0;) text.append(buffer, read);
            fclose(file);
            if (!ParseAutopilotScript(text, steps, error)) return Refuse(error);
        }
        pilot.reset(new Autopilot(settings.runFolder, settings.installPath, std::move(steps), name));
        if (screenShots) pilot->TakeScreenShots();
    } else if (screenShots) {
        return Refuse("--screen-shots needs --autopilot");
    }

    SetEnvironmentVariableW(kRunFolderVariable, settings.runFolder.c_str());
    ApplyHostSettings(settings);
    ConfineToRunFolder(settings.runFolder, settings.drive, settings.systemDrive);
    ReplaceXmlResource(kProductResourceId, settings.productXml);
    if (pilot && !pilot->Start()) return kExitBadArguments;
    if (!crashMode.empty() && !StartCrashWorker(crashMode)) return Refuse("cannot start the crash worker");
    MarkStart("driver set-up");
    const int result = RunInstaller(GetModuleHandleW(nullptr), showCommand);
    if (!marksPath.empty() && !WriteStartMarks(marksPath))
        std::fprintf(stderr, "window_run: cannot write the start's marks to %ls\n", marksPath.c_str());
    return pilot ? pilot->Finish(result) : result;
}
