/*
 * Opens, deletes and renames files by bare name relative to a handle of their folder, so that the
 * folder's path is not walked again between the check and the use. HeldFolder::Hold opens every
 * level from the drive's root down and keeps the handles until the object goes. Open does the real
 * work through CreateRelative and accepts a file only when IsHandleAtPath confirms it; Delete and
 * Move start from a handle it returned. The functions that take whole paths split them and get
 * their folder from HeldFolderFor, which prefers one stored by KeepHeldFolder. Failures are told
 * through the last error and an optional reason.
 */
#include "foundation/system/held_folder.h"

#include <winternl.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "foundation/system/plain_file.h"
#include "foundation/system/plain_file_parts.h"
#include "foundation/system/text_convert.h"

namespace {

// Called just before each native open, create and rename; null means no hook. Atomic, since it may
// be set while other threads work with files.
std::atomic<HeldFolderCallHook> g_callHook{nullptr};

// STATUS_OBJECT_NAME_COLLISION (ntstatus.h clashes with windows.h).
const NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035L);
// STATUS_FILE_IS_A_DIRECTORY: a folder, or a link to one, at a file's name.
const NTSTATUS kIsAFolder = static_cast<NTSTATUS>(0xC00000BAL);

using plainfile::CanCreate;
using plainfile::SamePath;
using plainfile::SetReason;

// Leaves empty text empty instead of making it "\", so Hold turns it down as not being on a drive.
std::wstring WithTrailingBackslash(const std::wstring& folder) {
    return (folder.empty() || folder.back() == L'\\') ? folder : folder + L"\\";
}

// A bare file name: nothing that would lead out of the folder.
bool IsBareName(const std::wstring& name) {
    // The colon is refused along with the separators because it would name a drive or an alternate
    // data stream, as in "a.txt:b".
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

void CallHook(const std::wstring& folder, const std::wstring& name, HeldFolderCall call) {
    // The hook is loaded once into a local, so clearing it from another thread cannot make it null
    // between the test and the call.
    if (const HeldFolderCallHook hook = g_callHook.load()) hook(folder, name, call);
}

// The native calls, looked up in ntdll (always mapped): the program imports
// nothing but kernel32 and the C runtime at load time.
struct NativeCalls {
    // A member stays null when ntdll has no such export, so each use tests it first and falls back
    // to kNoCall or a general error.
    decltype(&::NtCreateFile) createFile = nullptr;
    decltype(&::NtSetInformationFile) setInformation = nullptr;
    decltype(&::RtlNtStatusToDosError) toError = nullptr;
};

const NativeCalls& Native() {
    // Looked up on first use; the language makes the initialisation of a local static happen once
    // even when several threads arrive together.
    static const NativeCalls calls = [] {
        NativeCalls found;
        if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
            found.createFile = reinterpret_cast<decltype(&::NtCreateFile)>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
            found.setInformation = reinterpret_cast<decltype(&::NtSetInformationFile)>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
            found.toError = reinterpret_cast<decltype(&::RtlNtStatusToDosError)>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
        }
        return found;
    }();
    return calls;
}

// STATUS_PROCEDURE_NOT_FOUND, when ntdll lacks a call.
const NTSTATUS kNoCall = static_cast<NTSTATUS>(0xC000007AL);

DWORD ToError(NTSTATUS status) {
    // Turns a native status into the Win32 error that callers read with GetLastError. Without the
    // translator every status becomes the same general access error.
    return Native().toError ? Native().toError(status) : ERROR_CANT_ACCESS_FILE;
}

// NtCreateFile of name relative to the folder handle, a link at the name
// opened as itself; synchronous, like a handle of CreateFileW.
NTSTATUS CreateRelative(HANDLE folder, const std::wstring& name, DWORD access, DWORD share, ULONG disposition,
                        HANDLE* file) {
    // The lengths of a UNICODE_STRING count bytes without a terminator: "a.txt" has 5 characters
    // and gives 10.
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name.c_str());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    // The folder handle goes in as the root directory, so the system looks the name up in that
    // very folder, wherever its path leads by now. Letter case is ignored, as with ordinary Win32
    // opens.
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io = {};
    *file = INVALID_HANDLE_VALUE;
    HANDLE opened = nullptr;
    if (!Native().createFile) return kNoCall;
    // Synchronous handles need SYNCHRONIZE, and the attribute right lets the handle be examined
    // later even when the caller asked for no access or only DELETE. FILE_NON_DIRECTORY_FILE makes
    // a folder at the name fail, and FILE_OPEN_REPARSE_POINT opens a link itself and not its
    // target.
    const NTSTATUS status =
        Native().createFile(&opened, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr,
                     FILE_ATTRIBUTE_NORMAL, share, disposition,
                     FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (NT_SUCCESS(status)) *file = opened;
    return status;
}

