/*
 * Answers questions about folders and drives and builds the work folders that packages run from.
 * The three work-folder functions differ only in their base (temporary, shared documents, program
 * folder): each finds it, gives up with an empty string when it is unknown, and passes it to
 * MakeWorkFolder, which creates the levels through CreatePrivateFolderTree. The remaining
 * functions ask Windows directly, through environment variables, a probe file, the drive list or
 * the shell. Handles and shell id lists sit in small owning classes, so an early return releases
 * them. The file keeps no state apart from the counter behind the probe names.
 */
#include "foundation/system/folders.h"

#include <shlobj.h>

#include <atomic>
#include <cwchar>

#include "foundation/system/exe_path.h"
#include "foundation/system/folder_access.h"
#include "foundation/system/wow64.h"

namespace {

const wchar_t kDefaultWorkFolderName[] = L"Talvenor";

// Reads in two calls: the first returns the size with the terminator, the second the length
// without it, so "C:\Windows" gives 11 and then 10. A length that reaches the size means the
// variable grew in between, and the read fails. A variable set to empty text counts as missing.
bool ReadEnvironment(const wchar_t* name, std::wstring& value) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return false;
    std::vector<wchar_t> buffer(size);
    DWORD length = GetEnvironmentVariableW(name, buffer.data(), size);
    if (length == 0 || length >= size) return false;
    value.assign(buffer.data(), length);
    return true;
}

// Strips every trailing backslash before adding one, so "C:\Temp" and "C:\Temp\\" both become
// "C:\Temp\". Empty input would become "\", so callers test for a missing folder first.
std::wstring WithOneTrailingBackslash(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder + L"\\";
}

std::wstring UpperCase(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// The search resumes at the place of the erasure, because the following text has moved there; two
// patterns in a row both go. The pattern must not be empty, since an empty one is found again at
// the same place without end.
void EraseAllOf(std::wstring& text, const std::wstring& pattern) {
    for (size_t at = text.find(pattern); at != std::wstring::npos; at = text.find(pattern, at)) {
        text.erase(at, pattern.size());
    }
}

// base + name (or the default) + "\", created with all its missing levels,
// each closed to other accounts (packages are run elevated from it).
std::wstring MakeWorkFolder(const std::wstring& base, const std::wstring& name) {
    // The base must already end with a backslash, as nothing is put between it and the name:
    // "C:\Temp\" with an empty name gives "C:\Temp\Talvenor".
    std::wstring folder = base + (name.empty() ? kDefaultWorkFolderName : name);
    CreatePrivateFolderTree(folder);
    return folder + L"\\";
}

// Owns an item id list from the shell allocator.
class ScopedIdList {
public:
    ScopedIdList() = default;
    ~ScopedIdList() { CoTaskMemFree(m_list); }
    ScopedIdList(const ScopedIdList&) = delete;
    ScopedIdList& operator=(const ScopedIdList&) = delete;

    LPITEMIDLIST Get() const { return m_list; }
    // Hands the bare pointer to a call that fills it and does not free a list held before, so use
    // it only while the object is empty.
    LPITEMIDLIST* Out() { return &m_list; }
    void Reset(LPITEMIDLIST list) {
        CoTaskMemFree(m_list);
        m_list = list;
    }

private:
    LPITEMIDLIST m_list = nullptr;
};

// Closes its handle at the end of the scope. Both null and INVALID_HANDLE_VALUE count as no
// handle, because Windows calls differ in which one they return on failure.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~ScopedHandle() {
        if (m_handle && m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    HANDLE* Out() { return &m_handle; }

private:
    HANDLE m_handle;
};

}  // namespace

std::wstring GetTempDir() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetTempPathW(MAX_PATH, path);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means the path was not written.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    return WithOneTrailingBackslash(std::wstring(path, length));
}

std::wstring GetTempWorkFolder(const std::wstring& name) {
    std::wstring temp = GetTempDir();
    if (temp.empty()) return std::wstring();
    return MakeWorkFolder(temp, name);
}

std::wstring GetDocumentsWorkFolder(const std::wstring& name) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0]) {
        return std::wstring();
    }
    return MakeWorkFolder(std::wstring(path) + L"\\", name);
}

