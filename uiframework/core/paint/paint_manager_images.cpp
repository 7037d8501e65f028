// The paint manager's images and parsed image descriptions.
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

void CPaintManagerUI::RemoveAllImages(bool shared) {
    CStdStringPtrMap& images = shared ? GetSharedResources().images : m_ResInfo.images;
    for (int i = 0; const wchar_t* key = images.GetAt(i); ++i)
        CRenderEngine::FreeImage(static_cast<TImageData*>(images.Find(key, false)));
    images.RemoveAll();
}

void CPaintManagerUI::RemoveAllImageDescs() {
    CStdStringPtrMap& descs = m_ResInfo.imageDescs;
    for (int i = 0; const wchar_t* key = descs.GetAt(i); ++i) delete static_cast<TImageDesc*>(descs.Find(key, false));
    descs.RemoveAll();
}

}  // namespace SkinUI
