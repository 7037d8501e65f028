#pragma once
// The files the elevated program keeps in its own folders (its logs, the
// analytics staging file, the track report's copy, the installers' logs) are
// reached by name and then judged through the handle that was opened: a link
// put at the name or at any level above it, or a second name given to some
// other file, is never written, renamed, deleted or read through. Windows
// and Wine both resolve every link of the road in a handle's final path; a
// hard link shows in the file's count of names.
#include <windows.h>

#include <string>

// Closes a handle when it goes out of scope.
class ScopedFileHandle {
public:
    explicit ScopedFileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~ScopedFileHandle() { Reset(); }
    ScopedFileHandle(const ScopedFileHandle&) = delete;
    ScopedFileHandle& operator=(const ScopedFileHandle&) = delete;
    ScopedFileHandle(ScopedFileHandle&& other) noexcept : m_handle(other.Release()) {}
    ScopedFileHandle& operator=(ScopedFileHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Release() {
        HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (Valid()) CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

// True when the opened file or folder lies at exactly path: its final path
// (every link of the road resolved) is path's own long form, it is no
// reparse point, and a file has no other name. Otherwise reason says what
// differs.
bool IsHandleAtPath(HANDLE handle, const std::wstring& path, std::string* reason = nullptr);

// CreateFileW of a file without following a link at its last level, kept
// only when IsHandleAtPath; FILE_FLAG_OPEN_REPARSE_POINT is added to flags.
// A refused file is closed again (a file this call created is deleted
// first) and INVALID_HANDLE_VALUE returned with ERROR_CANT_ACCESS_FILE.
HANDLE OpenPlainFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0,
                     std::string* reason = nullptr);

// Deletes the file at path through the handle it opens, only when it is a
// plain file there. True when it was deleted or nothing was at the name.
bool DeletePlainFile(const std::wstring& path, std::string* reason = nullptr);

// Deletes the file of a handle opened with DELETE access (by OpenPlainFile);
// it goes when the last handle to it is closed.
bool DeleteOpenedFile(HANDLE file);

// Gives the plain file at from the name to (never replacing a file there)
// through the handle it opens. False when from is no plain file or to is
// taken.
bool RenamePlainFile(const std::wstring& from, const std::wstring& to, std::string* reason = nullptr);

// Gives the plain file at from the name to, replacing the file there only
// when it is a plain file of that one name (or when nothing is there): a
// link, a folder or a file of other names keeps its place, and false is
// returned, as when from is no plain file.
bool ReplaceWithPlainFile(const std::wstring& from, const std::wstring& to, std::string* reason = nullptr);

// Opens the folder for listing, sharing reading only, so that nobody can
// rename, move or delete it, nor open it for writing (to turn it into a
// mount point) while it is held; files are still made and removed inside.
// Kept only when IsHandleAtPath; INVALID_HANDLE_VALUE otherwise.
HANDLE HoldFolder(const std::wstring& folder, std::string* reason = nullptr);
