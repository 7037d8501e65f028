#pragma once
// The zip layer's functions: open an archive from memory or from a file, find
// an entry by name, read its information, unzip it into a buffer, close. Every
// function returns (or, for the openers, records) a ZipResult, also kept as
// the process-wide last error. The framework keeps its skin zip open for the
// life of the process and reads every skin file through here. UI thread.
#include "uiframework/core/resources/zip_entry_info.h"
#include "uiframework/core/resources/zip_result.h"

namespace SkinUI {

class CZipReader;

struct ZipHandle {
    int kind;  // kZipHandleKind for a zip archive
    CZipReader* reader;
};
const int kZipHandleKind = 1;

// password: in the ANSI code page, null or empty for none. The block is not
// copied: it must outlive the handle. Null on failure (see GetZipLastError).
ZipHandle* OpenZipFromMemory(const void* data, unsigned long size, const char* password);
ZipHandle* OpenZipFile(const wchar_t* name, const char* password);

// Finds the entry stored under name (compared in UTF-8, ignoring ASCII case
// when asked). Not found: index -1, entry cleared, ZIP_NOT_FOUND.
unsigned FindZipItem(ZipHandle* zip, const wchar_t* name, bool ignoreCase, int* index, ZipEntryInfo* entry);
// index -1: the number of entries in entry->index.
unsigned GetZipItem(ZipHandle* zip, int index, ZipEntryInfo* entry);
// See CZipReader::UnzipItem.
unsigned UnzipItem(ZipHandle* zip, int index, void* buffer, unsigned size);
// Closes the archive and frees the handle.
unsigned CloseZip(ZipHandle* zip);

unsigned GetZipLastError();

}  // namespace SkinUI
