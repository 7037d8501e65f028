#include "installer/storage_folder.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <memory>

#include "foundation/log/simple_log.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/folders.h"
#include "foundation/system/held_folder.h"
#include "foundation/system/plain_file.h"
#include "installer/installed_products.h"
#include "installer/ixo_mgr.h"
#include "installer/storage_volumes.h"

namespace {

const wchar_t kMakerName[] = L"Talvenor";
const wchar_t kDownloadSubfolder[] = L"Download";

// brand + "\" when there is a brand, nothing otherwise.
std::wstring BrandPart(const std::wstring& brand) {
    return brand.empty() ? std::wstring() : brand + L"\\";
}

bool FolderExists(const std::wstring& folder) {
    DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates the folder with all missing parents, each closed to other accounts;
// true when it exists afterwards.
bool CreateFolderTree(const std::wstring& folder) {
    return CreatePrivateFolderTree(folder) && FolderExists(folder);
}

// Packages are run elevated from the save folder: one that another account
// owns or may write into, or whose road from the drive's root another account
// could re-point or swap, is never used. Logs why, after the step's words.
bool IsProtectedFolder(const std::wstring& folder, const char* step) {
    std::string reason;
    if (IsFolderPathChangeableOnlyByTrusted(folder, &reason)) return true;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] %s folder=[%ls] not used: other users can change it, %s.", step,
                           folder.c_str(), reason.c_str());
    return false;
}

std::wstring WithTrailingBackslash(const std::wstring& folder) {
    return (folder.empty() || folder.back() == L'\\') ? folder : folder + L"\\";
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    if (prefix.empty() || text.size() < prefix.size()) return false;
    return CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// A probe file made and deleted through the held folder: it is never written
// anywhere but in the folder that was judged.
bool IsHeldFolderWritable(const HeldFolder& held) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::wstring name =
            L"ixo-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L".tmp";
        ScopedFileHandle probe(held.Open(name, GENERIC_WRITE | DELETE, 0, CREATE_NEW));
        if (probe.Valid()) {
            DeleteOpenedFile(probe.Get());
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

enum class HoldResult { kHeld, kNotHeld, kNotProtected, kNotWritable };

// The save folder is kept only as a folder held with every level of its road
// (held_folder.h), judged again while they are held and probed for writing
// through the held handle; it stays held for the process, and the files
// there are reached through it. The log names a failure after step.
HoldResult HoldSaveCandidate(const std::wstring& folder, const std::string& step) {
    std::string why;
    const std::shared_ptr<HeldFolder> held = HeldFolder::Hold(folder, &why);
    if (!held) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] %s folder=[%ls] not held: %s.", step.c_str(), folder.c_str(),
                               why.c_str());
        return HoldResult::kNotHeld;
    }
    if (!IsProtectedFolder(folder, step.c_str())) return HoldResult::kNotProtected;
    if (!IsHeldFolderWritable(*held)) return HoldResult::kNotWritable;
    KeepHeldFolder(held);
    return HoldResult::kHeld;
}

enum class DriveFolderResult { kReady, kCreateFailed, kNotProtected, kNotWritable };

// drive + brand part + "Download", created, checked for other accounts' rights
// (the log names them, after step) and probed for writing.
DriveFolderResult MakeDriveDownloadFolder(const std::wstring& drive, const std::wstring& brand, const char* step,
                                          std::wstring& folder) {
    folder = drive + BrandPart(brand) + kDownloadSubfolder;
    if (!CreateFolderTree(folder)) return DriveFolderResult::kCreateFailed;
    folder += L"\\";
    if (!IsProtectedFolder(folder, step)) return DriveFolderResult::kNotProtected;
    switch (HoldSaveCandidate(folder, step)) {
    case HoldResult::kHeld: return DriveFolderResult::kReady;
    case HoldResult::kNotProtected: return DriveFolderResult::kNotProtected;
    default: return DriveFolderResult::kNotWritable;
    }
}

void Log(LogLevel level, const char* format, const std::wstring& text) {
    if (g_simpleLog) g_simpleLog->Write(level, format, text.c_str());
}

}  // namespace

std::wstring GetMaxFreeSpaceDrive() {
    const StorageVolumes& volumes = GetStorageVolumes();
    std::wstring best;
    uint64_t bestFree = 0;
    for (const std::wstring& drive : volumes.FixedDrives()) {
        uint64_t free = volumes.FreeBytes(drive);
        // Strictly more: on a tie the drive met first stays.
        if (best.empty() || free > bestFree) {
            best = drive;
            bestFree = free;
        }
    }
    return best;
}

