// GDI+ images for the controls that animate or rotate pictures.
#include <cstring>
#include <vector>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"
#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/image_bytes.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

// Returns a new image that the caller must delete, or null when the name is empty, the bytes
// cannot be read or GDI+ cannot decode them. GDI+ must already be started. Passing no scaler keeps
// the name as written, with no "@150" put in before its dots.
Gdiplus::Image* CRenderEngine::LoadGdiplusImage(const wchar_t* description) {
    TImageDesc desc;
    desc.ParseScaled(description, nullptr, nullptr);
    if (desc.imageName.IsEmpty()) return nullptr;
    std::vector<unsigned char> bytes;
    if (!ReadImageBytes(desc.imageName.GetData(), nullptr, nullptr, bytes) || bytes.empty()) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] LoadGdiplusImage: cannot read [%s]",
                            WideToAnsi(desc.imageName.GetData()).c_str());
        return nullptr;
    }
    // The stream owns its own copy of the bytes, and the image keeps the
    // stream for as long as it lives.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (block == nullptr) return nullptr;
    void* data = ::GlobalLock(block);
    if (data == nullptr) {
        ::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    ::GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release. Only when this call
    // fails is the block still ours to free.
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream)) || stream == nullptr) {
        ::GlobalFree(block);
        return nullptr;
    }
    Gdiplus::Image* image = Gdiplus::Image::FromStream(stream);
    // Gives up this function's own reference. If no image took one, the stream and its block go
    // here.
    stream->Release();
    // FromStream can return an object that holds only an error, so the status counts as well as
    // the pointer.
    if (image != nullptr && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        image = nullptr;
    }
    if (image == nullptr) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] LoadGdiplusImage: cannot decode [%s]",
                            WideToAnsi(desc.imageName.GetData()).c_str());
    }
    return image;
}

}  // namespace SkinUI
