/*
 * Holds the one pair of functions that supplies and frees document text; it is handed out by
 * reference, so assigning to it changes all later calls.
 */
#include "uiframework/core/markup/skin_xml_seams.h"

#include <cstdlib>

namespace SkinUI {

namespace {

void* HeapAllocate(size_t bytes) {
    return malloc(bytes);
}

void HeapRelease(void* block) {
    free(block);
}

}  // namespace

SkinXmlTextAllocator& GetSkinXmlTextAllocator() {
    static SkinXmlTextAllocator allocator = {&HeapAllocate, &HeapRelease};
    return allocator;
}

void ResetSkinXmlTextAllocator() {
    GetSkinXmlTextAllocator() = SkinXmlTextAllocator{&HeapAllocate, &HeapRelease};
}

}  // namespace SkinUI
