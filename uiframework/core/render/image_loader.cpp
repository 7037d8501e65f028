// Loading images by name, resource id or resource-list id.
#include <string>
#include <vector>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"
#include "uiframework/core/render/image_bytes.h"
#include "uiframework/core/render/image_decoder.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/resources/resource_registry.h"

namespace SkinUI {
namespace {

// An integer id packed in the pointer cannot be read as text, so 101 is logged as "#101". A null
// name also counts as an id and becomes "#0".
CUIString NameForLog(const wchar_t* name) {
    if (IS_INTRESOURCE(name)) {
        CUIString id;
        id.Format(L"#%u", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
        return id;
    }
    return CUIString(name);
}

}  // namespace

// The other two loaders end here. Reading and decoding fail separately, each with its own log
// line, and both return null. On success the caller gets a new TImageData to release with
// FreeImage.
TImageData* CRenderEngine::LoadBitmapImage(const wchar_t* name, const wchar_t* type, DWORD mask, HINSTANCE instance) {
    std::vector<unsigned char> bytes;
    if (!ReadImageBytes(name, type, instance, bytes)) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] LoadBitmapImage: cannot read [%s]",
                            WideToAnsi(NameForLog(name).GetData()).c_str());
        return nullptr;
    }
    std::string reason;
    TImageData* image = DecodeImage(bytes.data(), bytes.size(), mask, &reason);
    if (image == nullptr) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] LoadBitmapImage: cannot decode [%s], size=[%u]: %s",
                            WideToAnsi(NameForLog(name).GetData()).c_str(), static_cast<unsigned>(bytes.size()),
                            reason.c_str());
    }
    return image;
}

// Only the low 16 bits of the id survive the packing into a pointer. A type is needed, because
// ReadImageBytes refuses an integer name without one.
TImageData* CRenderEngine::LoadImageById(UINT id, const wchar_t* type, DWORD mask, HINSTANCE instance) {
    return LoadBitmapImage(MAKEINTRESOURCEW(id), type, mask, instance);
}

// The type is read as text here, so it must be null or a real string; integer type ids go to
// LoadBitmapImage or LoadImageById.
TImageData* CRenderEngine::LoadImageByName(const wchar_t* name, const wchar_t* type, DWORD mask, HINSTANCE instance) {
    if (name == nullptr) return nullptr;
    // With a type, the name already refers to a module resource and the resource list is not
    // asked.
    if (type == nullptr || *type == 0) {
        // An image id of the resource list names its file; other names are files.
        const wchar_t* path = CResourceRegistry::GetInstance()->GetImagePath(name);
        // A name the list does not know is kept and tried as a file.
        if (path != nullptr) name = path;
    }
    return LoadBitmapImage(name, type, mask, instance);
}

}  // namespace SkinUI
