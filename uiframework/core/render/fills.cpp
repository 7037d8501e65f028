// Solid and gradient fills.
#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/msimg32_functions.h"
#include "uiframework/core/render/opaque_fill.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

// Without GradientFill: 2^k bands of interpolated colour, more for more steps.
void FillBands(HDC hDC, const RECT& rc, DWORD color1, DWORD color2, bool vertical, int steps) {
    // The shift grows with each doubling of steps up to 6: 10 steps give 8 bands, 64 or more give
    // 64. There are at least two bands, so the division by bands - 1 below is never by zero.
    int shift = 6;
    if (steps < 4) shift = 1;
    else if (steps < 8) shift = 2;
    else if (steps < 16) shift = 3;
    else if (steps < 32) shift = 4;
    else if (steps < 64) shift = 5;
    const int bands = 1 << shift;
    const int extent = vertical ? rc.bottom - rc.top : rc.right - rc.left;
    for (int i = 0; i < bands; ++i) {
        const int channel[3] = {16, 8, 0};
        int mixed[3];
        for (int c = 0; c < 3; ++c) {
            const int from = static_cast<int>((color1 >> channel[c]) & 0xFF);
            const int to = static_cast<int>((color2 >> channel[c]) & 0xFF);
            // The first band gets exactly color1 and the last exactly color2: from 0 to 255 over 8
            // bands, band 1 gets 36.
            mixed[c] = from + (to - from) * i / (bands - 1);
        }
        RECT band = rc;
        // Both edges come from the whole extent instead of a rounded band width, so bands meet
        // without gaps and the last ends at the rectangle's edge: 10 pixels in 4 bands split at 0,
        // 2, 5, 7 and 10.
        const int start = extent * i / bands;
        const int end = extent * (i + 1) / bands;
        if (vertical) {
            band.top = rc.top + start;
            band.bottom = rc.top + end;
        } else {
            band.left = rc.left + start;
            band.right = rc.left + end;
        }
        // With more bands than pixels, some have no width.
        if (band.left >= band.right || band.top >= band.bottom) continue;
        HBRUSH brush = ::CreateSolidBrush(RGB(mixed[0], mixed[1], mixed[2]));
        if (brush == nullptr) continue;
        ::FillRect(hDC, &band, brush);
        ::DeleteObject(brush);
    }
}

// Uses GradientFill when msimg32 offers it; steps matters only for the bands drawn otherwise.
void FillGradient(HDC hDC, const RECT& rc, DWORD color1, DWORD color2, bool vertical, int steps) {
    GradientFillFunc gradientFill = GetMsimg32Functions().gradientFill;
    if (gradientFill == nullptr) {
        FillBands(hDC, rc, color1, color2, vertical, steps);
        return;
    }
    TRIVERTEX vertices[2] = {OpaqueVertex(rc.left, rc.top, color1), OpaqueVertex(rc.right, rc.bottom, color2)};
    GRADIENT_RECT rect = {0, 1};
    gradientFill(hDC, vertices, 2, &rect, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

}  // namespace

// A colour with alpha 0 draws nothing. A rectangle with an area takes the plain fill if
// CanFillOpaqueRect accepts the DC and colour; otherwise GDI+ fills it and blends by the colour's
// alpha.
void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
    if (hDC == nullptr || (color & 0xFF000000) == 0) return;
    if (rc.right > rc.left && rc.bottom > rc.top && CanFillOpaqueRect(hDC, color)) {
        FillOpaqueRect(hDC, rc, color);
        return;
    }
    Gdiplus::Graphics graphics(hDC);
    Gdiplus::SolidBrush brush(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)));
    graphics.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD color1, DWORD color2, bool vertical, int steps) {
    if (hDC == nullptr) return;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return;
    // One averaged alpha serves the whole area, so transparency does not vary along the gradient:
    // 255 and 128 give 191. The result is 255 only if both colours are opaque.
    const DWORD alpha = ((color1 >> 24) + (color2 >> 24)) / 2;
    if (alpha == 0) return;
    if (alpha == 255) {
        FillGradient(hDC, rc, color1, color2, vertical, steps);
        return;
    }
    // Translucent: draw opaque into a bitmap of its own, then blend it on.
    HDC memDC = ::CreateCompatibleDC(hDC);
    if (memDC == nullptr) return;
    HBITMAP bitmap = ::CreateCompatibleBitmap(hDC, width, height);
    if (bitmap != nullptr) {
        // The previous bitmap is kept to be selected back, since a bitmap still selected into a DC
        // cannot be deleted.
        HGDIOBJ old = ::SelectObject(memDC, bitmap);
        const RECT local = {0, 0, width, height};
        FillGradient(memDC, local, color1, color2, vertical, steps);
        // The final 0 leaves out AC_SRC_ALPHA, so the blend uses the constant alpha and ignores
        // the alpha bytes in the bitmap.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
        CallAlphaBlend(hDC, rc.left, rc.top, width, height, memDC, 0, 0, width, height, blend);
        ::SelectObject(memDC, old);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memDC);
}

}  // namespace SkinUI
