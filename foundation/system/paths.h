#pragma once
// Path tests, splitting, folder-chain creation and listing.
#include <string>
#include <vector>

// The path exists and is a directory.
bool IsDirectory(const std::wstring& path);

// The path exists and is a file, not a directory.
bool IsExistingFile(const std::wstring& path);

// The path up to and including its last "\"; empty when there is none.
std::wstring GetParentDir(const std::wstring& path);

// Creates every missing folder of the path: each prefix that ends just before
// a "\", then the whole path. False when a level cannot be created (a file of
// that name, for one); levels that already exist are left as they are.
bool CreateDirectories(const std::wstring& path);

// Lists the folder (which ends with a separator): every file is appended as
// folder + name; every sub-folder is named folder + name + "/", appended when
// includeFolders is set and listed in turn (then always recursively) when
// recurse is set.
void ListFiles(const std::wstring& folder, std::vector<std::wstring>& paths, bool recurse, bool includeFolders);

// The part after the last "\" (the whole path when there is none), without the
// part from its last "." unless keepExtension is set.
std::string GetFileBaseName(const std::string& path, bool keepExtension);

// The file name's extension from its last "." on, dot included; empty when the
// file name (the part after the last "\") has no ".".
std::string GetFileExtension(const std::string& path);