bool IsSystemDrive(const std::wstring& drive) {
    const StorageVolumes& volumes = GetStorageVolumes();
    std::wstring systemDrive = volumes.DriveOf(volumes.WindowsFolder());
    return !systemDrive.empty() && drive == systemDrive;
}

std::wstring CreateDownloadFolder(const std::wstring& brand) {
    std::wstring drive = GetMaxFreeSpaceDrive();
    if (drive.empty()) {
        // Without a drive the folder would be relative to whatever the current
        // directory happens to be.
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] create download folder, no fixed drive found!");
        return std::wstring();
    }
    if (IsSystemDrive(drive)) {
        std::wstring folder = GetDocumentsWorkFolder(brand.empty() ? kMakerName : brand);
        if (folder.empty() || !FolderExists(folder)) {
            Log(LOG_ERROR, "[ERROR] create folder=[%ls] failed!", folder);
            return std::wstring();
        }
        return IsProtectedFolder(folder, "create") ? folder : std::wstring();
    }
    std::wstring folder = drive + BrandPart(brand) + kDownloadSubfolder;
    if (!CreateFolderTree(folder)) {
        Log(LOG_ERROR, "[ERROR] create folder=[%ls] failed!", folder);
        return std::wstring();
    }
    folder += L"\\";
    return IsProtectedFolder(folder, "create") ? folder : std::wstring();
}

namespace {

std::atomic<SaveFolderChosenHook> g_chosenHook{nullptr};

// The protection check, the hold and the writable probe of one step of the
// save folder's fallbacks, each failure logged with the step's name. The
// probe writes a file: it comes only after the folder and its road are
// judged, through the held folder.
bool IsUsableSaveFolder(const std::wstring& folder, const char* step) {
    const std::string name = std::string("get ") + step;
    if (!folder.empty() && FolderExists(folder) && !IsProtectedFolder(folder, name.c_str())) return false;
    if (!FolderExists(folder) || HoldSaveCandidate(folder, name) != HoldResult::kHeld) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] get %s folder=[%ls] failed, err=[%lu].", step, folder.c_str(),
                               GetLastError());
        return false;
    }
    return true;
}

std::wstring ChooseSaveFolder(const std::wstring& brand, bool newOnly) {
    const StorageVolumes& volumes = GetStorageVolumes();
    std::wstring folder;
    if (!newOnly) {
        for (const std::wstring& drive : volumes.FixedDrives()) {
            std::wstring candidate = drive + BrandPart(brand) + kDownloadSubfolder;
            if (!FolderExists(candidate)) continue;
            folder = candidate + L"\\";
            if (!IsProtectedFolder(folder, "GetSaveFolder, existing")) {
                folder.clear();
            } else if (IsSystemDrive(drive)) {
                std::wstring maxDrive = GetMaxFreeSpaceDrive();
                if (!maxDrive.empty() && !IsSystemDrive(maxDrive)) {
                    if (g_simpleLog)
                        g_simpleLog->Write(LOG_INFO,
                                           "[INFO] GetSaveFolder, existing folder on system disk=[%ls], redirect to "
                                           "max free disk=[%ls].",
                                           folder.c_str(), maxDrive.c_str());
                    folder.clear();
                }
            }
            break;
        }
    }
    if (folder.empty()) folder = CreateDownloadFolder(brand);

    if (IsUsableSaveFolder(folder, "default")) return folder;
    folder = GetExeWorkFolder(brand);
    if (IsUsableSaveFolder(folder, "exe")) return folder;
    folder = GetTempWorkFolder(brand);
    if (FolderExists(folder)) {
        if (IsProtectedFolder(folder, "get temp")) {
            if (HoldSaveCandidate(folder, "get temp") == HoldResult::kHeld) return folder;
        } else {
            // The brand folder in the temporary folder was made by someone
            // else, or lies on a road others may change: a new one of a name
            // nobody could prepare takes its place, judged like every other.
            const std::wstring fresh = CreateNewPrivateFolder(GetTempDir(), brand.empty() ? kMakerName : brand);
            if (!fresh.empty() && IsProtectedFolder(fresh, "get temp") &&
                HoldSaveCandidate(fresh, "get temp") == HoldResult::kHeld)
                return fresh;
            if (!fresh.empty()) RemoveDirectoryW(fresh.c_str());
        }
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] get temp folder=[%ls] failed! err=[%lu].", folder.c_str(),
                           GetLastError());
    // Nothing better is left: no folder, and the downloads report the
    // failure. A name that is no folder is never kept: a link or a folder
    // could be put there at any moment after this judgement.
    return std::wstring();
}

}  // namespace

