#pragma once
// Whether a file on disk is the image that is loaded in this process: what
// the loader would make of the file is compared, byte for byte, with what it
// made of the image's own file. A file that passes starts the same code with
// the same data, whatever its name or history.
#include <windows.h>

#include <string>

#include "foundation/system/image_start_copy.h"

// The file's headers and the part of every section that comes from the file
// must equal the image at base: the sections the program may write as copied
// at its start (atStart), the others as mapped now. What the loader changes
// is taken into account, never skipped blindly: relocations are applied to
// the file's bytes for the image's own base (with the image's relocation
// table, not the file's), each import address in the file must equal its
// entry in the image's import lookup table, and only the slots the loader
// writes by itself (the bound import addresses, the TLS index, the security
// cookie) are left out. Reads the file through the handle, never by name.
// False when anything differs or cannot be read; reason says what and where.
bool FileHoldsLoadedImage(HANDLE file, const unsigned char* base, const ImageCopy& atStart, std::string* reason);

// The same judgement over a whole file's bytes, read once: what is proven is
// exactly what a copy made from these bytes holds.
bool BytesHoldLoadedImage(const std::string& bytes, const unsigned char* base, const ImageCopy& atStart,
                          std::string* reason);
