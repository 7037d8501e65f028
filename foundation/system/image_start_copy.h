#pragma once
// The sections of a loaded image that its code may write (initialised data,
// the import tables, the TLS template), copied as the loader left them:
// relocated and with the imports bound, but before any of the program's own
// code ran. Once the program has run, these bytes in memory are its state and
// no longer its image; the copy is what a file can still be compared with.
//
// The running program's copy is taken by a TLS callback, which the loader
// calls before the program's entry point and so before the C runtime and any
// static constructor. Linking this file into a program is enough.
#include <windows.h>

struct SectionCopy {
    DWORD rva;
    DWORD size;  // the bytes the loader fills from the file
    const unsigned char* bytes;
};

struct ImageCopy {
    const SectionCopy* sections;
    DWORD count;
    bool taken;
};

// Copies every writable section of the image mapped at base, each as far as
// the file initialises it. Uses only the process heap and no C++ runtime, so
// that the TLS callback can call it before the runtime exists. False (and
// copy left not taken) when the headers make no sense or memory runs out.
bool CopyWritableSections(const unsigned char* base, ImageCopy* copy);
void FreeImageCopy(ImageCopy* copy);

// The running program's copy, taken at its start; not taken when the loader
// never called the TLS callback.
const ImageCopy& ProgramImageAtStart();
