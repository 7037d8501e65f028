/*
 * Lists, finds and unpacks the entries of one zip archive through a single minizip handle.
 * OpenMemory and OpenFile set up m_io and pass it to OpenWithIo; after that GetItem, FindItem and
 * UnzipItem move minizip's one cursor through GoTo. Because that cursor also carries the entry
 * being read, moving it ends a read in progress, and the next UnzipItem for that entry starts at
 * its first byte. A null m_uf means that no archive is open.
 */
#include "uiframework/core/resources/zip_reader.h"

#include <cwchar>
#include <vector>

#include "uiframework/core/resources/zip_result.h"

namespace SkinUI {

namespace {

// Deflate cannot expand data by much more than 1032 to 1; a header claiming
// more than that (plus a little) is corrupt. The reader inflates nothing else.
const ULONGLONG kMaxDeflateRatio = 1032;
const ULONGLONG kDeflateSlack = 1024;
// unzReadCurrentFile returns its count as an int; a chunk of at most 1 GiB keeps that count
// positive.
const unsigned kMaxReadChunk = 0x40000000;
const unsigned kEncryptedFlag = 1;

}  // namespace

CZipReader::CZipReader(const char* password)
    : m_uf(nullptr),
      m_currentOpen(-1),
      m_cachedIndex(-1),
      m_cachedEncrypted(false),
      m_password(password ? password : ""),
      m_position(-1),
      m_entryCount(0),
      m_readSoFar(0),
      m_openSize(0),
      m_openEncrypted(false) {
    ClearZipEntryInfo(&m_cached);
}

CZipReader::~CZipReader() {
    Close();
}

unsigned CZipReader::OpenMemory(const void* data, unsigned long size) {
    if (m_uf) return ZIP_ALREADY_OPEN;
    if (!data || size == 0) return ZIP_CANNOT_OPEN;
    OpenZipMemoryIo(m_io, data, size);
    return OpenWithIo();
}

unsigned CZipReader::OpenFile(const wchar_t* name) {
    if (m_uf) return ZIP_ALREADY_OPEN;
    if (!name) return ZIP_BAD_ARGUMENT;
    if (!OpenZipFileIo(m_io, name)) return ZIP_CANNOT_OPEN;
    // minizip finds the directory of an archive by searching from its end, so input without
    // seeking cannot be read. minizip does not know the handle yet, so it is closed here.
    if (!m_io.seekable) {
        CloseZipFileIo(m_io);
        return ZIP_NOT_SEEKABLE;
    }
    return OpenWithIo();
}

unsigned CZipReader::OpenWithIo() {
    zlib_filefunc64_def functions;
    FillZipFileFunctions(&functions);
    // minizip copies the function table but keeps the address of m_io until unzClose, so m_io must
    // stay in place while m_uf is set.
    m_uf = unzOpen2_64(&m_io, &functions);
    if (!m_uf) {
        CloseZipFileIo(m_io);
        return ZIP_CANNOT_OPEN;
    }
    unz_global_info64 global = {};
    if (unzGetGlobalInfo64(m_uf, &global) != UNZ_OK) {
        Close();
        return ZIP_CANNOT_OPEN;
    }
    m_entryCount = global.number_entry;
    // unzOpen2_64 leaves the cursor on the first entry, so position 0 needs no seek. An empty
    // archive has no position.
    m_position = m_entryCount > 0 ? 0 : -1;
    return ZIP_OK;
}

unsigned CZipReader::Close() {
    if (!m_uf) return ZIP_OK;
    CloseOpenEntry();
    unzClose(m_uf);  // closes the input too
    m_uf = nullptr;
    // Without this, GetItem on the next archive could answer with an entry of the previous one.
    m_cachedIndex = -1;
    m_position = -1;
    m_entryCount = 0;
    return ZIP_OK;
}

void CZipReader::CloseOpenEntry() {
    if (m_currentOpen < 0) return;
    unzCloseCurrentFile(m_uf);
    m_currentOpen = -1;
}

unsigned CZipReader::ReadFailure() const {
    // A wrong password shows only as data that fails to inflate or misses its CRC, which looks
    // like damage. When an encrypted entry fails and a password was given, the password gets the
    // blame.
    return m_openEncrypted && !m_password.empty() ? ZIP_BAD_PASSWORD : ZIP_CORRUPT;
}

unsigned CZipReader::GoTo(int index) {
    if (index < 0 || static_cast<unsigned long long>(index) >= m_entryCount) return ZIP_BAD_ARGUMENT;
    // Returns without closing an open entry, so callers that need it closed call CloseOpenEntry
    // themselves.
    if (m_position == index) return ZIP_OK;
    CloseOpenEntry();
    // The cursor only steps forward. From 7 to 9 takes two steps; from 7 to 3 goes back to the
    // first entry and takes three. After a failure the position is -1, which makes the next call
    // start from the first entry.
    if (m_position < 0 || index < m_position) {
        if (unzGoToFirstFile(m_uf) != UNZ_OK) {
            m_position = -1;
            return ZIP_BAD_ENTRY_INFO;
        }
        m_position = 0;
    }
    while (m_position < index) {
        if (unzGoToNextFile(m_uf) != UNZ_OK) {
            m_position = -1;
            return ZIP_BAD_ENTRY_INFO;
        }
        ++m_position;
    }
    return ZIP_OK;
}

// Expects the cursor on the entry and no entry open, since it opens the entry itself to reach the
// local extra field.
unsigned CZipReader::ReadCurrentInfo(int index, ZipEntryInfo* entry, bool* encrypted) {
    ClearZipEntryInfo(entry);
    unz_file_info64 info = {};
    char name[MAX_PATH * 4] = {};
    // minizip adds no terminator to a name that fills the buffer; the zeroed last byte, kept out
    // of the given size, ends it.
    if (unzGetCurrentFileInfo64(m_uf, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return ZIP_BAD_ENTRY_INFO;
    }
    *encrypted = (info.flag & kEncryptedFlag) != 0;
    // Sizes no entry of this archive can have.
    if (info.compressed_size > m_io.size) return ZIP_BAD_ENTRY_INFO;
    // A stored entry has equal sizes, except when encryption puts its own header before the data.
    if (info.compression_method == 0 && !*encrypted && info.uncompressed_size != info.compressed_size) {
        return ZIP_BAD_ENTRY_INFO;
    }
    // 100 compressed bytes may claim at most 100 x 1032 + 1024 = 104224 bytes. The check against
    // m_io.size comes first and keeps the product from wrapping for any realistic input.
    if (info.compression_method != 0 &&
        info.uncompressed_size > info.compressed_size * kMaxDeflateRatio + kDeflateSlack) {
        return ZIP_BAD_ENTRY_INFO;
    }

    std::vector<wchar_t> wide(MAX_PATH * 4, L'\0');
    int converted = MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), static_cast<int>(wide.size()));
    std::wstring clean = CleanZipEntryName(converted > 0 ? std::wstring(wide.data()) : std::wstring());
    // Cuts to 259 characters, so that the copy with its terminator fits the 260 of entry->name.
    if (clean.size() >= MAX_PATH) clean.resize(MAX_PATH - 1);
    wmemcpy(entry->name, clean.c_str(), clean.size() + 1);
    entry->index = index;
    entry->attributes = ZipAttributesToWin32(static_cast<unsigned>(info.version), info.external_fa);