// Two handles are the same file when the volume serial number and both halves of the file index
// agree. If either query fails the answer is false, so the caller deletes nothing on a doubt.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first = {};
    BY_HANDLE_FILE_INFORMATION second = {};
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// Lets a failing path set the error and return in one statement, in the manner of CreateFileW.
HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// The lock guards the list, not the folders in it; a caller that took a shared pointer goes on
// using it without the lock.
struct Kept {
    std::mutex lock;
    std::vector<std::shared_ptr<HeldFolder>> folders;
};

Kept& TheKept() {
    // Never destroyed: the download threads may still reach files at exit.
    static Kept* kept = new Kept;
    return *kept;
}

// The folder (with its backslash) and the file name of a path.
bool Split(const std::wstring& path, std::wstring* folder, std::wstring* name) {
    // "C:\A\b.txt" becomes "C:\A\" and "b.txt". A path that ends with a backslash leaves an empty
    // name and fails. The outputs may be written even when the result is false.
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return false;
    *folder = path.substr(0, slash + 1);
    *name = path.substr(slash + 1);
    return IsBareName(*name);
}

}  // namespace

HeldFolder::HeldFolder(std::wstring path, std::vector<HANDLE> levels)
    : m_path(std::move(path)), m_levels(std::move(levels)) {}

HeldFolder::~HeldFolder() {
    // The object owns its level handles; closing them ends the hold on the whole road. Shared
    // pointers keep this from happening while a caller still works in the folder.
    for (HANDLE level : m_levels) CloseHandle(level);
}

std::shared_ptr<HeldFolder> HeldFolder::Hold(const std::wstring& folder, std::string* reason) {
    const std::wstring path = WithTrailingBackslash(folder);
    // Needs at least "C:\", which is three characters. A network path such as "\\server\share"
    // fails on its second character, and a relative path fails as well.
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') {
        SetReason(reason, "not on a drive: [" + UnicodeToAnsi(path) + "]");
        SetLastError(ERROR_BAD_PATHNAME);
        return nullptr;
    }
    std::vector<HANDLE> levels;
    // The drive's root first, then each level below it, so that every level
    // is judged while the one above it cannot be moved.
    for (size_t end = 2; end != std::wstring::npos && end < path.size(); end = path.find(L'\\', end + 1)) {
        const HANDLE level = HoldFolder(path.substr(0, end + 1), reason);
        if (level == INVALID_HANDLE_VALUE) {
            // Saved before the clean-up, because closing the upper levels may overwrite it. A
            // failure that left no error code still reports one, so callers never read success
            // after a null result.
            const DWORD error = GetLastError();
            for (HANDLE held : levels) CloseHandle(held);
            SetLastError(error == ERROR_SUCCESS ? ERROR_CANT_ACCESS_FILE : error);
            return nullptr;
        }
        levels.push_back(level);
    }
    // The handles move into the object, and from here its destructor closes them.
    return std::shared_ptr<HeldFolder>(new HeldFolder(path, std::move(levels)));
}

