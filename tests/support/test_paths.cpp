/*
 * Maps Unix paths to drive Z:, makes uniquely named scratch folders and takes them down again, and
 * reads, writes and lists files. A ScratchDir settles its path in the constructor and hands it to
 * DeleteFolderTree in the destructor. That deletion has two passes: folder links go first, through
 * RemoveUnixLink, then the shell removes what is left.
 */
#include "tests/support/test_paths.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "tests/support/unix_links.h"

namespace testsupport {

std::wstring WinePath(const std::string& unixPath) {
    std::wstring out = L"Z:";
    // The step through unsigned char stops a signed char from sign-extending: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (char c : unixPath) out.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return out;
}

std::wstring TestCaDir() {
#ifdef IXO_TEST_CA_DIR
    return WinePath(IXO_TEST_CA_DIR);
#else
    return L"";
#endif
}

namespace {

std::wstring TempFolder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

}  // namespace

std::wstring PickerDrive() {
    const wchar_t* drive = L"P:\\";
    return GetDriveTypeW(drive) == DRIVE_FIXED ? std::wstring(drive) : TempFolder();
}

ScratchDir::ScratchDir() : ScratchDir(TempFolder()) {}

ScratchDir::ScratchDir(const std::wstring& parent) {
    static std::atomic<unsigned> counter{0};
    const std::wstring base = parent.empty() || parent.back() == L'\\' ? parent : parent + L"\\";
    for (;;) {
        wchar_t name[64];
        // The process id separates test programs that run at once, the counter the folders of one
        // program. A name left by an earlier process with the same id just moves the loop on to
        // the next number.
        swprintf(name, 64, L"ixo-test-%lu-%u\\", GetCurrentProcessId(), counter++);
        std::wstring candidate = base + name;
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = candidate;
            return;
        }
        // Another error, such as a missing parent, would come back on every try. m_path then stays
        // empty, and DeleteFolderTree ignores a path that short.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

namespace {

// Removes every folder link below folder, the links themselves: the shell's
// removal would follow them and empty what they lead to.
void RemoveFolderLinksBelow(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::wstring path = folder + L"\\" + name;
        // The link test comes before the descent, so the walk neither leaves the tree nor circles
        // through a link to a parent.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            RemoveUnixLink(path);
        else
            RemoveFolderLinksBelow(path);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

void DeleteFolderTree(const std::wstring& folder) {
    if (folder.size() <= 3) return;  // never a drive's root
    RemoveFolderLinksBelow(folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder);
    // SHFileOperation wants a double-terminated list without the trailing slash.
    std::wstring from = folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder;
    // c_str() supplies the second terminator, which ends the list after this one name.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

ScratchDir::~ScratchDir() {
    DeleteFolderTree(m_path);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed after a short write too; its result counts
    // because buffered bytes may fail only here.
    return fclose(f) == 0 && ok;
}

std::vector<std::wstring> FileNamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFileBytes(const std::wstring& path) {
    std::string out;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

}  // namespace testsupport
