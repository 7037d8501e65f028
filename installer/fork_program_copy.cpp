#include "installer/fork_program_copy.h"

#include <windows.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/exe_path.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/own_program_file.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/text_convert.h"

const wchar_t kForkCopyPrefix[] = L"IxoFork-";

namespace {

// Administrators and SYSTEM may do anything, Users may read and run, and
// the owner (Administrators, as the program runs elevated) keeps no rights
// of its own beyond reading; nothing is inherited from the parent, and the
// copy inherits the list.
const wchar_t kAdminOnlyOwned[] =
    L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)";
// The same for a token that cannot make Administrators the owner: the owner
// right entry keeps the owner from rewriting the list.
const wchar_t kAdminOnly[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)";

// How long the removal of a copy waits for the ended process to let go of
// its image.
const int kRemoveAttempts = 100;

// Keeps this process's sweep away from a copy folder it is just making (the
// folder is held from right after its creation on).
std::mutex g_copyFolderLock;
const DWORD kRemovePauseMs = 50;

void SetReason(std::string* reason, const std::string& text)
{
    if (reason) *reason = text;
}

std::string ErrorText(const char* what)
{
    return std::string(what) + ", err=[" + std::to_string(GetLastError()) + "]";
}

std::wstring RandomName()
{
    unsigned int random[2] = {};
    if (!RtlGenRandom(random, sizeof(random))) return std::wstring();
    wchar_t text[40];
    swprintf(text, 40, L"%ls%08x%08x", kForkCopyPrefix, random[0], random[1]);
    return text;
}

// A new folder of a fresh random name under parent with the access list
// above, created in one step; "" when none could be made.
std::wstring CreateAdminOnlyFolder(const std::wstring& parent, std::string* reason)
{
    for (const wchar_t* text : {kAdminOnlyOwned, kAdminOnly}) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr)) {
            SetReason(reason, ErrorText("the copy's access list cannot be built"));
            continue;
        }
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
        std::wstring created;
        DWORD error = ERROR_SUCCESS;
        for (int attempt = 0; attempt < 8 && created.empty(); ++attempt) {
            const std::wstring name = RandomName();
            if (name.empty()) {
                error = ERROR_GEN_FAILURE;
                break;
            }
            // Never a folder that is there already, whoever made it.
            if (CreateDirectoryW((parent + name).c_str(), &attributes)) {
                created = parent + name + L"\\";
                break;
            }
            error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS) break;
        }
        LocalFree(descriptor);
        if (!created.empty()) return created;
        SetLastError(error);
        SetReason(reason, ErrorText("no folder for the copy"));
        // Only a refused owner is worth the second list.
        if (error != ERROR_INVALID_OWNER) break;
    }
    return std::wstring();
}

// Marks a held file or folder for deletion as its handle closes; true when
// it was.
bool DeleteByHandle(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

// A real folder (no link) opened for listing and deletion, without delete
// sharing: while it is open nobody renames or removes it. Opening it fails
// while another handle without delete sharing is open on it.
HANDLE HoldFolder(const std::wstring& folder)
{
    const HANDLE handle =
        CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(handle, &information) ||
        !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(handle);
        SetLastError(ERROR_BAD_PATHNAME);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

struct FolderEntry {
    std::wstring name;
    DWORD attributes;
};

// The entries of a held folder, read through its handle (a listing by name
// would have to share the deletion the handle keeps for itself).
std::vector<FolderEntry> ListHeldFolder(HANDLE folder)
{
    std::vector<FolderEntry> entries;
    std::vector<LONGLONG> buffer(8192);  // aligned for the entries
    FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder, query, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
        query = FileIdBothDirectoryInfo;
        const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") entries.push_back({name, entry->FileAttributes});
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
    return entries;
}

// Deletes what a held folder holds without following a link: files and
// links by name, real folders (with recurse) after their contents, through
// handles of their own. True when the folder is empty afterwards.
bool RemoveFolderContents(HANDLE held, const std::wstring& folder, bool recurse)
{
    bool empty = true;
    for (const FolderEntry& entry : ListHeldFolder(held)) {
        const std::wstring path = folder + entry.name;
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (entry.attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileW(path.c_str())) empty = false;
        } else if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // The link itself, never what it points at.
            if (!recurse || !RemoveDirectoryW(path.c_str())) empty = false;
        } else if (!recurse) {
            empty = false;
        } else {
            const HANDLE inner = HoldFolder(path + L"\\");
            const bool removed = inner != INVALID_HANDLE_VALUE &&
                                 RemoveFolderContents(inner, path + L"\\", true) && DeleteByHandle(inner);
            if (inner != INVALID_HANDLE_VALUE) CloseHandle(inner);
            if (!removed) empty = false;
        }
    }
    return empty;
}

// The copy's folder, held from its creation until the copy is gone.
struct CopyFolder {
    std::wstring path;  // with a trailing backslash
    HANDLE handle = INVALID_HANDLE_VALUE;
};

// Removes the copy's folder with everything in it: nobody but Administrators
// and SYSTEM can have put anything there. Tries again while the ended fork
// still lets go of its image; what stays is removed by a later run.
void RemoveCopyFolder(CopyFolder& folder)
{
    for (int attempt = 0; attempt < kRemoveAttempts; ++attempt) {
        if (RemoveFolderContents(folder.handle, folder.path, true)) break;
        Sleep(kRemovePauseMs);
    }
    DeleteByHandle(folder.handle);
    CloseHandle(folder.handle);
    folder.handle = INVALID_HANDLE_VALUE;
}

