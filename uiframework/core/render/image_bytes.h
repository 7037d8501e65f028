#pragma once
// Where an image's bytes come from: with a type, a module resource of the
// instance (default: the resource module); without, the skin folder or zip,
// then the name read as a path of its own.
#include <windows.h>

#include <vector>

namespace SkinUI {

// False (bytes empty) when nothing is found.
bool ReadImageBytes(const wchar_t* name, const wchar_t* type, HINSTANCE instance, std::vector<unsigned char>& bytes);

}  // namespace SkinUI
