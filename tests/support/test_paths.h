#pragma once
// Paths for test programs that run under Wine: the build machine's folders are
// reached through drive Z:, and every test gets a fresh scratch folder.
#include <string>

namespace testsupport {

// "/a/b" -> L"Z:\\a\\b".
std::wstring WinePath(const std::string& unixPath);

// The project's test CA folder (made by the harness) as a Windows path.
std::wstring TestCaDir();

// Removes the folder with everything in it; a trailing backslash is allowed.
void DeleteFolderTree(const std::wstring& folder);

// A new empty folder under the Windows temporary folder, removed with its
// contents when the object goes out of scope.
class ScratchDir {
public:
    ScratchDir();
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
// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);

}  // namespace testsupport
