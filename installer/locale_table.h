#pragma once
// The Windows locale ids whose users get a language other than English
// preselected: each record names the native name of a row of the language
// table. English has no record; it is what every other locale gets.
#include <cstddef>
#include <cstdint>

struct LocaleRecord {
    uint32_t lcid;
    wchar_t nativeName[32];  // zero-padded
};

constexpr size_t kLocaleRecordCount = 75;

// Searched in order; the first record with the LCID wins.
extern const LocaleRecord kLocaleTable[kLocaleRecordCount];

// Index of the first record of the LCID, or -1.
int FindLocaleRecord(uint32_t lcid);
