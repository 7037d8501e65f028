/*
 * Reads file versions as text and splits such text into numbers.
 */
#include "foundation/system/file_version.h"

#include <windows.h>

#include <climits>
#include <cwchar>
#include <vector>

#include "foundation/system/exe_path.h"

bool GetFileVersion(const std::wstring& path, std::wstring& version)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return false;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // On success fixed points into data, so the buffer must outlive its use.
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || !fixed ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return false;
    wchar_t text[64];
    // Each DWORD packs two 16-bit parts, high word first: 0x00020005 in dwFileVersionMS gives
    // "2.5".
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%d.%d.%d.%d", static_cast<int>(HIWORD(fixed->dwFileVersionMS)),
                  static_cast<int>(LOWORD(fixed->dwFileVersionMS)), static_cast<int>(HIWORD(fixed->dwFileVersionLS)),
                  static_cast<int>(LOWORD(fixed->dwFileVersionLS)));
    version = text;
    return true;
}

std::wstring GetExeFileVersion()
{
    std::wstring version;
    if (!GetFileVersion(GetExePath(), version))
        return std::wstring();
    return version;
}

void ParseVersion(const std::wstring& text, std::vector<int>& parts)
{
    // Four zeros are set first, so each early return leaves the remaining parts at 0: "1.2" gives
    // 1, 2, 0, 0.
    parts.assign(4, 0);
    const wchar_t* cursor = text.c_str();
    for (size_t i = 0; i < parts.size(); ++i) {
        wchar_t* end = nullptr;
        long number = std::wcstol(cursor, &end, 10);
        // No digits were read, as in "1.x", where parsing ends with 1, 0, 0, 0.
        if (end == cursor)
            return;
        if (number > INT_MAX)
            number = INT_MAX;
        else if (number < INT_MIN)
            number = INT_MIN;
        parts[i] = static_cast<int>(number);
        // Text after a number ends the parse but keeps that number: "3.5beta.7" gives 3, 5, 0, 0.
        if (*end != L'.')
            return;
        cursor = end + 1;
    }
}