std::wstring GetSaveFolder(const std::wstring& brand, bool newOnly) {
    const std::wstring folder = ChooseSaveFolder(brand, newOnly);
    if (const SaveFolderChosenHook hook = g_chosenHook.load()) hook(folder);
    return folder;
}

void SetSaveFolderChosenHook(SaveFolderChosenHook hook) { g_chosenHook.store(hook); }

std::wstring IxoMgr::GetInstallerStorageFolder(const std::wstring& brand) {
    const StorageVolumes& volumes = GetStorageVolumes();
    const std::wstring& policy = productConfig.InstallerStorageDirectory;
    std::wstring folder;
    if (policy == L"1") {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] InstallerStorageDict=1: use max free disk.");
        folder = CreateDownloadFolder(brand);
        if (!folder.empty() && HoldSaveCandidate(folder, "InstallerStorageDict=1:") != HoldResult::kHeld)
            folder.clear();
    } else if (policy == L"2") {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] InstallerStorageDict=2: prefer system disk.");
        std::wstring drive = volumes.DriveOf(volumes.WindowsFolder());
        std::wstring candidate;
        DriveFolderResult result = drive.empty()
                                       ? DriveFolderResult::kCreateFailed
                                       : MakeDriveDownloadFolder(drive, brand, "InstallerStorageDict=2:", candidate);
        if (result == DriveFolderResult::kCreateFailed)
            Log(LOG_WARN, "[WARN] InstallerStorageDict=2: create folder=[%ls] failed!", candidate);
        else if (result == DriveFolderResult::kNotWritable)
            Log(LOG_WARN, "[WARN] InstallerStorageDict=2: folder=[%ls] no write access!", candidate);
        else if (result == DriveFolderResult::kReady)
            folder = candidate;
    } else if (policy == L"3") {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] InstallerStorageDict=3: prefer install path disk.");
        std::wstring path = runConfig.InstallPath.empty() ? ResolveInstallPath() : runConfig.InstallPath;
        std::wstring drive = volumes.DriveOf(path);
        if (!drive.empty() && volumes.DriveExists(drive)) {
            std::wstring candidate;
            DriveFolderResult result = MakeDriveDownloadFolder(drive, brand, "InstallerStorageDict=3:", candidate);
            if (result == DriveFolderResult::kCreateFailed)
                Log(LOG_WARN, "[WARN] InstallerStorageDict=3: create folder=[%ls] failed!", candidate);
            else if (result == DriveFolderResult::kNotWritable)
                Log(LOG_WARN, "[WARN] InstallerStorageDict=3: folder=[%ls] no write access!", candidate);
            else if (result == DriveFolderResult::kReady)
                folder = candidate;
        }
    }

    if (!folder.empty()) {
        Log(LOG_INFO, "[INFO] InstallerStorageDict: use folder=[%ls].", folder);
        return folder;
    }
    if (policy.empty() || policy == L"0") return std::wstring();
    Log(LOG_WARN, "[WARN] InstallerStorageDict=%ls: fallback to default.", policy);
    return GetSaveFolder(brand, false);
}

void IxoMgr::UpdateSaveFolder() {
    uint64_t free = GetStorageVolumes().FreeBytes(saveFolder);
    if (free < packageSize) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] update save folder, dir=[%ls], disk_free_size=[%llu]",
                               saveFolder.c_str(), static_cast<unsigned long long>(free));
        std::wstring folder = CreateDownloadFolder(productConfig.ProductBrand);
        if (!folder.empty() && HoldSaveCandidate(folder, "update save folder,") != HoldResult::kHeld) folder.clear();
        if (folder.empty()) {
            if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] update save folder, not enough disk space.");
        } else {
            saveFolder = folder;
        }
    }
    RetargetPendingTasks(saveFolder);
}

