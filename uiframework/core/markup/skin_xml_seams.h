#pragma once
// The allocator of the parser's document text. Tests put every text against an
// inaccessible page so that a scanner reading past the end crashes at once.
#include <cstddef>

namespace SkinUI {

struct SkinXmlTextAllocator {
    void* (*allocate)(size_t bytes);
    void (*release)(void* block);
};

// The allocator in use (malloc and free until replaced).
SkinXmlTextAllocator& GetSkinXmlTextAllocator();
void ResetSkinXmlTextAllocator();

}  // namespace SkinUI
