#include "tools/headless_run/run_folder_seams.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "installer/shell_execute.h"
#include "installer/storage_volumes.h"

namespace {

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);

// The machine's volumes, except that the fixed drives are folders of the run.
// Free space is the machine's: the folder's volume answers, so that both
// drives tie and the first is the one with most space. Without a system drive
// of the run the Windows folder is the machine's, and since the run's drive
// is no drive root it is never the system drive.
class RunFolderDrive : public StorageVolumes {
public:
    RunFolderDrive(const std::wstring& drive, const std::wstring& systemDrive)
        : m_drive(drive), m_systemDrive(systemDrive)
    {
    }
    std::vector<std::wstring> FixedDrives() const override
    {
        if (m_systemDrive.empty()) return {m_drive};
        return {m_drive, m_systemDrive};
    }
    std::wstring WindowsFolder() const override
    {
        return m_systemDrive.empty() ? StorageVolumes::WindowsFolder() : m_systemDrive + L"Windows";
    }
    std::wstring DriveOf(const std::wstring& path) const override
    {
        for (const std::wstring* drive : {&m_drive, &m_systemDrive}) {
            if (!m_systemDrive.empty() && StartsWithNoCase(path, *drive)) return *drive;
        }
        return StorageVolumes::DriveOf(path);
    }

private:
    std::wstring m_drive;
    std::wstring m_systemDrive;
};

// Written once, before any thread that reads it exists.
std::wstring g_allowedFolder;

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    return !prefix.empty() && text.size() >= prefix.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

int RunFolderShellExecute(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                          int show)
{
    const std::wstring target = file ? file : L"";
    if (StartsWithNoCase(target, g_allowedFolder) && target.find(L"..") == std::wstring::npos)
        return RealShellExecute(verb, file, params, directory, show);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] headless run, shell call outside the run folder refused, file=[%s].",
                           UnicodeToAnsi(target).c_str());
    return SE_ERR_ACCESSDENIED;
}

DesktopShellStart RunFolderDesktopShellExecute(const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                                               int show)
{
    const std::wstring target = file ? file : L"";
    if (StartsWithNoCase(target, g_allowedFolder) && target.find(L"..") == std::wstring::npos)
        return RealDesktopShellExecute(file, params, directory, show);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN,
                           "[WARN] headless run, desktop shell call outside the run folder refused, file=[%s].",
                           UnicodeToAnsi(target).c_str());
    return DesktopShellStart::Failed;
}

}  // namespace

void ConfineToRunFolder(const std::wstring& runFolder, const std::wstring& drive, const std::wstring& systemDrive)
{
    static RunFolderDrive volumes(drive, systemDrive);
    g_allowedFolder = runFolder;
    SetStorageVolumes(&volumes);
    SetShellExecuteFn(RunFolderShellExecute);
    SetDesktopShellExecuteFn(RunFolderDesktopShellExecute);
}
