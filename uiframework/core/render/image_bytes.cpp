/*
 * Fetches the raw bytes of an image into a vector, from a module resource when a type is given and
 * through the skin file source otherwise. The vector is cleared first, so a resource that is not
 * found leaves no bytes of an earlier read behind.
 */
#include "uiframework/core/render/image_bytes.h"

#include "uiframework/core/resources/skin_file_source.h"

namespace SkinUI {
namespace {

bool ReadModuleResource(const wchar_t* name, const wchar_t* type, HINSTANCE instance,
                        std::vector<unsigned char>& bytes) {
    HMODULE module = instance != nullptr ? instance : CSkinFileSource::GetResourceModule();
    HRSRC resource = ::FindResourceW(module, name, type);
    if (resource == nullptr) return false;
    const DWORD size = ::SizeofResource(module, resource);
    HGLOBAL loaded = ::LoadResource(module, resource);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) return false;
    // The locked memory belongs to the module, so the bytes are copied out and nothing needs
    // freeing.
    bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    return true;
}

}  // namespace

bool ReadImageBytes(const wchar_t* name, const wchar_t* type, HINSTANCE instance, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (name == nullptr) return false;
    // A type may be a small integer packed in the pointer, such as RT_RCDATA. IS_INTRESOURCE must
    // come first, because reading *type would then touch an invalid address.
    if (type != nullptr && (IS_INTRESOURCE(type) || *type != 0)) return ReadModuleResource(name, type, instance, bytes);
    // Without a type the name has to be readable text, so an integer id ends here.
    if (IS_INTRESOURCE(name) || *name == 0) return false;
    return CSkinFileSource::ReadSkinFileOrPath(name, 0, bytes) == SKINFILE_OK;
}

}  // namespace SkinUI
