/*
 * Answers the storage policy's questions from folders instead of drives. The constructor makes one
 * folder per drive and then registers the object, and the destructor withdraws it. Root turns a
 * letter into a folder, and Find goes the other way by matching a path against those roots, which
 * is how FreeBytes and DriveOf recognise a mapped path.
 */
#include "tests/installer/server/support/mapped_volumes.h"

#include <windows.h>

namespace testsupport {

MappedVolumes::MappedVolumes(const std::vector<Drive>& drives, wchar_t systemLetter)
    : m_drives(drives), m_systemLetter(systemLetter) {
    for (const Drive& drive : m_drives) CreateDirectoryW(Root(drive.letter).c_str(), nullptr);
    SetStorageVolumes(this);
}

MappedVolumes::~MappedVolumes() {
    // This body runs before m_scratch and m_drives are destroyed.
    SetStorageVolumes(nullptr);
}

std::wstring MappedVolumes::Root(wchar_t letter) const {
    return m_scratch.Path() + L"drive_" + std::wstring(1, letter) + L"\\";
}

void MappedVolumes::SetFree(wchar_t letter, uint64_t freeBytes) {
    for (Drive& drive : m_drives)
        if (drive.letter == letter) drive.freeBytes = freeBytes;
}

// Root's closing backslash keeps the match to whole folder names: scratch\drive_C\x matches C,
// while scratch\drive_C without the backslash gives null. The comparison is case-sensitive.
const MappedVolumes::Drive* MappedVolumes::Find(const std::wstring& path) const {
    for (const Drive& drive : m_drives)
        if (path.compare(0, Root(drive.letter).size(), Root(drive.letter)) == 0) return &drive;
    return nullptr;
}

std::vector<std::wstring> MappedVolumes::FixedDrives() const {
    std::vector<std::wstring> roots;
    for (const Drive& drive : m_drives) roots.push_back(Root(drive.letter));
    return roots;
}

uint64_t MappedVolumes::FreeBytes(const std::wstring& path) const {
    const Drive* drive = Find(path);
    return drive ? drive->freeBytes : 0;
}

std::wstring MappedVolumes::WindowsFolder() const {
    return m_systemLetter ? Root(m_systemLetter) + L"Windows" : std::wstring();
}

std::wstring MappedVolumes::DriveOf(const std::wstring& path) const {
    const Drive* drive = Find(path);
    if (drive) return Root(drive->letter);
    // A path on no mapped drive keeps the machine's form, and DriveExists
    // refuses it: the test never reaches the real drive.
    return path.size() < 3 ? std::wstring() : path.substr(0, 3);
}

bool MappedVolumes::DriveExists(const std::wstring& root) const {
    for (const Drive& drive : m_drives)
        if (root == Root(drive.letter)) return true;
    return false;
}

}  // namespace testsupport