HANDLE HeldFolder::Open(const std::wstring& name, DWORD access, DWORD share, DWORD disposition,
                        std::string* reason) const {
    // Refused before any system call: a name with a separator could lead out of the held folder.
    if (!IsBareName(name)) {
        SetReason(reason, "no file name: [" + UnicodeToAnsi(name) + "]");
        return Fail(ERROR_INVALID_NAME);
    }
    const std::wstring path = m_path + name;
    // Opening and creating are separate steps, so another program may make the file in between.
    // The second pass then opens that file; if it is gone again and creation collides once more,
    // the loop ends with an error instead of trying forever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (disposition != CREATE_NEW) {
            HANDLE file = INVALID_HANDLE_VALUE;
            CallHook(m_path, name, HeldFolderCall::kOpen);
            // Whatever the caller's disposition, an existing file is only opened here. Emptying
            // waits until the handle has been judged.
            const NTSTATUS status = CreateRelative(Handle(), name, access, share, FILE_OPEN, &file);
            if (NT_SUCCESS(status)) {
                ScopedFileHandle opened(file);
                // Judged before anything in it changes: CREATE_ALWAYS would
                // empty a file that lies elsewhere.
                if (!IsHandleAtPath(opened.Get(), path, reason)) return Fail(ERROR_CANT_ACCESS_FILE);
                // The handle is fresh and its position is 0, so setting the end of file there cuts
                // the file to nothing. This needs write access from the caller.
                if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && !SetEndOfFile(opened.Get())) {
                    const DWORD error = GetLastError();
                    SetReason(reason, "cannot be emptied, err=[" + std::to_string(error) + "]");
                    return Fail(error);
                }
                // Matches CreateFileW, where a caller that could have created the file learns from
                // ERROR_ALREADY_EXISTS that it was there before.
                SetLastError(CanCreate(disposition) ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
                return opened.Release();
            }
            const DWORD error = status == kIsAFolder ? ERROR_CANT_ACCESS_FILE : ToError(status);
            // Only a missing file together with a disposition that may create goes on to the
            // creation below. A folder at the name was given another error above, so it is never
            // taken for a missing file.
            if (error != ERROR_FILE_NOT_FOUND || !CanCreate(disposition)) {
                SetReason(reason, "cannot be opened, err=[" + std::to_string(error) + "]");
                return Fail(error);
            }
        }
        HANDLE file = INVALID_HANDLE_VALUE;
        CallHook(m_path, name, HeldFolderCall::kCreate);
        // FILE_CREATE fails when the name is taken, so a file that appeared since the open above
        // is not used unjudged.
        const NTSTATUS status = CreateRelative(Handle(), name, access, share, FILE_CREATE, &file);
        if (NT_SUCCESS(status)) {
            ScopedFileHandle made(file);
            if (IsHandleAtPath(made.Get(), path, reason)) {
                SetLastError(ERROR_SUCCESS);
                return made.Release();
            }
            // Made in the held folder, which no longer lies at its path: taken
            // back through the same folder handle, only while the name there
            // is still that very file.
            HANDLE again = INVALID_HANDLE_VALUE;
            // A second handle is needed because the first has only the access the caller asked
            // for, which may not include DELETE.
            if (NT_SUCCESS(CreateRelative(Handle(), name, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          FILE_OPEN, &again))) {
                ScopedFileHandle found(again);
                if (SameFile(found.Get(), made.Get())) DeleteOpenedFile(found.Get());
            }
            return Fail(ERROR_CANT_ACCESS_FILE);
        }
        // As CreateFileW tells a name that is taken.
        const DWORD error = status == kNameCollision ? ERROR_FILE_EXISTS : ToError(status);
        // Made by someone else meanwhile: judged as an existing file.
        if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && disposition != CREATE_NEW) continue;
        // CREATE_NEW reaches this on its first pass when the name is taken, since an existing file
        // is then the failure the caller wants to hear about.
        SetReason(reason, "cannot be created, err=[" + std::to_string(error) + "]");
        return Fail(error);
    }
    SetReason(reason, "appears and disappears at=[" + UnicodeToAnsi(path) + "]");
    return Fail(ERROR_CANT_ACCESS_FILE);
}

bool HeldFolder::Delete(const std::wstring& name, std::string* reason) const {
    // Sharing everything lets the open succeed beside other handles that allow deletion. The file
    // is then deleted through the judged handle, not by its name.
    ScopedFileHandle file(Open(name, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                               reason));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        // A file that is not there counts as deleted, so the call can be repeated. Any other
        // failure to open returns false with the reason set by Open.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (!DeleteOpenedFile(file.Get())) {
        SetReason(reason, "cannot be deleted, err=[" + std::to_string(GetLastError()) + "]");
        return false;
    }
    return true;
}

