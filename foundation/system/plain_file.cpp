#include "foundation/system/plain_file.h"

#include <cstring>
#include <vector>

#include "foundation/system/plain_file_parts.h"
#include "foundation/system/text_convert.h"

namespace {

using plainfile::CanCreate;
using plainfile::SamePath;
using plainfile::SetReason;

std::wstring WithoutLongPrefix(std::wstring path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0 || path.compare(0, 4, L"\\??\\") == 0) return path.substr(4);
    return path;
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
    // "C:\" keeps its backslash: "C:" would name the drive's current folder.
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// The path with every level in its long form (a temporary folder is often
// given in short names), as far as the levels exist.
std::wstring LongForm(const std::wstring& path) {
    const DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::vector<wchar_t> buffer(size + 1);
    const DWORD length = GetLongPathNameW(path.c_str(), buffer.data(), size + 1);
    return length > 0 && length <= size ? std::wstring(buffer.data(), length) : path;
}

std::wstring FinalPath(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::wstring();
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
    return std::wstring();
}

bool CanOpenExisting(DWORD disposition) { return disposition != CREATE_NEW; }

bool MarkDeleted(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

HANDLE Refuse(HANDLE handle) {
    CloseHandle(handle);
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
}

// Takes back a file this process has just made at a place other than the one
// it named (through a link above the name): found again where it lies, and
// deleted only when it is still that very file.
HANDLE RefuseCreated(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION made = {};
    const bool known = GetFileInformationByHandle(handle, &made) != FALSE;
    const std::wstring lies = FinalPath(handle);
    CloseHandle(handle);
    if (known && !lies.empty()) {
        HANDLE again = CreateFileW(lies.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        BY_HANDLE_FILE_INFORMATION found = {};
        if (again != INVALID_HANDLE_VALUE) {
            if (GetFileInformationByHandle(again, &found) &&
                found.dwVolumeSerialNumber == made.dwVolumeSerialNumber &&
                found.nFileIndexHigh == made.nFileIndexHigh && found.nFileIndexLow == made.nFileIndexLow)
                MarkDeleted(again);
            CloseHandle(again);
        }
    }
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool IsHandleAtPath(HANDLE handle, const std::wstring& path, std::string* reason) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info)) {
        SetReason(reason, "unreadable, err=[" + std::to_string(GetLastError()) + "]");
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        SetReason(reason, "a link at=[" + UnicodeToAnsi(path) + "]");
        return false;
    }
    // A second name may lie anywhere on the volume: writing through one
    // would change a file of someone else's.
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nNumberOfLinks != 1) {
        SetReason(reason, "a file of " + std::to_string(info.nNumberOfLinks) + " names at=[" + UnicodeToAnsi(path) + "]");
        return false;
    }
    const std::wstring final = WithoutTrailingBackslash(WithoutLongPrefix(FinalPath(handle)));
    // A final path is in long form already: the path's own long form (a
    // walk of every level, slow under Wine) is needed only when they differ.
    const std::wstring given = WithoutTrailingBackslash(WithoutLongPrefix(path));
    if (!final.empty() && SamePath(final, given)) return true;
    const std::wstring expected = WithoutTrailingBackslash(LongForm(WithoutLongPrefix(path)));
    if (final.empty() || !SamePath(final, expected)) {
        SetReason(reason, "reached through a link: at=[" + UnicodeToAnsi(expected) + "], lies at=[" + UnicodeToAnsi(final) + "]");
        return false;
    }
    return true;
}

