#include "uiframework/core/resources/skin_file_source.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "uiframework/core/base/text_conversion.h"
#include "uiframework/core/resources/zip_archive.h"

namespace SkinUI {

namespace {

const wchar_t kMemoryZipName[] = L"membuffer";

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

// A zip entry is inflated in blocks of this size into a buffer that grows
// with what arrives.
const size_t kZipReadBlock = 256 * 1024;

bool TooLarge(ULONGLONG size, unsigned long maxSize) {
    return size > (maxSize ? maxSize : kMaxSkinFileBytes);
}

void Discard(std::vector<unsigned char>& bytes) {
    std::vector<unsigned char>().swap(bytes);
}

bool Allocate(std::vector<unsigned char>& bytes, ULONGLONG size) {
    try {
        bytes.resize(static_cast<size_t>(size));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

SkinFileStatus ReadFolderFile(const CUIString& path, unsigned long maxSize, std::vector<unsigned char>& bytes) {
    FileHandle file(CreateFileW(path.GetData(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return SKINFILE_CANNOT_OPEN;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) return SKINFILE_SHORT_READ;
    if (size.QuadPart == 0) return SKINFILE_EMPTY;
    if (TooLarge(static_cast<ULONGLONG>(size.QuadPart), maxSize)) return SKINFILE_TOO_LARGE;
    if (!Allocate(bytes, static_cast<ULONGLONG>(size.QuadPart))) return SKINFILE_NO_MEMORY;
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
        Discard(bytes);
        return SKINFILE_SHORT_READ;
    }
    return SKINFILE_OK;
}

SkinFileStatus ReadZipEntry(ZipHandle* zip, const wchar_t* name, unsigned long maxSize,
                            std::vector<unsigned char>& bytes) {
    CUIString entryName(name);
    entryName.Replace(L"\\", L"/");
    int index = -1;
    ZipEntryInfo entry;
    if (FindZipItem(zip, entryName.GetData(), true, &index, &entry) != ZIP_OK) return SKINFILE_NOT_IN_ZIP;
    if (entry.uncompressedSize == 0) return SKINFILE_EMPTY;
    if (TooLarge(entry.uncompressedSize, maxSize)) return SKINFILE_TOO_LARGE;
    // The size is the entry's claim: the buffer grows only with the data
    // that really arrives, so a small entry claiming much costs little.
    const size_t claimed = static_cast<size_t>(entry.uncompressedSize);
    for (;;) {
        const size_t had = bytes.size();
        const size_t block = std::min(kZipReadBlock, claimed - had);
        if (!Allocate(bytes, had + block)) {
            Discard(bytes);
            return SKINFILE_NO_MEMORY;
        }
        // Only ZIP_OK says that the whole entry arrived with its CRC right;
        // ZIP_MORE_DATA that this block is full and more follows.
        const unsigned result = UnzipItem(zip, index, bytes.data() + had, static_cast<unsigned>(block));
        if (result == ZIP_OK && bytes.size() == claimed) return SKINFILE_OK;
        if (result != ZIP_MORE_DATA || bytes.size() >= claimed) {
            Discard(bytes);
            return SKINFILE_UNZIP_FAILED;
        }
    }
}

}  // namespace

// The kept-open zip reader has one current entry: the UI thread loads images
// from it while dialogs on worker threads read their skin files, so every use
// of it, and every change of the settings a read depends on, holds the lock.
struct CSkinFileSource::Settings {
    std::mutex lock;
    CUIString resourcePath;
    CUIString zipName;
    CUIString zipPassword;
    bool cachedZip = false;
    ZipHandle* zip = nullptr;  // the kept-open zip
    HINSTANCE resourceInstance = nullptr;

    void CloseZip() {
        if (zip) SkinUI::CloseZip(zip);
        zip = nullptr;
    }
};

CSkinFileSource::Settings& CSkinFileSource::Get() {
    static Settings settings;
    return settings;
}

void CSkinFileSource::SetResourcePath(const wchar_t* path) {
    std::lock_guard<std::mutex> guard(Get().lock);
    CUIString& stored = Get().resourcePath;
    stored = path;
    int length = stored.GetLength();
    if (length > 0 && stored.GetAt(length - 1) != L'\\' && stored.GetAt(length - 1) != L'/') stored += L'\\';
}

const wchar_t* CSkinFileSource::GetResourcePath() {
    return Get().resourcePath.GetData();
}

bool CSkinFileSource::SetResourceZip(const void* data, unsigned long size, const wchar_t* password) {
    Settings& settings = Get();
    std::lock_guard<std::mutex> guard(settings.lock);
    if (settings.zipName == kMemoryZipName) return settings.zip != nullptr;
    settings.CloseZip();
    settings.zipName = kMemoryZipName;
    settings.cachedZip = true;
    settings.zipPassword = password;
    settings.zip = OpenZipFromMemory(data, size, WideToAnsi(password).c_str());
    return settings.zip != nullptr;
}

void CSkinFileSource::SetResourceZip(const wchar_t* name, bool cached, const wchar_t* password) {
    Settings& settings = Get();
    std::lock_guard<std::mutex> guard(settings.lock);
    if (settings.zipName == name && settings.cachedZip == cached) return;
    settings.CloseZip();
    settings.zipName = name;
    settings.cachedZip = cached;
    settings.zipPassword = password;
    if (cached && !settings.zipName.IsEmpty()) {
        CUIString path = settings.resourcePath + settings.zipName;
        settings.zip = OpenZipFile(path.GetData(), WideToAnsi(password).c_str());
    }
}

const wchar_t* CSkinFileSource::GetResourceZip() {
    return Get().zipName.GetData();
}

ZipHandle* CSkinFileSource::GetResourceZipHandle() {
    return Get().zip;
}

const wchar_t* CSkinFileSource::GetResourceZipPassword() {
    return Get().zipPassword.GetData();
}

bool CSkinFileSource::IsCachedResourceZip() {
    return Get().cachedZip;
}

void CSkinFileSource::SetResourceInstance(HINSTANCE instance) {
    Get().resourceInstance = instance;
}

HINSTANCE CSkinFileSource::GetResourceInstance() {
    return Get().resourceInstance;
}

HINSTANCE CSkinFileSource::GetResourceModule() {
    HINSTANCE instance = Get().resourceInstance;
    return instance ? instance : GetModuleHandleW(nullptr);
}

SkinFileStatus CSkinFileSource::ReadSkinFile(const wchar_t* name, unsigned long maxSize,
                                             std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (!name) return SKINFILE_CANNOT_OPEN;
    Settings& settings = Get();
    // Held for the whole read, also of the folder or of a zip opened for this
    // read alone: they read the settings, and the zip layer's last-error
    // record is shared.
    std::lock_guard<std::mutex> guard(settings.lock);
    if (settings.zipName.IsEmpty()) return ReadFolderFile(settings.resourcePath + name, maxSize, bytes);

    ZipHandle* zip = settings.zip;
    bool openedForThisRead = false;
    if (!zip) {
        CUIString path = settings.resourcePath + settings.zipName;
        zip = OpenZipFile(path.GetData(), WideToAnsi(settings.zipPassword.GetData()).c_str());
        if (!zip) return SKINFILE_ZIP_CANNOT_OPEN;
        openedForThisRead = true;
    }
    SkinFileStatus status = ReadZipEntry(zip, name, maxSize, bytes);
    if (openedForThisRead) CloseZip(zip);
    return status;
}

SkinFileStatus CSkinFileSource::ReadSkinFileOrPath(const wchar_t* name, unsigned long maxSize,
                                                   std::vector<unsigned char>& bytes) {
    SkinFileStatus status = ReadSkinFile(name, maxSize, bytes);
    if (status == SKINFILE_OK || !name || !*name) return status;
    return ReadFolderFile(CUIString(name), maxSize, bytes);
}

}  // namespace SkinUI
