/*
 * Turns the raw fields of a zip entry's header into values that Windows code can use: a relative
 * name, attribute bits and FILETIMEs. The reader first gives all three times of an entry the DOS
 * time and then runs the extra field over them. ReadUnixTimesFromExtra therefore writes only the
 * times it finds and leaves the others alone.
 */
#include "uiframework/core/resources/zip_entry_info.h"

#include <cstdint>
#include <cstring>

namespace SkinUI {

namespace {

const unsigned kUnixTimeBlockId = 0x5455;  // "UT"

unsigned ReadLittle16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

// Built from unsigned parts so that no shift reaches the sign bit of an int. The final cast makes
// the bytes FF FF FF FF -1, one second before 1970.
int32_t ReadLittleSigned32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

}  // namespace

void ClearZipEntryInfo(ZipEntryInfo* entry) {
    memset(entry, 0, sizeof(*entry));
    entry->index = -1;
}

std::wstring CleanZipEntryName(const std::wstring& name) {
    std::wstring clean = name;
    // Repeats until a whole pass changes nothing, because one removal can uncover another:
    // "/../C:\a.txt" becomes "C:\a.txt" in the first pass and "a.txt" in the second. Every change
    // shortens the name, so the loop ends.
    for (;;) {
        bool changed = false;
        if (clean.size() >= 2 && clean[1] == L':') {
            clean.erase(0, 2);
            changed = true;
        }
        while (!clean.empty() && IsSeparator(clean[0])) {
            clean.erase(0, 1);
            changed = true;
        }
        // A parent step at the start climbs out just the same.
        if (clean.size() >= 3 && clean[0] == L'.' && clean[1] == L'.' && IsSeparator(clean[2])) {
            clean.erase(0, 3);
            changed = true;
        }
        // Written as i + 3 < size because size - 3 would wrap for a short name. Everything before
        // the parent step goes too: "a/b/../c.txt" becomes "c.txt", not "a/c.txt".
        for (size_t i = 0; i + 3 < clean.size(); ++i) {
            if (IsSeparator(clean[i]) && clean[i + 1] == L'.' && clean[i + 2] == L'.' && IsSeparator(clean[i + 3])) {
                clean.erase(0, i + 4);
                changed = true;
                break;
            }
        }
        if (!changed) return clean;
    }
}

DWORD ZipAttributesToWin32(unsigned versionMadeBy, unsigned long externalAttributes) {
    unsigned host = (versionMadeBy >> 8) & 0xff;
    if (host == 0 || host == 7 || host == 11 || host == 14) {
        return static_cast<DWORD>(externalAttributes) &
               (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                FILE_ATTRIBUTE_ARCHIVE);
    }
    // The Unix mode sits in the upper 16 bits. A directory with mode 0755 has 0x41ED0000 and gives
    // archive and directory; a file with mode 0444 has 0x81240000 and gives archive and read-only.
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (externalAttributes & 0x40000000UL) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(externalAttributes & 0x00800000UL)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

FILETIME DosDateTimeToFileTime(unsigned short dosDate, unsigned short dosTime) {
    // Date 0x5821 with time 0x6455 gives 2024-01-01 12:34:42. Date 0 gives month 0 and day 0,
    // which SystemTimeToFileTime refuses.
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(1980 + dosDate / 512);
    time.wMonth = static_cast<WORD>((dosDate >> 5) & 15);
    time.wDay = static_cast<WORD>(dosDate & 31);
    time.wHour = static_cast<WORD>(dosTime >> 11);
    time.wMinute = static_cast<WORD>((dosTime >> 5) & 63);
    time.wSecond = static_cast<WORD>(2 * (dosTime & 31));
    FILETIME result = {};
    if (!SystemTimeToFileTime(&time, &result)) result = FILETIME();
    return result;
}

FILETIME UnixTimeToFileTime(long long unixTime) {
    // Moves the start from 1970 to 1601 and counts in units of 100 ns, so time 0 gives
    // 116444736000000000. Every signed 32-bit time stays positive after the addition.
    ULONGLONG ticks = static_cast<ULONGLONG>(unixTime + 11644473600LL) * 10000000ULL;
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffffULL);
    result.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return result;
}

bool ReadUnixTimesFromExtra(const unsigned char* extra, size_t length, ZipEntryInfo* entry) {
    if (!extra) return false;
    size_t pos = 0;
    while (pos + 4 <= length) {
        unsigned id = ReadLittle16(extra + pos);
        size_t size = ReadLittle16(extra + pos + 2);
        const unsigned char* data = extra + pos + 4;
        // The loop condition guarantees pos + 4 <= length, so this subtraction cannot wrap.
        if (size > length - pos - 4) return false;  // a block that runs past the field
        if (id == kUnixTimeBlockId && size >= 1) {
            unsigned flags = data[0];
            size_t at = 1;
            FILETIME* targets[3] = {&entry->modificationTime, &entry->accessTime, &entry->creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1u << bit))) continue;
                // Flags can announce more than the block holds: flags 7 with size 5 sets the
                // modification time alone and still returns true.
                if (at + 4 > size) break;
                *targets[bit] = UnixTimeToFileTime(ReadLittleSigned32(data + at));
                at += 4;
            }
            return true;
        }
        pos += 4 + size;
    }
    return false;
}

}  // namespace SkinUI
