// The one place that looks msimg32 up. The library stays loaded for the
// life of the process.
#include "uiframework/core/render/msimg32_functions.h"

#include "uiframework/core/base/system_library.h"
#include "uiframework/core/render/software_alpha_blend.h"

namespace SkinUI {

// The initializer of the local static runs once, even when several threads make the first call
// together. A failed load or lookup leaves null and is not tried again. Callers get a reference to
// the one table, so a pointer swapped through it is seen by later calls.
Msimg32Functions& GetMsimg32Functions() {
    static Msimg32Functions functions = [] {
        Msimg32Functions f = {nullptr, nullptr};
        HMODULE module = LoadSystemLibrary(L"msimg32.dll");
        if (module != nullptr) {
            f.alphaBlend = reinterpret_cast<AlphaBlendFunc>(
                reinterpret_cast<void*>(::GetProcAddress(module, "AlphaBlend")));
            f.gradientFill = reinterpret_cast<GradientFillFunc>(
                reinterpret_cast<void*>(::GetProcAddress(module, "GradientFill")));
        }
        return f;
    }();
    return functions;
}

BOOL CallAlphaBlend(HDC dst, int xDst, int yDst, int cxDst, int cyDst, HDC src, int xSrc, int ySrc, int cxSrc,
                    int cySrc, BLENDFUNCTION blend) {
    // Read afresh on each call, so a swapped or null pointer decides this very blend.
    AlphaBlendFunc alphaBlend = GetMsimg32Functions().alphaBlend;
    if (alphaBlend != nullptr) {
        return alphaBlend(dst, xDst, yDst, cxDst, cyDst, src, xSrc, ySrc, cxSrc, cySrc, blend);
    }
    return SoftwareAlphaBlend(dst, xDst, yDst, cxDst, cyDst, src, xSrc, ySrc, cxSrc, cySrc, blend);
}

}  // namespace SkinUI
