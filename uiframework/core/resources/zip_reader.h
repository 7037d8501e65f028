#pragma once
// CZipReader: one open zip archive read through minizip. It keeps a current
// entry (minizip's cursor), at most one entry open for reading, and the
// information of the last entry asked for. An entry is reported as read only
// when exactly its declared size arrived and its CRC matched; a header whose
// sizes cannot be true for this archive is refused before anyone allocates
// for it. One thread.
#include <string>

#include <minizip/unzip.h>

#include "uiframework/core/resources/zip_entry_info.h"
#include "uiframework/core/resources/zip_file_io.h"

namespace SkinUI {

class CZipReader {
public:
    // password: in the ANSI code page; empty for none.
    explicit CZipReader(const char* password);
    ~CZipReader();
    CZipReader(const CZipReader&) = delete;
    CZipReader& operator=(const CZipReader&) = delete;

    // The block must outlive the reader.
    unsigned OpenMemory(const void* data, unsigned long size);
    unsigned OpenFile(const wchar_t* name);
    unsigned Close();

    // index -1: only the number of entries, in entry->index.
    unsigned GetItem(int index, ZipEntryInfo* entry);
    // name: compared with the entries' stored names (UTF-8, at most 260 bytes).
    unsigned FindItem(const wchar_t* name, bool ignoreCase, int* index, ZipEntryInfo* entry);
    // Reads up to size bytes of the entry (continuing an entry read before):
    // ZIP_OK at its end with the CRC right, ZIP_MORE_DATA when the buffer is
    // full and data remains, ZIP_CORRUPT (ZIP_BAD_PASSWORD for an encrypted
    // entry) when the data is short, broken or its CRC differs.
    unsigned UnzipItem(int index, void* buffer, unsigned size);

private:
    unsigned OpenWithIo();
    unsigned GoTo(int index);
    unsigned ReadCurrentInfo(int index, ZipEntryInfo* entry, bool* encrypted);
    void CloseOpenEntry();
    unsigned ReadFailure() const;

    unzFile m_uf;
    int m_currentOpen;    // the entry open for reading, -1 = none
    ZipEntryInfo m_cached;
    int m_cachedIndex;    // -1 = nothing cached
    bool m_cachedEncrypted;
    std::string m_password;
    ZipFileIo m_io;
    int m_position;       // minizip's current entry, -1 = unknown
    unsigned long long m_entryCount;
    ULONGLONG m_readSoFar;      // of the open entry
    ULONGLONG m_openSize;       // its declared size
    bool m_openEncrypted;
};

}  // namespace SkinUI