// Writes bytes to a new file; false when the file existed or a write failed.
bool WriteNewFile(const std::wstring& path, const std::string& bytes, std::string* reason)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetReason(reason, ErrorText("the copy cannot be created"));
        return false;
    }
    size_t done = 0;
    bool written = true;
    while (done < bytes.size() && written) {
        const DWORD want = static_cast<DWORD>(bytes.size() - done < (1u << 20) ? bytes.size() - done : (1u << 20));
        DWORD wrote = 0;
        written = WriteFile(file, bytes.data() + done, want, &wrote, nullptr) && wrote == want;
        done += wrote;
    }
    if (!written) SetReason(reason, ErrorText("the copy cannot be written"));
    CloseHandle(file);
    return written;
}

// Opens the copy for reading without write or delete sharing and checks that
// it holds exactly bytes; INVALID_HANDLE_VALUE otherwise.
HANDLE HoldVerifiedCopy(const std::wstring& path, const std::string& bytes, std::string* reason)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetReason(reason, ErrorText("the copy cannot be opened"));
        return file;
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    bool same = GetFileInformationByHandle(file, &information) &&
                !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
                information.nFileSizeHigh == 0 && information.nFileSizeLow == bytes.size();
    std::vector<char> chunk(1u << 20);
    for (size_t done = 0; same && done < bytes.size();) {
        DWORD got = 0;
        same = ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got > 0 &&
               got <= bytes.size() - done && memcmp(chunk.data(), bytes.data() + done, got) == 0;
        done += got;
    }
    if (!same) {
        CloseHandle(file);
        SetReason(reason, "the copy does not hold the program's bytes");
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

std::wstring ForkCopyParent()
{
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring parent(windows, length);
    if (parent.back() != L'\\') parent += L'\\';
    return parent + L"Temp\\";
}

void RemoveLeftoverForkCopies(const std::wstring& parent)
{
    if (parent.empty()) return;
    WIN32_FIND_DATAW entry = {};
    const HANDLE find = FindFirstFileW((parent + kForkCopyPrefix + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    const size_t nameLength = wcslen(kForkCopyPrefix) + 16;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || wcslen(entry.cFileName) != nameLength)
            continue;
        const std::wstring folder = parent + entry.cFileName + L"\\";
        // A folder this process still holds, or anyone else, is in use.
        const HANDLE held = HoldFolder(folder);
        if (held == INVALID_HANDLE_VALUE) continue;
        // A running fork holds its own file: that file stays, and so does
        // the folder.
        if (RemoveFolderContents(held, folder, false)) DeleteByHandle(held);
        CloseHandle(held);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

bool StartForkFromProgramCopy(const std::wstring& parent, const std::wstring& arguments,
                              const std::wstring& workingFolder, std::string* reason)
{
    if (parent.empty()) {
        SetReason(reason, "no folder for the copy");
        return false;
    }
    std::string bytes;
    std::string why;
    if (!ReadHeldProgramFile(&bytes, &why)) {
        SetReason(reason, "the program's own file is not held or was replaced: " + why);
        return false;
    }
    CopyFolder folder;
    {
        std::lock_guard<std::mutex> guard(g_copyFolderLock);
        RemoveLeftoverForkCopies(parent);
        folder.path = CreateAdminOnlyFolder(parent, reason);
        if (folder.path.empty()) return false;
        folder.handle = HoldFolder(folder.path);
    }
    if (folder.handle == INVALID_HANDLE_VALUE) {
        SetReason(reason, ErrorText("the copy's folder cannot be held"));
        RemoveDirectoryW(folder.path.c_str());
        return false;
    }
    // Held, the folder stays where it was judged.
    if (!IsFolderPathChangeableOnlyByTrusted(folder.path, &why)) {
        SetReason(reason, "the copy's folder is open to others: " + why);
        RemoveCopyFolder(folder);
        return false;
    }
    // The copy keeps the program's file name, which the program reads.
    std::wstring name = GetExeFileName();
    if (name.empty()) name = L"setup.exe";
    const std::wstring program = folder.path + name;
    const HANDLE copy =
        WriteNewFile(program, bytes, reason) ? HoldVerifiedCopy(program, bytes, reason) : INVALID_HANDLE_VALUE;
    if (copy == INVALID_HANDLE_VALUE) {
        RemoveCopyFolder(folder);
        return false;
    }

    const std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] Fork install dependent: \n %s", UnicodeToAnsi(commandLine).c_str());
    PROCESS_INFORMATION process = {};
    if (!CreateHiddenProcess(program, commandLine, workingFolder, &process)) {
        SetReason(reason, ErrorText("create process failed"));
        CloseHandle(copy);
        RemoveCopyFolder(folder);
        return false;
    }
    CloseHandle(process.hThread);
    // The copy and its folder go when the fork ends.
    const HANDLE ended = process.hProcess;
    std::thread([ended, copy, folder]() mutable {
        WaitForSingleObject(ended, INFINITE);
        CloseHandle(ended);
        CloseHandle(copy);
        RemoveCopyFolder(folder);
    }).detach();
    return true;
}
