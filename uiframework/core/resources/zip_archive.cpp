/*
 * Wraps CZipReader objects in ZipHandle blocks and forwards each operation to the reader once the
 * handle has passed CheckHandle. Results go through Record, so the last error reflects successes
 * as well as failures. CloseZip must be the last call on a handle, because it frees both the
 * reader and the handle.
 */
#include "uiframework/core/resources/zip_archive.h"

#include <new>

#include "uiframework/core/resources/zip_reader.h"

namespace SkinUI {

namespace {

// Shared by all handles: a failure must be read before the next zip call overwrites it.
unsigned g_lastError = ZIP_OK;

unsigned Record(unsigned result) {
    g_lastError = result;
    return result;
}

// ZIP_OK with the reader, or why there is none.
unsigned CheckHandle(ZipHandle* zip) {
    if (!zip) return ZIP_BAD_ARGUMENT;
    if (zip->kind != kZipHandleKind || !zip->reader) return ZIP_NOT_ZIP_HANDLE;
    return ZIP_OK;
}

// Takes ownership of reader on every path: it is deleted on failure, otherwise the handle holds it
// until CloseZip.
ZipHandle* WrapReader(CZipReader* reader, unsigned openResult) {
    if (openResult != ZIP_OK) {
        delete reader;
        Record(openResult);
        return nullptr;
    }
    ZipHandle* zip = new (std::nothrow) ZipHandle;
    if (!zip) {
        delete reader;
        // Running out of memory is recorded as ZIP_CANNOT_OPEN, the same code the openers use when
        // the reader cannot be allocated.
        Record(ZIP_CANNOT_OPEN);
        return nullptr;
    }
    zip->kind = kZipHandleKind;
    zip->reader = reader;
    Record(ZIP_OK);
    return zip;
}

}  // namespace

ZipHandle* OpenZipFromMemory(const void* data, unsigned long size, const char* password) {
    CZipReader* reader = new (std::nothrow) CZipReader(password);
    if (!reader) {
        Record(ZIP_CANNOT_OPEN);
        return nullptr;
    }
    return WrapReader(reader, reader->OpenMemory(data, size));
}

ZipHandle* OpenZipFile(const wchar_t* name, const char* password) {
    CZipReader* reader = new (std::nothrow) CZipReader(password);
    if (!reader) {
        Record(ZIP_CANNOT_OPEN);
        return nullptr;
    }
    return WrapReader(reader, reader->OpenFile(name));
}

unsigned FindZipItem(ZipHandle* zip, const wchar_t* name, bool ignoreCase, int* index, ZipEntryInfo* entry) {
    unsigned check = CheckHandle(zip);
    if (check != ZIP_OK) return Record(check);
    return Record(zip->reader->FindItem(name, ignoreCase, index, entry));
}

unsigned GetZipItem(ZipHandle* zip, int index, ZipEntryInfo* entry) {
    unsigned check = CheckHandle(zip);
    if (check != ZIP_OK) return Record(check);
    return Record(zip->reader->GetItem(index, entry));
}

unsigned UnzipItem(ZipHandle* zip, int index, void* buffer, unsigned size) {
    unsigned check = CheckHandle(zip);
    if (check != ZIP_OK) return Record(check);
    return Record(zip->reader->UnzipItem(index, buffer, size));
}

unsigned CloseZip(ZipHandle* zip) {
    unsigned check = CheckHandle(zip);
    if (check != ZIP_OK) return Record(check);
    // The result is kept in a local because the reader is gone when it is recorded; a failing
    // Close still frees everything.
    unsigned result = zip->reader->Close();
    delete zip->reader;
    zip->reader = nullptr;
    zip->kind = 0;
    delete zip;
    return Record(result);
}

unsigned GetZipLastError() {
    return g_lastError;
}

}  // namespace SkinUI