HANDLE OpenPlainFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                     std::string* reason) {
    const DWORD openFlags = flags | FILE_FLAG_OPEN_REPARSE_POINT;
    // An existing file is opened as it is and judged before anything in it
    // changes: CREATE_ALWAYS would empty a foreign file reached through a link.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (CanOpenExisting(disposition)) {
            HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, openFlags, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                if (!IsHandleAtPath(file, path, reason)) return Refuse(file);
                if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && !SetEndOfFile(file)) {
                    const DWORD error = GetLastError();
                    SetReason(reason, "cannot be emptied, err=[" + std::to_string(error) + "]");
                    CloseHandle(file);
                    SetLastError(error);
                    return INVALID_HANDLE_VALUE;
                }
                SetLastError(CanCreate(disposition) ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
                return file;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND || !CanCreate(disposition)) {
                SetReason(reason, "cannot be opened, err=[" + std::to_string(error) + "]");
                SetLastError(error);
                return INVALID_HANDLE_VALUE;
            }
        }
        // A new file only: CREATE_NEW fails on any name that is taken, a
        // link to nowhere included, and never creates through the last level.
        HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, CREATE_NEW,
                                  openFlags | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            if (!IsHandleAtPath(file, path, reason)) return RefuseCreated(file);
            SetLastError(ERROR_SUCCESS);
            return file;
        }
        const DWORD error = GetLastError();
        // Made by someone else meanwhile: judge it as an existing file.
        if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && CanOpenExisting(disposition)) continue;
        SetReason(reason, "cannot be created, err=[" + std::to_string(error) + "]");
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    SetReason(reason, "appears and disappears at=[" + UnicodeToAnsi(path) + "]");
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
}

bool DeleteOpenedFile(HANDLE file) { return MarkDeleted(file); }

bool DeletePlainFile(const std::wstring& path, std::string* reason) {
    ScopedFileHandle file(OpenPlainFile(path, DELETE | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, 0,
                                        reason));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (!MarkDeleted(file.Get())) {
        SetReason(reason, "cannot be deleted, err=[" + std::to_string(GetLastError()) + "]");
        return false;
    }
    return true;
}

namespace {

bool RenameByHandle(const std::wstring& from, const std::wstring& to, bool replace, std::string* reason) {
    ScopedFileHandle file(OpenPlainFile(from, DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, 0,
                                        reason));
    if (!file.Valid()) return false;
    // The system takes the new name in its own form, a full path.
    const std::wstring target = L"\\??\\" + WithoutLongPrefix(to);
    const size_t bytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes + sizeof(wchar_t), 0);
    FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(info->FileName, target.c_str(), bytes);
    if (!SetFileInformationByHandle(file.Get(), FileRenameInfo, info, static_cast<DWORD>(buffer.size()))) {
        SetReason(reason, "cannot be renamed, err=[" + std::to_string(GetLastError()) + "]");
        return false;
    }
    return true;
}

}  // namespace

bool RenamePlainFile(const std::wstring& from, const std::wstring& to, std::string* reason) {
    return RenameByHandle(from, to, false, reason);
}

bool ReplaceWithPlainFile(const std::wstring& from, const std::wstring& to, std::string* reason) {
    // Only a plain file of its own name is replaced: a link there, a folder
    // or a second name of another file keeps its place.
    ScopedFileHandle old(OpenPlainFile(to, FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, 0,
                                       reason));
    if (!old.Valid()) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            if (reason && reason->empty()) *reason = "no plain file at=[" + UnicodeToAnsi(to) + "]";
            return false;
        }
        if (reason) reason->clear();
    } else {
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!GetFileInformationByHandle(old.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            SetReason(reason, "no plain file at=[" + UnicodeToAnsi(to) + "]");
            return false;
        }
    }
    old.Reset();
    return RenameByHandle(from, to, true, reason);
}

HANDLE HoldFolder(const std::wstring& folder, std::string* reason) {
    const std::wstring path = WithoutTrailingBackslash(folder);
    // Sharing reading only: a program that may write the folder could
    // otherwise open it for writing and, while it is empty, turn it into a
    // mount point. Creating a file inside opens no handle to the folder.
    HANDLE handle = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetReason(reason, "cannot be held, err=[" + std::to_string(GetLastError()) + "]");
        return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetReason(reason, "no folder at=[" + UnicodeToAnsi(path) + "]");
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    if (!IsHandleAtPath(handle, path, reason)) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}
