#include "foundation/system/own_temp_folder_sweep.h"

#include <windows.h>

#include <vector>

#include "foundation/log/simple_log.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/folders.h"
#include "foundation/system/named_lock.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/plain_file.h"
#include "foundation/system/text_convert.h"

const wchar_t kOwnTempFoldersLock[] = L"ixo_own_temp_folders";

namespace {

const wchar_t kPrefix[] = L"IXO-";
const size_t kPrefixLength = 4;
const size_t kDigits = 8;

// Long enough for a run that makes its folder meanwhile; a sweep that cannot
// have the lock leaves everything for the next run.
const DWORD kLockWaitMs = 2000;

void Log(const std::wstring& folder, const std::string& why) {
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] old log folder=[%s] kept: %s.", UnicodeToAnsi(folder).c_str(),
                           why.c_str());
}

std::wstring WithoutSlash(const std::wstring& folder) { return folder.substr(0, folder.size() - 1); }

// The folder opened for deletion and listing, sharing nothing but reading
// and not following a link at its name; INVALID_HANDLE_VALUE when a run
// holds it (a sharing violation, not logged) or it is no plain folder there.
HANDLE HoldForSweep(const std::wstring& folder) {
    const std::wstring path = WithoutSlash(folder);
    const HANDLE handle =
        CreateFileW(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
                    FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION) Log(folder, "cannot be opened, err=[" + std::to_string(error) + "]");
        return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    std::string reason;
    if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = "no folder";
    } else if (IsHandleAtPath(handle, path, &reason) && IsChangeableOnlyByTrusted(path, &reason)) {
        // Read by name: held without delete sharing in a held temporary
        // folder, the name still leads to this folder.
        return handle;
    }
    Log(folder, reason);
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
}

// Deletes the plain files directly in the held folder, listed through its
// handle (the hold shares no deletion, so no other open of the folder is
// allowed meanwhile); true when nothing else is left in it.
bool EmptyFolder(HANDLE held, const std::wstring& folder) {
    std::vector<unsigned char> buffer(64 * 1024);
    bool empty = true;
    for (FILE_INFO_BY_HANDLE_CLASS listing = FileIdBothDirectoryRestartInfo;; listing = FileIdBothDirectoryInfo) {
        if (!GetFileInformationByHandleEx(held, listing, buffer.data(), static_cast<DWORD>(buffer.size()))) {
            const DWORD error = GetLastError();
            if (error == ERROR_NO_MORE_FILES) return empty;
            Log(folder, "cannot be listed, err=[" + std::to_string(error) + "]");
            return false;
        }
        for (size_t at = 0;;) {
            const FILE_ID_BOTH_DIR_INFO* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            std::string reason = "a folder or a link";
            if (name != L"." && name != L".." &&
                ((entry->FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
                 !DeletePlainFile(folder + name, &reason))) {
                Log(folder, "holds=[" + UnicodeToAnsi(name) + "], " + reason);
                empty = false;
            }
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
}

}  // namespace

bool IsFallbackOwnTempFolderName(const std::wstring& name) {
    if (name.size() != kPrefixLength + kDigits || name.compare(0, kPrefixLength, kPrefix) != 0) return false;
    for (size_t at = kPrefixLength; at < name.size(); ++at) {
        const wchar_t c = name[at];
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
    }
    return true;
}

int SweepOldOwnTempFolders(const std::function<bool(const std::wstring& oldFolder)>& carryOver) {
    // Only beside a folder of the run's own: then the temporary folder's road
    // was judged, and the temporary folder is held.
    const std::wstring own = OwnTempFolder();
    const std::wstring temp = GetTempDir();
    if (own.empty() || temp.empty() || own.compare(0, temp.size(), temp) != 0) return 0;
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW((temp + kPrefix + L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = found.cFileName;
        // A link of the name is listed too: the listing may be old by the
        // time the folder is opened, and the judgement of the opened folder
        // is what keeps a link from being followed.
        if (IsFallbackOwnTempFolderName(name) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            temp + name + L"\\" != own)
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    if (names.empty()) return 0;

    const NamedLock lock(kOwnTempFoldersLock, kLockWaitMs);
    if (!lock.Held()) return 0;
    int removed = 0;
    for (const std::wstring& name : names) {
        const std::wstring folder = temp + name + L"\\";
        ScopedFileHandle held(HoldForSweep(folder));
        if (!held.Valid()) continue;
        if (!carryOver(folder)) {
            Log(folder, "what it staged could not be carried over");
            continue;
        }
        if (!EmptyFolder(held.Get(), folder)) continue;
        if (!DeleteOpenedFile(held.Get())) {
            Log(folder, "cannot be deleted, err=[" + std::to_string(GetLastError()) + "]");
            continue;
        }
        ++removed;
    }
    return removed;
}
