#include "installer/dotnet_prerequisite.h"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "foundation/log/simple_log.h"
#include "foundation/system/dotnet_detect.h"
#include "foundation/system/os_version.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/text_convert.h"
#include "installer/exe_resource.h"
#include "installer/held_file_checks.h"
#include "installer/ixo_mgr.h"
#include "installer/xml_resource.h"
#include "services/track/track_records.h"

namespace {

// The minimum for which the registry's answer is confirmed by running the
// check program: the registry keys of old frameworks outlive broken installs.
const wchar_t kCheckedMinimum[] = L"2.0";

std::function<void()> g_checkerHeldHook;

// Closes a file handle when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle()
    {
        if (Valid()) CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

void LogFileError(const char* what, const std::wstring& path, DWORD error)
{
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] CheckDotNetFramework, %s, path=[%s], err=[%d].", what,
                           UnicodeToAnsi(path).c_str(), static_cast<int>(error));
    }
}

// A file the check writes, and once it was created, the file's identity
// (volume and file index) taken from the handle that created it.
struct WrittenFile {
    explicit WrittenFile(const std::wstring& name) : path(name) {}
    std::wstring path;
    bool made = false;
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
};

// Writes a new file in place of whatever has the name. The save folder's
// road is judged before anything is written, but a name in it may be left
// from a time it was open to others, a hard or symbolic link to a file
// elsewhere, which writing through it would overwrite with the installer's
// rights. So the name is removed first (which removes a link,
// never its target) and the file is created only where none exists; a file
// that appears in between makes the write fail. A longer old file cannot
// keep its tail either.
bool WriteWholeFile(WrittenFile& file, const std::string& bytes)
{
    const std::wstring& path = file.path;
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        LogFileError("delete old file failed", path, GetLastError());
        return false;
    }
    FileHandle created(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!created.Valid()) {
        LogFileError("create file failed", path, GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(created.Get(), &info)) {
        LogFileError("identify new file failed", path, GetLastError());
        return false;
    }
    file.made = true;
    file.volume = info.dwVolumeSerialNumber;
    file.indexHigh = info.nFileIndexHigh;
    file.indexLow = info.nFileIndexLow;
    DWORD written = 0;
    if (!WriteFile(created.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        LogFileError("write file failed", path, GetLastError());
        return false;
    }
    return true;
}

// Deletes a file the check wrote, and nothing else. Its path is opened
// without following a link at its end, and the file is deleted through that
// handle only when it is the very file created: since the files were
// written, a level of the save folder's road may have been swapped for a
// link, and a name read through it may lead to another account's file. So
// the files go wherever their names still lead to them, also when the road
// is no longer sound; a name that leads elsewhere deletes nothing.
void RemoveWrittenFile(const WrittenFile& file)
{
    if (!file.made) return;
    FileHandle named(CreateFileW(file.path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!named.Valid()) {
        LogFileError("file written is gone, delete skipped", file.path, GetLastError());
        return;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(named.Get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        info.dwVolumeSerialNumber != file.volume || info.nFileIndexHigh != file.indexHigh ||
        info.nFileIndexLow != file.indexLow) {
        LogFileError("path no longer leads to the file written, left alone", file.path, 0);
        return;
    }
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (!SetFileInformationByHandle(named.Get(), FileDispositionInfo, &disposition, sizeof(disposition)))
        LogFileError("delete file failed", file.path, GetLastError());
}

// The check program runs with the installer's rights: each file is held
// open for reading, sharing only reading, until the run is over, so nobody
// can change or replace it meanwhile, whatever happens to the folder's road;
// and what is held must be exactly what was written.
bool HoldWrittenFile(const std::wstring& path, const std::string& bytes, std::unique_ptr<FileHandle>& held)
{
    held = std::make_unique<FileHandle>(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held->Valid()) {
        LogFileError("hold file failed", path, GetLastError());
        return false;
    }
    // One byte more than written shows a file that grew.
    std::string content(bytes.size() + 1, '\0');
    size_t total = 0;
    DWORD read = 0;
    while (total < content.size() &&
           ReadFile(held->Get(), &content[total], static_cast<DWORD>(content.size() - total), &read, nullptr) &&
           read > 0)
        total += read;
    if (total != bytes.size() || content.compare(0, total, bytes) != 0) {
        LogFileError("file changed after writing", path, 0);
        return false;
    }
    return true;
}

// The save folder's whole road from the drive's root, judged again: since it
// was chosen, a level of it may have been swapped for a link or another
// folder. Logs why.
bool IsCheckerFolderTrusted(const std::wstring& checkerPath)
{
    std::string reason;
    if (IsFileFolderRoadTrusted(checkerPath, &reason)) return true;
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] CheckDotNetFramework, save folder not trusted! path=[%s], %s.",
                           UnicodeToAnsi(checkerPath).c_str(), reason.c_str());
    }
    return false;
}

bool NamesHeldFile(HANDLE held, const std::wstring& path)
{
    if (PathNamesHeldFile(held, path)) return true;
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] CheckDotNetFramework, path no longer names the held file! path=[%s].",
                           UnicodeToAnsi(path).c_str());
    }
    return false;
}

// Windows before Vista shows the .NET shim's error dialog unless it is told
// not to; RunDotNetChecker does that around the run.
bool IsOlderThanVista()
{
    const std::string version = GetOsVersion();
    return !version.empty() && std::atoi(version.c_str()) < 6;
}

} // namespace

void SetDotNetCheckerHeldHook(std::function<void()> hook)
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

    const std::wstring checkerPath = saveFolder + kDotNetCheckerName;
    const std::wstring configPath = saveFolder + kDotNetCheckerConfigName;
    bool present = registered;
    // The check program runs with the installer's rights from the save
    // folder: like a package, only while the folder's road is still held by
    // trusted accounts, before its files are written and again right before
    // it starts, when the paths must still name the files held.
    if (IsCheckerFolderTrusted(checkerPath)) {
        WrittenFile writtenChecker(checkerPath);
        WrittenFile writtenConfig(configPath);
        std::unique_ptr<FileHandle> heldChecker;
        std::unique_ptr<FileHandle> heldConfig;
        if (WriteWholeFile(writtenChecker, checker) && WriteWholeFile(writtenConfig, config) &&
            HoldWrittenFile(checkerPath, checker, heldChecker) && HoldWrittenFile(configPath, config, heldConfig)) {
            if (g_checkerHeldHook) g_checkerHeldHook();
            if (IsCheckerFolderTrusted(checkerPath) && NamesHeldFile(heldChecker->Get(), checkerPath) &&
                NamesHeldFile(heldConfig->Get(), configPath)) {
                const std::wstring commandLine = L"\"" + checkerPath + L"\"";
                present = IsOlderThanVista() ? RunDotNetChecker(commandLine, saveFolder)
                                              : RunProcessAndWait(commandLine, saveFolder);
            }
        }
        heldChecker.reset();
        heldConfig.reset();
        RemoveWrittenFile(writtenChecker);
        RemoveWrittenFile(writtenConfig);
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
