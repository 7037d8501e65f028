#pragma once
// ZipFileIo: the input under minizip's unzip interface, a file (opened here
// and owned) or a block of memory (borrowed: it must outlive the reader).
// FillZipFileFunctions gives minizip the callbacks; the ZipFileIo itself is
// handed to unzOpen2_64 in place of a path.
#include <windows.h>

#include <minizip/ioapi.h>

namespace SkinUI {

struct ZipFileIo {
    bool isHandle = false;
    bool seekable = false;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool ownsHandle = false;
    bool error = false;
    ULONGLONG startOffset = 0;
    const unsigned char* block = nullptr;
    ULONGLONG size = 0;  // of the block, or of the file when it was opened
    ULONGLONG position = 0;
};

// Opens the file for reading (shared for reading); false when it cannot be opened.
bool OpenZipFileIo(ZipFileIo& io, const wchar_t* name);
void OpenZipMemoryIo(ZipFileIo& io, const void* block, ULONGLONG size);
// Closes an owned handle.
void CloseZipFileIo(ZipFileIo& io);

void FillZipFileFunctions(zlib_filefunc64_def* functions);

}  // namespace SkinUI
