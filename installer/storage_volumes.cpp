/*
 * Answers questions about drives through virtual methods that ask Windows, so a derived table can
 * stand in for the machine. Callers reach the current table through GetStorageVolumes, which reads
 * one process-wide atomic pointer. That pointer starts at the machine's own object and changes
 * only through SetStorageVolumes.
 */
#include "installer/storage_volumes.h"

#include <windows.h>

#include <atomic>

#include "foundation/system/folders.h"

namespace {

const StorageVolumes g_machineVolumes{};
std::atomic<const StorageVolumes*> g_volumes{&g_machineVolumes};

}  // namespace

std::vector<std::wstring> StorageVolumes::FixedDrives() const {
    std::vector<std::wstring> drives;
    GetFixedDrives(drives);
    return drives;
}

uint64_t StorageVolumes::FreeBytes(const std::wstring& path) const {
    // A folder that is still to be created has no free space of its own: ask
    // the nearest existing parent on the same volume.
    std::wstring probe = path;
    // For a missing "D:\A\B\" the probe becomes "D:\A\", then "D:\". If the root fails too,
    // stripping leaves "D:", which has no backslash, and the loop ends with 0.
    for (;;) {
        ULARGE_INTEGER available = {};
        if (!probe.empty() && GetDiskFreeSpaceExW(probe.c_str(), &available, nullptr, nullptr))
            return available.QuadPart;
        while (!probe.empty() && probe.back() == L'\\') probe.pop_back();
        size_t slash = probe.find_last_of(L'\\');
        if (slash == std::wstring::npos) return 0;
        probe.erase(slash + 1);
    }
}

std::wstring StorageVolumes::WindowsFolder() const {
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so such a length means no
    // usable text.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    return std::wstring(folder, length);
}

std::wstring StorageVolumes::DriveOf(const std::wstring& path) const {
    return path.size() < 3 ? std::wstring() : path.substr(0, 3);
}

bool StorageVolumes::DriveExists(const std::wstring& root) const {
    if (root.empty()) return false;
    UINT type = GetDriveTypeW(root.c_str());
    return type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR;
}

const StorageVolumes& GetStorageVolumes() {
    // The reference points into the table itself, so a table that was set must outlive its use.
    return *g_volumes.load();
}

void SetStorageVolumes(const StorageVolumes* volumes) {
    g_volumes.store(volumes ? volumes : &g_machineVolumes);
}
