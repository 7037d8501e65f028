#pragma once
// Paths for test programs that run under Wine: the build machine's folders are
// reached through drive Z:, and every test gets a fresh scratch folder.
#include <string>
#include <vector>

namespace testsupport {

// "/a/b" -> L"Z:\\a\\b".
std::wstring WinePath(const std::string& unixPath);

// The project's test CA folder (made by the harness) as a Windows path.
std::wstring TestCaDir();

// Removes the folder with everything in it; a trailing backslash is allowed.
void DeleteFolderTree(const std::wstring& folder);

// The drive that the test prefix keeps for folders a test chooses in the
// shell's folder picker (L"P:\\"), or the temporary folder where the prefix
// has no such drive. The picker fills its tree one folder level at a time,
// with every entry's icon and attributes: on this small drive it reaches a
// chosen folder in a few steps, where a walk down the temporary folder of a
// long test run (or the build machine's whole file system under Z:) takes as
// long as the machine is busy.
std::wstring PickerDrive();

// A new empty folder under the Windows temporary folder (or the given
// parent), removed with its contents when the object goes out of scope.
class ScratchDir {
public:
    ScratchDir();
    explicit ScratchDir(const std::wstring& parent);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::wstring& Path() const { return m_path; }       // with trailing backslash
    std::wstring File(const std::wstring& name) const { return m_path + name; }

private:
    std::wstring m_path;
};

// Writes bytes to a file, replacing it; false on failure.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// The names of the files (not folders) directly in folder (with its trailing
// backslash), sorted; empty when there are none.
std::vector<std::wstring> FileNamesIn(const std::wstring& folder);

// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);

}  // namespace testsupport
