#include "foundation/system/paths.h"

#include <windows.h>

bool IsDirectory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring GetParentDir(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

namespace {

// Where the levels that can be created begin: after "\\server\share\" of a
// UNC path (neither the server nor the share is a folder to create), after the
// "\\?\" prefix of a long path, and at the start otherwise.
size_t FirstCreatableLevel(const std::wstring& path) {
    if (path.compare(0, 4, L"\\\\?\\") == 0) return 4;
    if (path.compare(0, 2, L"\\\\") != 0) return 0;
    size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return path.size();
    size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path.size() : share + 1;
}

bool EnsureFolder(const std::wstring& folder) {
    if (folder.empty() || IsDirectory(folder)) return true;
    // "C:" alone is the drive's current folder, not a folder to create.
    if (folder.size() == 2 && folder[1] == L':') return true;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
    // Someone else may have created it meanwhile.
    return IsDirectory(folder);
}

}  // namespace

bool CreateDirectories(const std::wstring& path) {
    size_t start = FirstCreatableLevel(path);
    for (size_t slash = path.find(L'\\', start); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1)) {
        if (!EnsureFolder(path.substr(0, slash))) return false;
    }
    return start >= path.size() || EnsureFolder(path);
}

void ListFiles(const std::wstring& folder, std::vector<std::wstring>& paths, bool recurse, bool includeFolders) {
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            paths.push_back(folder + name);
            continue;
        }
        if (name == L"." || name == L"..") continue;
        std::wstring subFolder = folder + name + L"/";
        if (includeFolders) paths.push_back(subFolder);
        if (recurse) ListFiles(subFolder, paths, true, includeFolders);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::string GetFileBaseName(const std::string& path, bool keepExtension) {
    size_t slash = path.find_last_of('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (keepExtension) return name;
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetFileExtension(const std::string& path) {
    // A dot in a folder name ("C:\v1.2\setup") is no extension of the file.
    size_t slash = path.find_last_of('\\');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return path.substr(dot);
}
