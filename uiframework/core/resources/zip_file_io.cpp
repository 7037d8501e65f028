/*
 * Lets minizip read an archive from a Windows file handle or from a block of memory. One of the
 * two open functions fills a ZipFileIo, and minizip then passes its address back to every callback
 * as the stream. For a handle the system keeps the read position; for a block it is io->position.
 * Closing can be repeated without effect, since both minizip and the reader may do it.
 */
#include "uiframework/core/resources/zip_file_io.h"

#include <cstring>

namespace SkinUI {

namespace {

const long kSeekNotSeekable = 29;
const long kSeekBadOrigin = 19;

voidpf ZCALLBACK OpenIo(voidpf, const void* filename, int) {
    // The "path" is already the address of an opened ZipFileIo, so opening just returns it as the
    // stream.
    return const_cast<void*>(filename);
}

// minizip never reads past the end of a sound archive, and it takes a read
// that comes back short without an error for success (the bytes it wanted
// then hold whatever was there). So a short read is an error: a truncated
// archive fails instead of being read from garbage.
uLong ZCALLBACK ReadIo(voidpf, voidpf stream, void* buffer, uLong size) {
    ZipFileIo* io = static_cast<ZipFileIo*>(stream);
    uLong count = 0;
    if (io->isHandle) {
        DWORD read = 0;
        if (ReadFile(io->file, buffer, size, &read, nullptr)) count = read;
    } else if (io->position < io->size) {
        ULONGLONG left = io->size - io->position;
        // Compared in 64 bits before narrowing, so a large remainder is never cut down by the
        // cast.
        count = left < size ? static_cast<uLong>(left) : size;
        memcpy(buffer, io->block + io->position, count);
        io->position += count;
    }
    // No callback clears the flag again: after one short read ErrorIo reports an error until the
    // ZipFileIo is set up anew.
    if (count < size) io->error = true;
    return count;
}

uLong ZCALLBACK WriteIo(voidpf, voidpf, const void*, uLong) {
    return 0;  // read only
}

ZPOS64_T ZCALLBACK TellIo(voidpf, voidpf stream) {
    ZipFileIo* io = static_cast<ZipFileIo*>(stream);
    if (!io->isHandle) return io->position;
    LARGE_INTEGER zero = {};
    LARGE_INTEGER now = {};
    if (!SetFilePointerEx(io->file, zero, &now, FILE_CURRENT)) return static_cast<ZPOS64_T>(-1);
    // Mirrors SeekIo, which adds startOffset for a seek from the start. With startOffset 100, a
    // seek to 20 puts the file at 120 and this returns 20.
    return static_cast<ZPOS64_T>(now.QuadPart) - io->startOffset;
}

long ZCALLBACK SeekIo(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    ZipFileIo* io = static_cast<ZipFileIo*>(stream);
    if (io->isHandle) {
        if (!io->seekable) return kSeekNotSeekable;
        LARGE_INTEGER distance = {};
        DWORD method = FILE_BEGIN;
        switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: distance.QuadPart = static_cast<LONGLONG>(io->startOffset + offset); break;
        // The offset arrives unsigned; the cast gives a backward distance its sign back.
        case ZLIB_FILEFUNC_SEEK_CUR: distance.QuadPart = static_cast<LONGLONG>(offset); method = FILE_CURRENT; break;
        case ZLIB_FILEFUNC_SEEK_END: distance.QuadPart = static_cast<LONGLONG>(offset); method = FILE_END; break;
        default: return kSeekBadOrigin;
        }
        return SetFilePointerEx(io->file, distance, nullptr, method) ? 0 : -1;
    }
    ULONGLONG base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = io->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = io->size; break;
    default: return kSeekBadOrigin;
    }
    // Offsets wrap as two's complement, so "back from the end" works; a place
    // outside the block is refused.
    ULONGLONG target = base + offset;
    // With size 100, an offset of -22 from the end wraps round to 78. An offset of -101 wraps to a
    // huge value and is refused. A target equal to size is allowed, since it is the end itself.
    if (target > io->size) return -1;
    io->position = target;
    return 0;
}

int ZCALLBACK CloseIo(voidpf, voidpf stream) {
    CloseZipFileIo(*static_cast<ZipFileIo*>(stream));
    return 0;
}

int ZCALLBACK ErrorIo(voidpf, voidpf stream) {
    return static_cast<ZipFileIo*>(stream)->error ? 1 : 0;
}

}  // namespace

bool OpenZipFileIo(ZipFileIo& io, const wchar_t* name) {
    // Clears the position and error flag of an earlier use but closes nothing, so a handle still
    // held must be closed before.
    io = ZipFileIo();
    HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    io.isHandle = true;
    io.file = file;
    io.ownsHandle = true;
    // A pipe can be opened by name as well but cannot seek; the caller decides what to do with it.
    io.seekable = GetFileType(file) == FILE_TYPE_DISK;
    LARGE_INTEGER size = {};
    // If the query fails, size stays 0, and the reader then refuses each entry that has compressed
    // data.
    if (GetFileSizeEx(file, &size)) io.size = static_cast<ULONGLONG>(size.QuadPart);
    return true;
}

void OpenZipMemoryIo(ZipFileIo& io, const void* block, ULONGLONG size) {
    io = ZipFileIo();
    io.block = static_cast<const unsigned char*>(block);
    io.size = block ? size : 0;
    io.seekable = true;
}

void CloseZipFileIo(ZipFileIo& io) {
    if (io.isHandle && io.ownsHandle && io.file != INVALID_HANDLE_VALUE) CloseHandle(io.file);
    // Forgetting the handle makes a second call harmless.
    io.file = INVALID_HANDLE_VALUE;
    io.ownsHandle = false;
}

void FillZipFileFunctions(zlib_filefunc64_def* functions) {
    functions->zopen64_file = &OpenIo;
    functions->zread_file = &ReadIo;
    functions->zwrite_file = &WriteIo;
    functions->ztell64_file = &TellIo;
    functions->zseek64_file = &SeekIo;
    functions->zclose_file = &CloseIo;
    functions->zerror_file = &ErrorIo;
    functions->opaque = nullptr;
}

}  // namespace SkinUI
