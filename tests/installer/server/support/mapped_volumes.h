#pragma once
// Drives of a storage-policy test: each drive letter is a folder under one
// scratch folder with a free-space figure of the test's choosing, and the
// Windows folder lies on one of them. Installed as the policy's volumes for
// the object's lifetime, so no test creates folders on a real drive.
#include <cstdint>
#include <string>
#include <vector>

#include "installer/storage_volumes.h"
#include "tests/support/test_paths.h"

namespace testsupport {

class MappedVolumes : public StorageVolumes {
public:
    struct Drive {
        wchar_t letter;
        uint64_t freeBytes;
    };

    // systemLetter: the drive of the Windows folder (0: none can be read).
    MappedVolumes(const std::vector<Drive>& drives, wchar_t systemLetter);
    ~MappedVolumes() override;
    MappedVolumes(const MappedVolumes&) = delete;
    MappedVolumes& operator=(const MappedVolumes&) = delete;

    // The folder that stands for the drive's root, ending in a backslash
    // (also for a letter that is not one of the drives).
    std::wstring Root(wchar_t letter) const;
    void SetFree(wchar_t letter, uint64_t freeBytes);

    std::vector<std::wstring> FixedDrives() const override;
    uint64_t FreeBytes(const std::wstring& path) const override;
    std::wstring WindowsFolder() const override;
    std::wstring DriveOf(const std::wstring& path) const override;
    bool DriveExists(const std::wstring& root) const override;

private:
    const Drive* Find(const std::wstring& path) const;

    ScratchDir m_scratch;
    std::vector<Drive> m_drives;
    wchar_t m_systemLetter;
};

}  // namespace testsupport