    FILETIME dosTime = DosDateTimeToFileTime(static_cast<unsigned short>(info.dosDate >> 16),
                                             static_cast<unsigned short>(info.dosDate & 0xffff));
    FILETIME utc = {};
    // DOS times are local time. If the conversion fails, the unconverted value is used.
    if (!LocalFileTimeToFileTime(&dosTime, &utc)) utc = dosTime;
    entry->accessTime = entry->creationTime = entry->modificationTime = utc;

    // The local extra field: opened raw, so neither password nor inflate is involved.
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(m_uf, &method, &level, 1) != UNZ_OK) return ZIP_BAD_EXTRA_DATA;
    // With a null buffer the call returns the length of the field.
    int extraLength = unzGetLocalExtrafield(m_uf, nullptr, 0);
    if (extraLength < 0) {
        unzCloseCurrentFile(m_uf);
        return ZIP_BAD_EXTRA_DATA;
    }
    // A block header takes 4 bytes and the flags 1, so a shorter field cannot hold a time block.
    if (extraLength >= 5) {
        std::vector<unsigned char> extra(static_cast<size_t>(extraLength));
        int read = unzGetLocalExtrafield(m_uf, extra.data(), static_cast<unsigned>(extra.size()));
        if (read != extraLength) {
            // m_currentOpen does not know about this raw opening, so CloseOpenEntry would not end
            // it; every way out after the opening closes it here.
            unzCloseCurrentFile(m_uf);
            return ZIP_BAD_EXTRA_DATA;
        }
        ReadUnixTimesFromExtra(extra.data(), extra.size(), entry);
    }
    unzCloseCurrentFile(m_uf);

    entry->compressedSize = info.compressed_size;
    entry->uncompressedSize = info.uncompressed_size;
    return ZIP_OK;
}