std::wstring GetExeWorkFolder(const std::wstring& name) {
    std::wstring exePath = GetExePath();
    size_t slash = exePath.find_last_of(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    return MakeWorkFolder(exePath.substr(0, slash + 1), name);
}

bool GetProgramFilesDirs(std::wstring& x86Folder, std::wstring& nativeFolder) {
    std::wstring architecture;
    std::wstring value;
    // Only the return value decides the branch; the architecture text is not used. In the first
    // branch "C:\Program Files (x86)" gives x86 "C:\Program Files (x86)\" and native "C:\Program
    // Files\".
    if (GetArchitectureW6432(architecture)) {
        if (!ReadEnvironment(L"ProgramFiles(x86)", value)) return false;
        x86Folder = WithOneTrailingBackslash(value);
        nativeFolder = x86Folder;
        EraseAllOf(nativeFolder, L" (x86)");
        return true;
    }
    if (!ReadEnvironment(L"ProgramFiles", value)) return false;
    x86Folder = WithOneTrailingBackslash(value);
    return true;
}

bool IsAdminPath(const std::wstring& path) {
    std::wstring windir;
    if (!ReadEnvironment(L"windir", windir)) return false;
    // Wine spells the Windows folder "C:\windows", Windows "C:\Windows" or
    // "C:\WINDOWS": compare in one case.
    std::wstring candidate = UpperCase(path + L"\\");
    // The backslash added to both sides makes the Windows folder itself match and keeps
    // "C:\WindowsOld" from matching "C:\WINDOWS\".
    std::wstring windows = UpperCase(windir + L"\\");
    if (candidate.find(windows) != std::wstring::npos) return true;
    // The first three characters are the drive's root, "C:\" for "C:\WINDOWS\", so Program Files
    // is looked for on the Windows drive.
    std::wstring root = windows.substr(0, 3);
    return candidate.find(root + L"PROGRAM FILES\\") != std::wstring::npos ||
           candidate.find(root + L"PROGRAM FILES (X86)\\") != std::wstring::npos;
}

bool IsFolderWritable(const std::wstring& folder) {
    if (folder.empty()) return false;
    std::wstring base = folder.back() == L'\\' ? folder : folder + L"\\";
    // Shared by all calls and threads: together with the process id it gives each probe in this
    // process a new number.
    static std::atomic<unsigned> counter{0};
    // CREATE_NEW never opens a file that is already there, so a file of the
    // same name (however it got there) is left alone and another name tried.
    for (int attempt = 0; attempt < 16; ++attempt) {
        wchar_t name[64];
        swprintf(name, 64, L"ixo-%lu-%u.tmp", GetCurrentProcessId(), counter++);
        std::wstring probe = base + name;
        HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // Opened without sharing, the probe must be closed before it can be deleted by name.
            CloseHandle(file);
            DeleteFileW(probe.c_str());
            return true;
        }
        // Only a taken name is worth another try; any other error, such as denied access, would
        // meet the next name as well.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

uint64_t GetFreeDiskSpace(const std::wstring& path) {
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return 0;
    return available.QuadPart;
}

int GetFixedDrives(std::vector<std::wstring>& drives) {
    // 26 drives need 26 * 4 + 1 = 105 characters, so 128 normally suffice. If not, the call
    // returns the size it needs and the loop asks again with a larger buffer.
    std::vector<wchar_t> buffer(128);
    for (;;) {
        DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return static_cast<int>(drives.size());
        if (length < buffer.size()) break;
        buffer.resize(length + 1);
    }
    // The roots follow one another, each with its own terminator, and an empty string ends the
    // list; "C:\" is stepped over by 3 + 1 characters.
    for (const wchar_t* root = buffer.data(); *root; root += wcslen(root) + 1) {
        if (GetDriveTypeW(root) == DRIVE_FIXED) drives.push_back(root);
    }
    return static_cast<int>(drives.size());
}

std::wstring GetShellUserLocalAppData() {
    HWND shell = GetShellWindow();
    if (!shell) return std::wstring();
    DWORD processId = 0;
    GetWindowThreadProcessId(shell, &processId);
    if (processId == 0) return std::wstring();
    ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    if (!process.Get()) return std::wstring();
    ScopedHandle token;
    // Impersonating with a primary token needs query and duplicate rights, and the shell's folder
    // lookup needs the impersonate right on the token it is given.
    if (!OpenProcessToken(process.Get(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE, token.Out())) {
        return std::wstring();
    }
    if (!ImpersonateLoggedOnUser(token.Get())) return std::wstring();
    wchar_t path[MAX_PATH] = {};
    HRESULT hr = SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, token.Get(), SHGFP_TYPE_CURRENT, path);
    // Ends the impersonation before the result is looked at, so both outcomes return under the
    // program's own account.
    RevertToSelf();
    return SUCCEEDED(hr) ? std::wstring(path) : std::wstring();
}

std::wstring BrowseForFolder(HWND owner, const std::wstring& title) {
    return PickFolder(owner, title.c_str(), BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE, true);
}

std::wstring PickFolder(HWND owner, const wchar_t* title, UINT flags, bool atDrives) {
    ScopedIdList root;
    // When the drive list cannot be located the root stays null, which the shell takes as the
    // desktop, so the picker still opens.
    if (atDrives && FAILED(SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, root.Out()))) root.Reset(nullptr);

    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW browse = {};
    browse.hwndOwner = owner;
    browse.pidlRoot = root.Get();
    browse.pszDisplayName = displayName;
    browse.lpszTitle = title;
    browse.ulFlags = flags;

    ScopedIdList chosen;
    chosen.Reset(SHBrowseForFolderW(&browse));
    if (!chosen.Get()) return std::wstring();
    wchar_t path[MAX_PATH] = {};
    // Fails for a choice that is no place in the file system, such as a virtual shell folder; the
    // caller gets the same empty string as on cancel.
    if (!SHGetPathFromIDListW(chosen.Get(), path)) return std::wstring();
    return path;
}
