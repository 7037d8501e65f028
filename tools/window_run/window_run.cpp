// window_run [options] <run folder> [KEY=VALUE ...]: the installer's real
// windows against the test world that the run folder names (see
// tools/headless_run/run_settings.h). The process is pointed at the run
// folder's hosts, its product configuration and its shell and storage seams,
// then the shipped program's entry runs; the installer reads its KEY=VALUE
// arguments from this process's command line as it reads its own.
//
// Options:
//   --not-admin   the administrator check answers "no".
//
// Exit code: the installer's (0 or -1), or 2 when the run folder cannot be used.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "app/startup/admin_check.h"
#include "app/startup/run_installer.h"
#include "installer/xml_resource.h"
#include "tools/headless_run/run_folder_seams.h"
#include "tools/headless_run/run_settings.h"

namespace {

const int kProductResourceId = 106;
const int kExitBadRunFolder = 2;

bool NotAdministrator()
{
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring runFolder;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--not-admin") == 0) {
            SetAdminCheckFn(&NotAdministrator);
        } else if (runFolder.empty() && wcschr(argv[i], L'=') == nullptr) {
            runFolder = argv[i];
        }
    }
    if (runFolder.empty()) {
        std::fprintf(stderr, "usage: window_run [--not-admin] <run folder> [KEY=VALUE ...]\n");
        return kExitBadRunFolder;
    }
    if (runFolder.back() != L'\\') runFolder += L'\\';

    RunSettings settings;
    std::string error;
    if (!ReadRunSettings(runFolder, settings, error)) {
        std::fprintf(stderr, "window_run: %s\n", error.c_str());
        return kExitBadRunFolder;
    }
    ApplyHostSettings(settings);
    ConfineToRunFolder(settings.runFolder, settings.drive);
    ReplaceXmlResource(kProductResourceId, settings.productXml);
    return RunInstaller(GetModuleHandleW(nullptr), SW_SHOWNORMAL);
}
