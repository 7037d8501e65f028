#include "tools/headless_run/run_folder_seams.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "installer/shell_execute.h"
#include "installer/storage_volumes.h"

namespace {

// The machine's volumes, except that the only fixed drive is a folder of the
// run. Free space and the Windows folder are the machine's: the folder's
// volume answers for free space, and since the folder is no drive root it is
// never the system drive.
class RunFolderDrive : public StorageVolumes {
public:
    explicit RunFolderDrive(const std::wstring& drive) : m_drive(drive) {}
    std::vector<std::wstring> FixedDrives() const override { return {m_drive}; }

private:
    std::wstring m_drive;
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

}  // namespace

void ConfineToRunFolder(const std::wstring& runFolder, const std::wstring& drive)
{
    static RunFolderDrive volumes(drive);
    g_allowedFolder = runFolder;
    SetStorageVolumes(&volumes);
    SetShellExecuteFn(RunFolderShellExecute);
}
