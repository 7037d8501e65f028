#pragma once
// ZipEntryInfo: what the zip layer tells about one entry, and the rules that
// turn an entry's header into it (its cleaned name, Win32 attributes, times).
#include <windows.h>

#include <string>

namespace SkinUI {

struct ZipEntryInfo {
    int index;
    wchar_t name[MAX_PATH];
    DWORD attributes;  // FILE_ATTRIBUTE_* bits
    FILETIME accessTime;
    FILETIME creationTime;
    FILETIME modificationTime;
    ULONGLONG compressedSize;
    ULONGLONG uncompressedSize;
};

// All fields zero, index -1.
void ClearZipEntryInfo(ZipEntryInfo* entry);

// Removes, until none is left, a leading drive prefix (any character and
// ":"), leading "/" and "\", a leading parent step ("../", "..\"), and
// everything up to and including a parent step between separators ("\..\",
// "\../", "/../", "/..\").
std::wstring CleanZipEntryName(const std::wstring& name);

// The Win32 attributes of an entry from its "version made by" and external
// attributes: DOS bits for hosts 0, 7, 11 and 14; otherwise Unix mode bits
// (directory, read-only when the owner may not write), always archived.
DWORD ZipAttributesToWin32(unsigned versionMadeBy, unsigned long externalAttributes);

// year 1980 + date / 512, month, day, hour, minute, 2 x second-pairs; a date
// that is no real date gives a zero time.
FILETIME DosDateTimeToFileTime(unsigned short dosDate, unsigned short dosTime);
// (t + 11644473600) x 10000000.
FILETIME UnixTimeToFileTime(long long unixTime);

// Reads the "UT" block of an extra field (blocks of id, size and data, each
// checked against the field's length): sets the modification, access and
// creation times its flags announce and its data holds, in that order.
// False when there is no complete "UT" block.
bool ReadUnixTimesFromExtra(const unsigned char* extra, size_t length, ZipEntryInfo* entry);

}  // namespace SkinUI
