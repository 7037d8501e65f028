// The paint manager's images and parsed image descriptions.
#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

// Loads images by name or by numeric resource id, keeps them in this manager's map or the shared
// one, and caches parsed image descriptions. FindImage looks in the manager's own map before the
// shared one, and GetOrLoadImage calls AddImage when both miss and remembers the names that
// failed. The maps hold bare pointers, so the code here frees an image or description whenever its
// entry is replaced or removed.
TImageData* CPaintManagerUI::AddImage(const wchar_t* name, const wchar_t* type, DWORD mask, bool useHSL,
                                      bool shared, HINSTANCE instance) {
    if (!name || !*name) return nullptr;
    TImageData* data = nullptr;
    if (type && *type) {
        // With a resource type the name is a decimal resource id.
        if (*name < L'0' || *name > L'9') return nullptr;
        data = CRenderEngine::LoadImageById(static_cast<UINT>(_wtoi(name)), type, mask, instance);
    } else {
        data = CRenderEngine::LoadImageByName(name, nullptr, mask, instance);
    }
    if (!data) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] AddImage: cannot load [%s]", WideToAnsi(name).c_str());
        return nullptr;
    }
    data->useHSL = useHSL;
    data->resType = type;
    data->mask = mask;
    if (useHSL && CRenderEngine::KeepPixelCopy(data)) {
        short hue = 180, saturation = 100, lightness = 100;
        if (GetHSL(&hue, &saturation, &lightness))
            CRenderEngine::AdjustImageHsl(true, data, hue, saturation, lightness);
    }
    CStdStringPtrMap& images = StoreSet(shared).images;
    // Set hands back the value it displaced. Reloading a name therefore frees the earlier image
    // below, and pointers to it held elsewhere become invalid.
    void* old = images.Set(name, data);
    if (old == data) {  // nowhere to store it
        CRenderEngine::FreeImage(data);
        return nullptr;
    }
    CRenderEngine::FreeImage(static_cast<TImageData*>(old));
    return data;
}

TImageData* CPaintManagerUI::FindImage(const wchar_t* name) {
    if (!name || !*name) return nullptr;
    // An image in this manager's own map hides a shared one of the same name.
    TImageData* data = static_cast<TImageData*>(m_ResInfo.images.FindIfAny(name));
    return data ? data : static_cast<TImageData*>(GetSharedResources().images.FindIfAny(name));
}

TImageData* CPaintManagerUI::GetOrLoadImage(const wchar_t* name, const wchar_t* type, DWORD mask, bool useHSL,
                                            HINSTANCE instance) {
    TImageData* data = FindImage(name);
    if (data || !name || !*name) return data;
    CStdStringPtrMap& failed = m_ResInfo.failedImages;
    if (failed.FindIfAny(name)) return nullptr;
    data = AddImage(name, type, mask, useHSL, false, instance);
    // The map's own address serves as a non-null marker. The key is the name alone, so asking
    // again with another type or mask does not retry until RemoveAllImages clears the list.
    if (!data) failed.Insert(name, &failed);
    return data;
}

void CPaintManagerUI::RemoveAllImages(bool shared) {
    CStdStringPtrMap& images = shared ? GetSharedResources().images : m_ResInfo.images;
    images.Walk([](const wchar_t*, void* value) {
        CRenderEngine::FreeImage(static_cast<TImageData*>(value));
        return false;
    });
    images.RemoveAll();
    // A new skin may hold what the old one lacked.
    m_ResInfo.failedImages.RemoveAll();
}

TImageDesc* CPaintManagerUI::GetImageDesc(const wchar_t* description, const wchar_t* modifier) {
    CUIString key(description);
    key += modifier;
    if (key.IsEmpty()) return nullptr;
    if (TImageDesc* cached = static_cast<TImageDesc*>(m_ResInfo.imageDescs.FindIfAny(key.GetData()))) return cached;
    TImageDesc* desc = new TImageDesc;
    desc->Parse(description, modifier, this);
    // The map owns the description once inserted, so callers must not delete what they get. If the
    // insert fails, nothing would own it, hence the delete.
    if (!m_ResInfo.imageDescs.Insert(key.GetData(), desc)) {
        delete desc;
        return nullptr;
    }
    return desc;
}

// Pointers handed out by GetImageDesc are dangling after this call.
void CPaintManagerUI::RemoveAllImageDescs() {
    CStdStringPtrMap& descs = m_ResInfo.imageDescs;
    descs.Walk([](const wchar_t*, void* value) {
        delete static_cast<TImageDesc*>(value);
        return false;
    });
    descs.RemoveAll();
}

}  // namespace SkinUI
