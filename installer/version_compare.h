#pragma once
// The installed-version check's comparison of two product versions.
#include <string>

// 1 when server is newer than installed, -1 when older, 0 when equal: four
// dot-separated numbers compared from the left, missing parts counting as 0.
int CompareVersions(const std::wstring& server, const std::wstring& installed);
