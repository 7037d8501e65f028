#pragma once
// What the storage-folder policy knows about the machine's disks: the fixed
// drives, the bytes free on a volume, the Windows folder and the drive a path
// lies on. The machine answers by default; tests set a table of drives mapped
// to scratch folders, so that the policy never creates folders on real drives.
#include <cstdint>
#include <string>
#include <vector>

class StorageVolumes {
public:
    virtual ~StorageVolumes() = default;

    // Roots of the fixed drives ("C:\"), in drive order.
    virtual std::vector<std::wstring> FixedDrives() const;
    // Bytes available to the caller on the volume that holds path (the path
    // need not exist yet); 0 when it cannot be read.
    virtual uint64_t FreeBytes(const std::wstring& path) const;
    // The Windows folder, "" when it cannot be read.
    virtual std::wstring WindowsFolder() const;
    // The root of the drive the path names: its first three characters as they
    // stand; "" for a shorter path.
    virtual std::wstring DriveOf(const std::wstring& path) const;
    // Whether the drive root exists.
    virtual bool DriveExists(const std::wstring& root) const;
};

// The volumes the policy asks; the machine's own unless a test set others.
const StorageVolumes& GetStorageVolumes();
// For tests: the table to ask from now on (not owned); null restores the
// machine's. Set it before the code under test runs.
void SetStorageVolumes(const StorageVolumes* volumes);
