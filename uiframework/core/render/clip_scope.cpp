// The clip scope's restore step; the scopes are filled by the clip
// functions in clip.cpp.
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

CClipScope::CClipScope() : rcItem(), hDC(nullptr), hRgn(nullptr), hOldRgn(nullptr) {}

CClipScope::~CClipScope() {
    if (hDC != nullptr) {
        // A null region removes the clip, which is what the DC had then.
        ::SelectClipRgn(hDC, hOldRgn);
    }
    if (hRgn != nullptr) ::DeleteObject(hRgn);
    if (hOldRgn != nullptr) ::DeleteObject(hOldRgn);
}

}  // namespace SkinUI
