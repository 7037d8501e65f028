#pragma once
// Reading the headers of a PE image mapped in this process (the program
// itself, or a module), of the kind this build makes: PE32 for the 32-bit
// program, PE32+ for its 64-bit twin.
#include <windows.h>

// The image's headers, or null when they are not this build's kind or a
// section lies outside the image's size.
const IMAGE_NT_HEADERS* ImageHeaders(const unsigned char* base);

// How many bytes of a section the loader fills from the file: its raw data,
// cut to its size in memory; the rest of the section starts as zeros.
DWORD SectionFileSize(const IMAGE_SECTION_HEADER& section);
