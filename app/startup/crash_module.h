#pragma once
// Where a crash address lies: the loaded module, its section and the
// offset inside that section.
#include <cstdint>
#include <string>

// True when the address lies in a section of a loaded module. Only image
// memory is read (committed, readable, mapped as an image, with valid MZ and
// PE headers whose section table lies inside the readable headers), so an
// address on the heap, the stack, in freed memory or in data dressed up as a
// module gives false and never a second fault. The offset is counted from
// the section's start; the section name is its up to 8 header characters.
bool FindCrashModule(const void* address, std::wstring& modulePath, uint32_t& offset, std::wstring& sectionName);