// Renames inside the held folder through a handle to the file itself, so what was judged is what
// gets the new name. The target is checked here, the source name by Open. With replace false an
// existing target makes the native rename fail.
bool HeldFolder::Move(const std::wstring& from, const std::wstring& to, bool replace, std::string* reason) const {
    if (!IsBareName(to)) {
        SetReason(reason, "no file name: [" + UnicodeToAnsi(to) + "]");
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    ScopedFileHandle file(Open(from, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                               reason));
    if (!file.Valid()) return false;
    if (replace) {
        // Only a plain file of its own name is replaced: a link there, a
        // folder or a second name of another file keeps its place.
        ScopedFileHandle old(Open(to, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                  reason));
        if (!old.Valid()) {
            const DWORD error = GetLastError();
            // A missing target is fine, as there is nothing to replace; everything else stops the
            // move before a name has changed.
            if (error != ERROR_FILE_NOT_FOUND) {
                if (reason && reason->empty()) *reason = "no plain file at=[" + UnicodeToAnsi(m_path + to) + "]";
                SetLastError(error);
                return false;
            }
        }
    }
    const size_t bytes = to.size() * sizeof(wchar_t);
    // The structure ends in a one-character name array, so the buffer is its size plus the bytes
    // of the new name, which is a little more than needed. The name carries no terminator, as its
    // length is given separately.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + bytes, 0);
    FILE_RENAME_INFORMATION* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    // The new name is taken in the held folder, never from a path read again.
    info->RootDirectory = Handle();
    info->FileNameLength = static_cast<ULONG>(bytes);
    std::memcpy(info->FileName, to.c_str(), bytes);
    CallHook(m_path, to, HeldFolderCall::kRename);
    IO_STATUS_BLOCK io = {};
    const NTSTATUS status = Native().setInformation
                                ? Native().setInformation(file.Get(), &io, info, static_cast<ULONG>(buffer.size()),
                                                          FileRenameInformation)
                                : kNoCall;
    if (!NT_SUCCESS(status)) {
        const DWORD error = ToError(status);
        SetReason(reason, "cannot be renamed, err=[" + std::to_string(error) + "]");
        SetLastError(error);
        return false;
    }
    return true;
}

// Keeps a folder held until ForgetHeldFolders, so later calls by path find it in HeldFolderFor
// without opening its levels again. A null pointer is ignored.
void KeepHeldFolder(const std::shared_ptr<HeldFolder>& folder) {
    if (!folder) return;
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> guard(kept.lock);
    // One hold per folder is enough: a later one of the same path goes.
    for (const auto& held : kept.folders)
        if (held == folder || SamePath(held->Path(), folder->Path())) return;
    kept.folders.push_back(folder);
}

// Looks among the kept folders first and otherwise makes a new hold. The new one is not added to
// the list and ends with the caller's last pointer. The lock is released before Hold runs, so slow
// disk access does not block other threads.
std::shared_ptr<HeldFolder> HeldFolderFor(const std::wstring& folder, std::string* reason) {
    const std::wstring path = WithTrailingBackslash(folder);
    {
        Kept& kept = TheKept();
        std::lock_guard<std::mutex> guard(kept.lock);
        for (const auto& held : kept.folders)
            if (SamePath(held->Path(), path)) return held;
    }
    return HeldFolder::Hold(path, reason);
}

void ForgetHeldFolders() {
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> guard(kept.lock);
    // Drops only the list's own pointers: a folder still in use by another thread stays held until
    // that use ends.
    kept.folders.clear();
}

HANDLE OpenHeldFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, std::string* reason) {
    std::wstring folder;
    std::wstring name;
    if (!Split(path, &folder, &name)) {
        SetReason(reason, "no file path: [" + UnicodeToAnsi(path) + "]");
        return Fail(ERROR_INVALID_NAME);
    }
    const std::shared_ptr<HeldFolder> held = HeldFolderFor(folder, reason);
    if (!held) {
        const DWORD error = GetLastError();
        // A missing folder is reported as a missing path, so the caller can tell it from a missing
        // file in a folder that exists. Every other failure to hold becomes one general access
        // error.
        return Fail(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND
                                                                                    : ERROR_CANT_ACCESS_FILE);
    }
    // The hold may end when this function returns, yet the file handle stays valid, as it no
    // longer depends on the folder's handle.
    return held->Open(name, access, share, disposition, reason);
}

bool DeleteHeldFile(const std::wstring& path, std::string* reason) {
    std::wstring folder;
    std::wstring name;
    if (!Split(path, &folder, &name)) {
        SetReason(reason, "no file path: [" + UnicodeToAnsi(path) + "]");
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const std::shared_ptr<HeldFolder> held = HeldFolderFor(folder, reason);
    if (!held) {
        // No folder there: no file either.
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return held->Delete(name, reason);
}

// Both paths must name the same folder, because the rename works inside one held folder: "C:\A\x"
// to "C:\A\y" passes, "C:\A\x" to "C:\B\x" does not.
bool MoveHeldFile(const std::wstring& from, const std::wstring& to, bool replace, std::string* reason) {
    std::wstring folder;
    std::wstring fromName;
    std::wstring toFolder;
    std::wstring toName;
    if (!Split(from, &folder, &fromName) || !Split(to, &toFolder, &toName) || !SamePath(folder, toFolder)) {
        SetReason(reason, "not two names in one folder: [" + UnicodeToAnsi(from) + "], [" + UnicodeToAnsi(to) + "]");
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return false;
    }
    const std::shared_ptr<HeldFolder> held = HeldFolderFor(folder, reason);
    if (!held) {
        // Any failure to hold the folder, a missing one included, is reported as the same access
        // error; the reason tells more.
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    return held->Move(fromName, toName, replace, reason);
}

void SetHeldFolderCallHook(HeldFolderCallHook hook) { g_callHook.store(hook); }
