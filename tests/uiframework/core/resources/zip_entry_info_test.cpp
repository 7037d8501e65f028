/*
 * Runs fixed tables of raw zip values through the functions that derive entry names, Win32
 * attributes and FILETIMEs, and compares each result with a value worked out beforehand. Times are
 * compared as the 64-bit numbers Ticks makes of them. The extra-field test clears a new
 * ZipEntryInfo for each case, so nothing carries over.
 */
#include "uiframework/core/resources/zip_entry_info.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/uiframework/support/guarded_memory.h"
#include "tests/uiframework/support/zip_builder.h"

using namespace SkinUI;

namespace {

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
ULONGLONG Ticks(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

TEST(ZipEntryInfoTest, NamesLoseDrivesLeadingSeparatorsAndParentSteps) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* listed;
    } cases[] = {
        {L"img/logo.png", L"img/logo.png"},
        {L"c:\\skin\\a.png", L"skin\\a.png"},
        {L"/abs/b.png", L"abs/b.png"},
        {L"\\\\server\\share", L"server\\share"},
        {L"img/../../b.png", L"b.png"},
        {L"a\\..\\b/../c", L"c"},
        {L"a/..\\b", L"b"},
        {L"x:/y:/z", L"z"},
        {L"c:\\..\\..\\d", L"d"},
        {L"../x", L"x"},
        {L"..\\..\\x", L"x"},
        {L"..", L".."},
        {L"..x/y", L"..x/y"},
        {L"a/..", L"a/.."},
        {L"", L""},
        {L":", L":"},
    };
    // A parent step counts only with a separator after it: "img/../../b.png" becomes "b.png",
    // while "..", "a/.." and "..x/y" stay whole.
    for (const Case& c : cases) EXPECT_EQ(c.listed, CleanZipEntryName(c.stored)) << c.stored;
}

TEST(ZipEntryInfoTest, AttributesFromDosOrUnixHosts) {
    struct Case {
        unsigned versionMadeBy;
        unsigned long external;
        DWORD attributes;
    } cases[] = {
        {20, 0x21, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {(7u << 8) | 20, 0x16, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY},
        {(11u << 8) | 20, 0xFFC0, 0},
        {(14u << 8) | 20, 0x20, FILE_ATTRIBUTE_ARCHIVE},
        {(3u << 8) | 30, 0x41ED0000UL, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE},  // drwxr-xr-x
        {(3u << 8) | 30, 0x81A40000UL, FILE_ATTRIBUTE_ARCHIVE},                            // -rw-r--r--
        {(3u << 8) | 30, 0x81240000UL, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},  // -r--r--r--
    };
    // The high byte of versionMadeBy picks the reading. For 3 the Unix mode is in the upper 16
    // bits of external: 0x81240000 holds 0444, no owner write bit, hence read-only. The other
    // hosts use the low DOS bits; 0xFFC0 gives 0 because bits from 0x40 up are dropped.
    for (const Case& c : cases) EXPECT_EQ(c.attributes, ZipAttributesToWin32(c.versionMadeBy, c.external)) << c.external;
}

// DOS years count from 1980 and DOS seconds in twos, so 46 is 2026 and 5 is 10 seconds. The
// expected ticks contain no time zone shift.
TEST(ZipEntryInfoTest, DosAndUnixTimes) {
    // 2026-12-08 14:30:10.
    EXPECT_EQ(134412138100000000ULL, Ticks(DosDateTimeToFileTime((46 << 9) | (12 << 5) | 8, (14 << 11) | (30 << 5) | 5)));
    EXPECT_EQ(0ULL, Ticks(DosDateTimeToFileTime(0, 0)));  // month 0 is no date
    EXPECT_EQ(116444736000000000ULL, Ticks(UnixTimeToFileTime(0)));
    EXPECT_EQ(133444736000000000ULL, Ticks(UnixTimeToFileTime(1700000000)));
    EXPECT_EQ(116444735990000000ULL, Ticks(UnixTimeToFileTime(-1)));
}

TEST(ZipEntryInfoTest, TheUnixTimeBlockIsReadWithinItsBounds) {
    // The length is spelled out because the block contains zero bytes, at which a plain C string
    // would end.
    const std::string otherBlock = std::string("\x0a\x00\x04\x00\x01\x02\x03\x04", 8);
    struct Case {
        const char* label;
        std::string extra;
        bool found;
        long long modification, access, creation;  // -1: untouched
    } cases[] = {
        {"modification only", skinuitest::UnixTimeExtra(1, {1700000000}), true, 1700000000, -1, -1},
        {"all three", skinuitest::UnixTimeExtra(7, {1, 2, 3}), true, 1, 2, 3},
        {"access and creation", skinuitest::UnixTimeExtra(6, {2, 3}), true, -1, 2, 3},
        {"after another block", otherBlock + skinuitest::UnixTimeExtra(1, {5}), true, 5, -1, -1},
        {"flags announce more than the block holds", skinuitest::UnixTimeExtra(7, {9}), true, 9, -1, -1},
        {"block longer than the field", skinuitest::UnixTimeExtra(7, {1, 2, 3}).substr(0, 9), false, -1, -1, -1},
        {"flags only", skinuitest::UnixTimeExtra(1, {}), true, -1, -1, -1},
        {"header cut", std::string("UT\x05", 3), false, -1, -1, -1},
        {"no block", otherBlock, false, -1, -1, -1},
        {"empty", std::string(), false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        skinuitest::GuardedBytes extra(c.extra);
        ZipEntryInfo entry;
        ClearZipEntryInfo(&entry);
        EXPECT_EQ(c.found, ReadUnixTimesFromExtra(extra.Data(), extra.Size(), &entry));
        // A field the block does not supply must keep the zero ticks left by ClearZipEntryInfo.
        EXPECT_EQ(c.modification < 0 ? 0ULL : Ticks(UnixTimeToFileTime(c.modification)), Ticks(entry.modificationTime));
        EXPECT_EQ(c.access < 0 ? 0ULL : Ticks(UnixTimeToFileTime(c.access)), Ticks(entry.accessTime));
        EXPECT_EQ(c.creation < 0 ? 0ULL : Ticks(UnixTimeToFileTime(c.creation)), Ticks(entry.creationTime));
    }
}