void IxoMgr::RetargetPendingTasks(const std::wstring& folder) {
    std::lock_guard<std::mutex> guard(m_taskStateLock);
    for (TaskInfo& task : tasks) {
        if (!task.handedToEngine) {
            task.saveDir = folder;
        } else if (task.saveDir != folder && g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] save folder changed, task=[%d] stays in dir=[%ls].", task.pid,
                               task.saveDir.c_str());
        }
    }
}

void IxoMgr::UpdateInstallerStorageFolder() {
    if (productConfig.InstallerStorageDirectory != L"3") return;
    const StorageVolumes& volumes = GetStorageVolumes();
    std::wstring path = runConfig.InstallPath.empty() ? ResolveInstallPath() : runConfig.InstallPath;
    if (path.size() < 3) {
        if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "[WARN] UpdateInstallerStorageFolder: install path empty, skip.");
        return;
    }
    std::wstring drive = volumes.DriveOf(path);
    if (!volumes.DriveExists(drive)) {
        Log(LOG_WARN, "[WARN] UpdateInstallerStorageFolder: disk=[%ls] not exist, skip.", drive);
        return;
    }
    std::wstring folder;
    DriveFolderResult result =
        MakeDriveDownloadFolder(drive, productConfig.ProductBrand, "UpdateInstallerStorageFolder:", folder);
    if (result == DriveFolderResult::kNotProtected) return;
    if (result == DriveFolderResult::kCreateFailed) {
        Log(LOG_WARN, "[WARN] UpdateInstallerStorageFolder: create folder=[%ls] failed, skip.", folder);
        return;
    }
    if (result == DriveFolderResult::kNotWritable) {
        Log(LOG_WARN, "[WARN] UpdateInstallerStorageFolder: folder=[%ls] no write access, skip.", folder);
        return;
    }
    if (folder == saveFolder) {
        Log(LOG_INFO, "[INFO] UpdateInstallerStorageFolder: folder unchanged=[%ls].", folder);
        return;
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] UpdateInstallerStorageFolder: old=[%ls], new=[%ls].", saveFolder.c_str(),
                           folder.c_str());
    saveFolder = folder;
    RetargetPendingTasks(folder);
}

std::wstring IxoMgr::ResolveInstallPath() {
    const StorageVolumes& volumes = GetStorageVolumes();
    std::wstring path =
        serverConfig.custom_install_path.empty() ? productConfig.CustomInstallPath : serverConfig.custom_install_path;
    if (!path.empty()) {
        if (CompareStringOrdinal(path.c_str(), -1, L"%localappdata%", -1, TRUE) == CSTR_EQUAL) {
            // The installer runs elevated, perhaps as another account: the
            // product belongs to the user at the desktop.
            path = GetShellUserLocalAppData();
        } else if (!volumes.DriveExists(volumes.DriveOf(path))) {
            path.clear();
        }
    }
    if (path.empty()) path = GetInstalledProductBaseDir();
    return WithTrailingBackslash(path);
}

std::wstring IxoMgr::GetInstalledProductBaseDir() {
    const std::wstring& brand = productConfig.ProductBrand;
    std::wstring installPath = GetInstalledProductPath(brand, _wtoi(productConfig.ProductID.c_str()));
    if (installPath.empty()) return std::wstring();
    std::wstring marker = L"\\" + brand + L"\\";
    size_t at = installPath.find(marker);
    if (at == std::wstring::npos) return std::wstring();
    return installPath.substr(0, at + marker.size());
}

bool IxoMgr::CheckInstallSpace(const std::wstring& folder, bool withInstall) {
    const StorageVolumes& volumes = GetStorageVolumes();
    uint64_t free = volumes.FreeBytes(folder);
    if (withInstall) {
        // Unpacking and installing take about four times the package; a
        // package kept on the same drive needs its own room as well.
        uint64_t needed = 4 * packageSize;
        if (StartsWithNoCase(folder, volumes.DriveOf(saveFolder))) needed += packageSize;
        if (free < needed) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_WARN,
                                   "[WARN] check install space size failed! dir=[%ls], free=[%llu], estimate=[%llu]",
                                   folder.c_str(), static_cast<unsigned long long>(free),
                                   static_cast<unsigned long long>(needed));
            return false;
        }
        return true;
    }
    if (free < packageSize) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] check install space size failed! dir=[%ls], free=[%llu], pkg_size=[%llu]",
                               folder.c_str(), static_cast<unsigned long long>(free),
                               static_cast<unsigned long long>(packageSize));
        return false;
    }
    return true;
}