unsigned CZipReader::GetItem(int index, ZipEntryInfo* entry) {
    if (!entry || index < -1) return ZIP_BAD_ARGUMENT;
    if (!m_uf) return ZIP_CANNOT_OPEN;
    if (index == -1) {
        ClearZipEntryInfo(entry);
        entry->index = static_cast<int>(m_entryCount);
        return ZIP_OK;
    }
    // A cached answer moves no cursor, so asking about the entry being read does not interrupt the
    // read.
    if (index == m_cachedIndex) {
        *entry = m_cached;
        return ZIP_OK;
    }
    unsigned result = GoTo(index);
    if (result != ZIP_OK) return result;
    // Reading the information opens the entry raw; a read in progress ends.
    CloseOpenEntry();
    bool encrypted = false;
    result = ReadCurrentInfo(index, &m_cached, &encrypted);
    if (result != ZIP_OK) {
        // m_cached has been partly overwritten by now and must not be served again.
        m_cachedIndex = -1;
        ClearZipEntryInfo(entry);
        return result;
    }
    m_cachedIndex = index;
    m_cachedEncrypted = encrypted;
    *entry = m_cached;
    return ZIP_OK;
}

unsigned CZipReader::FindItem(const wchar_t* name, bool ignoreCase, int* index, ZipEntryInfo* entry) {
    if (!name || !index || !entry) return ZIP_BAD_ARGUMENT;
    *index = -1;
    ClearZipEntryInfo(entry);
    if (!m_uf) return ZIP_CANNOT_OPEN;
    char wanted[MAX_PATH + 1] = {};
    // The buffer takes 260 bytes and a terminator. An empty name skips the conversion and stays
    // empty.
    if (*name && WideCharToMultiByte(CP_UTF8, 0, name, -1, wanted, sizeof(wanted), nullptr, nullptr) == 0) {
        return ZIP_NOT_FOUND;  // longer than any stored name can be looked up by
    }
    CloseOpenEntry();
    for (unsigned long long i = 0; i < m_entryCount; ++i) {
        if (GoTo(static_cast<int>(i)) != ZIP_OK) break;
        unz_file_info64 info = {};
        char stored[MAX_PATH * 4] = {};
        if (unzGetCurrentFileInfo64(m_uf, &info, stored, sizeof(stored) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // Compares the name as stored, before cleaning: an entry stored as "/x.txt" is found under
        // that name, although GetItem reports it as "x.txt". The first match wins among
        // duplicates.
        if (unzStringFileNameCompare(stored, wanted, ignoreCase ? 2 : 1) != 0) continue;
        unsigned result = GetItem(static_cast<int>(i), entry);
        if (result != ZIP_OK) return result;
        *index = static_cast<int>(i);
        return ZIP_OK;
    }
    return ZIP_NOT_FOUND;
}

unsigned CZipReader::UnzipItem(int index, void* buffer, unsigned size) {
    if (index < 0 || (!buffer && size > 0)) return ZIP_BAD_ARGUMENT;
    if (!m_uf) return ZIP_CANNOT_OPEN;
    // Passing the same index again continues the read. An entry of 10 bytes read with a buffer of
    // 4 gives ZIP_MORE_DATA twice, then ZIP_OK with the last 2 bytes; a further call starts over.
    if (index != m_currentOpen) {
        CloseOpenEntry();
        ZipEntryInfo info;
        unsigned result = GetItem(index, &info);
        if (result != ZIP_OK) return result;
        // GetItem may have answered from the cache and left the cursor elsewhere.
        result = GoTo(index);
        if (result != ZIP_OK) return result;
        m_openEncrypted = m_cachedEncrypted;
        const char* password = m_password.empty() ? nullptr : m_password.c_str();
        if (unzOpenCurrentFilePassword(m_uf, password) != UNZ_OK) return ReadFailure();
        m_currentOpen = index;
        m_readSoFar = 0;
        m_openSize = info.uncompressedSize;
    }
    unsigned char* out = static_cast<unsigned char*>(buffer);
    unsigned got = 0;
    while (got < size && m_readSoFar + got < m_openSize) {
        ULONGLONG wanted = m_openSize - (m_readSoFar + got);
        unsigned chunk = size - got;
        if (wanted < chunk) chunk = static_cast<unsigned>(wanted);
        if (chunk > kMaxReadChunk) chunk = kMaxReadChunk;
        int read = unzReadCurrentFile(m_uf, out + got, chunk);
        if (read < 0) {
            unsigned failure = ReadFailure();
            CloseOpenEntry();
            return failure;
        }
        if (read == 0) break;  // the data ended before its declared size
        got += static_cast<unsigned>(read);
    }
    m_readSoFar += got;
    // An entry of size 0 comes straight here, as the loop above does not run.
    if (m_readSoFar == m_openSize) {
        // All declared bytes arrived; closing checks their CRC.
        unsigned failure = ReadFailure();
        int closed = unzCloseCurrentFile(m_uf);
        m_currentOpen = -1;
        return closed == UNZ_OK ? ZIP_OK : failure;
    }
    // A full buffer before the declared end is no failure; a buffer of size 0 ends up here too
    // while data remains.
    if (got == size) return ZIP_MORE_DATA;
    unsigned failure = ReadFailure();
    CloseOpenEntry();
    return failure;
}

}  // namespace SkinUI
