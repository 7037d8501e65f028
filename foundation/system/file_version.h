#pragma once
// Version resources of files and of the running program.
#include <string>
#include <vector>

// The file version of the file's fixed version resource as "%d.%d.%d.%d";
// false when the file has no version resource.
bool GetFileVersion(const std::wstring& path, std::wstring& version);

// GetFileVersion of the running program; empty when it has none.
std::wstring GetExeFileVersion();

// Reads "%d.%d.%d.%d" into four numbers; missing or unreadable parts are 0.
void ParseVersion(const std::wstring& text, std::vector<int>& parts);
