#include "uiframework/core/resources/skin_file_source.h"

#include <windows.h>

namespace SkinUI {

namespace {

// Closes a Win32 file handle when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

SkinFileStatus ReadFolderFile(const CUIString& path, unsigned long maxSize, std::vector<unsigned char>& bytes) {
    FileHandle file(CreateFileW(path.GetData(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return SKINFILE_CANNOT_OPEN;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) return SKINFILE_SHORT_READ;
    if (size.QuadPart == 0) return SKINFILE_EMPTY;
    if ((maxSize && static_cast<ULONGLONG>(size.QuadPart) > maxSize) || size.QuadPart > 0x7fffffff) {
        return SKINFILE_TOO_LARGE;
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
        bytes.clear();
        return SKINFILE_SHORT_READ;
    }
    return SKINFILE_OK;
}

}  // namespace

CUIString& CSkinFileSource::ResourcePath() {
    static CUIString path;
    return path;
}

void CSkinFileSource::SetResourcePath(const wchar_t* path) {
    CUIString& stored = ResourcePath();
    stored = path;
    int length = stored.GetLength();
    if (length > 0 && stored.GetAt(length - 1) != L'\\' && stored.GetAt(length - 1) != L'/') stored += L'\\';
}

const wchar_t* CSkinFileSource::GetResourcePath() {
    return ResourcePath().GetData();
}

SkinFileStatus CSkinFileSource::ReadSkinFile(const wchar_t* name, unsigned long maxSize,
                                             std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (!name) return SKINFILE_CANNOT_OPEN;
    return ReadFolderFile(ResourcePath() + name, maxSize, bytes);
}

}  // namespace SkinUI
