#pragma once
// Result codes of the zip layer. Callers treat any code other than ZIP_OK as
// "not found"; ZIP_MORE_DATA says that a buffer filled before its entry ended.

namespace SkinUI {

enum ZipResult : unsigned {
    ZIP_OK = 0,
    ZIP_CANNOT_OPEN = 0x200,        // the file cannot be opened, or is no zip archive
    ZIP_WRITE_FAILED = 0x400,
    ZIP_NOT_FOUND = 0x500,
    ZIP_MORE_DATA = 0x600,
    ZIP_BAD_ENTRY_INFO = 0x700,     // entry information unreadable or impossible
    ZIP_BAD_EXTRA_DATA = 0x800,     // seeking to or reading the entry's extra data failed
    ZIP_BAD_PASSWORD = 0x1000,
    ZIP_BAD_ARGUMENT = 0x10000,     // also a null handle
    ZIP_NOT_ZIP_HANDLE = 0x80000,
    ZIP_ALREADY_OPEN = 0x1000000,
    ZIP_NOT_SEEKABLE = 0x2000000,
    ZIP_CORRUPT = 0x5000000,        // the entry's data is corrupt (short, or its CRC differs)
};

}  // namespace SkinUI
