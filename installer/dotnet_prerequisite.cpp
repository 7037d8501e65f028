#include "installer/dotnet_prerequisite.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "foundation/log/simple_log.h"
#include "foundation/system/dotnet_detect.h"
#include "foundation/system/os_version.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/system_programs.h"
#include "foundation/system/text_convert.h"
#include "installer/admin_run_folder.h"
#include "installer/exe_resource.h"
#include "installer/ixo_mgr.h"
#include "installer/xml_resource.h"
#include "services/track/track_records.h"

namespace {

// The minimum for which the registry's answer is confirmed by running the
// check program: the registry keys of old frameworks outlive broken installs.
const wchar_t kCheckedMinimum[] = L"2.0";

std::function<void(const std::wstring&)> g_checkerHeldHook;

// Windows before Vista shows the .NET shim's error dialog unless it is told
// not to; RunDotNetChecker does that around the run.
bool IsOlderThanVista()
{
    const std::string version = GetOsVersion();
    return !version.empty() && std::atoi(version.c_str()) < 6;
}

} // namespace

void SetDotNetCheckerHeldHook(std::function<void(const std::wstring&)> hook)
{
    g_checkerHeldHook = std::move(hook);
}

bool IxoMgr::CheckDotNetFramework()
{
    if (dotNetMinVersion.empty()) return true;

    const bool registered = IsDotNetInstalled(dotNetMinVersion);
    if (dotNetMinVersion != kCheckedMinimum) return registered;

    // Without either resource there is nothing to run: the registry answers.
    std::string checker;
    std::string config;
    if (!ReadExeResource(kDotNetCheckerResourceId, checker) ||
        ReadXmlResource(kDotNetCheckerConfigResourceId, config) != XmlResourceStatus::Found) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] CheckDotNetFramework, checker resources missing, registry=[%d].",
                               registered ? 1 : 0);
        }
        return registered;
    }

    bool present = registered;
    // The check program runs with the installer's rights, like a package:
    // from a run folder of its own that only Administrators and SYSTEM can
    // change, with its configuration beside it, both written new there and
    // held unshared for writing until it has ended; never from the save
    // folder, where the user's programs may put files and links.
    AdminRunFolder folder;
    std::string why;
    if (!folder.Create(AdminRunFolderParent(), kPackageRunPrefix, &why)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_ERROR, "[ERROR] CheckDotNetFramework, no run folder for the check! %s.", why.c_str());
    } else {
        ScopedFileHandle heldChecker(folder.WriteHeldFile(kDotNetCheckerName, checker, &why));
        ScopedFileHandle heldConfig(heldChecker.Valid() ? folder.WriteHeldFile(kDotNetCheckerConfigName, config, &why)
                                                        : INVALID_HANDLE_VALUE);
        if (!heldConfig.Valid()) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_ERROR, "[ERROR] CheckDotNetFramework, check files not written! %s.",
                                   why.c_str());
        } else {
            if (g_checkerHeldHook) g_checkerHeldHook(folder.Path());
            // In the system folder: the run folder, held without delete
            // sharing, cannot be a process's current folder.
            const std::wstring commandLine = L"\"" + folder.Path() + kDotNetCheckerName + L"\"";
            present = IsOlderThanVista() ? RunDotNetChecker(commandLine, SystemFolder())
                                         : RunProcessAndWait(commandLine, SystemFolder());
        }
        heldChecker.Reset();
        heldConfig.Reset();
        folder.Remove();
    }

    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] CheckDotNetFramework, min=[%s], registry=[%d], present=[%d].",
                           UnicodeToAnsi(dotNetMinVersion).c_str(), registered ? 1 : 0, present ? 1 : 0);
    }
    return present;
}

void IxoMgr::AddDotNetTask()
{
    if (CheckDotNetFramework()) return;

    TaskInfo task;
    task.pid = kDotNetTaskPid;
    task.type = PT_DOTNET;
    task.url = dotNetUrl;
    task.saveDir = saveFolder;
    task.productName = L".NET Framework";
    task.startup = false;
    tasks.push_back(task);
    SetTrackString("dotnetver", dotNetMinVersion);
}
