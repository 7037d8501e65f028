#include "installer/dotnet_prerequisite.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "foundation/log/simple_log.h"
#include "foundation/system/dotnet_detect.h"
#include "foundation/system/os_version.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/text_convert.h"
#include "installer/exe_resource.h"
#include "installer/ixo_mgr.h"
#include "installer/xml_resource.h"
#include "services/track/track_records.h"

namespace {

// The minimum for which the registry's answer is confirmed by running the
// check program: the registry keys of old frameworks outlive broken installs.
const wchar_t kCheckedMinimum[] = L"2.0";

// Creates the file, or truncates one left by an earlier run: a longer old
// configuration file would otherwise keep its tail after the new text.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] CheckDotNetFramework, create file failed, path=[%s], err=[%d].",
                               UnicodeToAnsi(path).c_str(), static_cast<int>(GetLastError()));
        }
        return false;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok || written != bytes.size()) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] CheckDotNetFramework, write file failed, path=[%s], err=[%d].",
                               UnicodeToAnsi(path).c_str(), static_cast<int>(error));
        }
        return false;
    }
    return true;
}

// Windows before Vista shows the .NET shim's error dialog unless it is told
// not to; RunDotNetChecker does that around the run.
bool IsOlderThanVista()
{
    const std::string version = GetOsVersion();
    return !version.empty() && std::atoi(version.c_str()) < 6;
}

} // namespace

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

    const std::wstring checkerPath = saveFolder + kDotNetCheckerName;
    const std::wstring configPath = saveFolder + kDotNetCheckerConfigName;
    bool present = registered;
    if (WriteWholeFile(checkerPath, checker) && WriteWholeFile(configPath, config)) {
        const std::wstring commandLine = L"\"" + checkerPath + L"\"";
        present = IsOlderThanVista() ? RunDotNetChecker(commandLine) : RunProcessAndWait(commandLine);
    }
    DeleteFileW(checkerPath.c_str());
    DeleteFileW(configPath.c_str());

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
