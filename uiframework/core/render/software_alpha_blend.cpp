// Blends through two work bitmaps of the destination's size: the source part
// stretched into one, the destination area copied into the other, then a
// per-pixel blend and a copy back.
#include "uiframework/core/render/software_alpha_blend.h"

#include <cstdlib>

#include "uiframework/core/render/dib32_info.h"

namespace SkinUI {
namespace {

// A top-down 32-bit DIB section selected into a memory DC of its own.
class WorkBitmap {
public:
    WorkBitmap(HDC reference, int width, int height) {
        const BITMAPINFO info = Dib32Info(width, -height);
        m_dc = ::CreateCompatibleDC(reference);
        if (m_dc == nullptr) return;
        void* bits = nullptr;
        m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (m_bitmap == nullptr) return;
        m_bits = static_cast<BYTE*>(bits);
        m_old = ::SelectObject(m_dc, m_bitmap);
    }
    ~WorkBitmap() {
        if (m_old != nullptr) ::SelectObject(m_dc, m_old);
        if (m_bitmap != nullptr) ::DeleteObject(m_bitmap);
        if (m_dc != nullptr) ::DeleteDC(m_dc);
    }
    WorkBitmap(const WorkBitmap&) = delete;
    WorkBitmap& operator=(const WorkBitmap&) = delete;

    bool IsValid() const { return m_bits != nullptr; }
    HDC GetDC() const { return m_dc; }
    BYTE* GetBits() const { return m_bits; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    BYTE* m_bits = nullptr;
};

inline BYTE Scale255(unsigned value, unsigned factor) {
    return static_cast<BYTE>((value * factor + 127) / 255);
}

// The system reads a source part that leaves the source bitmap as an error.
bool SourceInsideBitmap(HDC src, int x, int y, int cx, int cy) {
    HGDIOBJ bitmap = ::GetCurrentObject(src, OBJ_BITMAP);
    BITMAP info = {};
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) return true;
    const int height = std::abs(info.bmHeight);
    return x >= 0 && y >= 0 && cx <= info.bmWidth - x && cy <= height - y;
}

}  // namespace

BOOL WINAPI SoftwareAlphaBlend(HDC dst, int xDst, int yDst, int cxDst, int cyDst, HDC src, int xSrc, int ySrc,
                               int cxSrc, int cySrc, BLENDFUNCTION blend) {
    if (dst == nullptr || src == nullptr) return FALSE;
    if (cxDst <= 0 || cyDst <= 0 || cxSrc <= 0 || cySrc <= 0) return FALSE;
    if (!SourceInsideBitmap(src, xSrc, ySrc, cxSrc, cySrc)) return FALSE;

    WorkBitmap source(dst, cxDst, cyDst);
    WorkBitmap target(dst, cxDst, cyDst);
    if (!source.IsValid() || !target.IsValid()) return FALSE;

    ::SetStretchBltMode(source.GetDC(), COLORONCOLOR);
    if (!::StretchBlt(source.GetDC(), 0, 0, cxDst, cyDst, src, xSrc, ySrc, cxSrc, cySrc, SRCCOPY)) return FALSE;
    if (!::BitBlt(target.GetDC(), 0, 0, cxDst, cyDst, dst, xDst, yDst, SRCCOPY)) return FALSE;
    ::GdiFlush();

    const unsigned constantAlpha = blend.SourceConstantAlpha;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    const BYTE* s = source.GetBits();
    BYTE* d = target.GetBits();
    const size_t count = static_cast<size_t>(cxDst) * static_cast<size_t>(cyDst);
    for (size_t i = 0; i < count; ++i, s += 4, d += 4) {
        if (perPixel) {
            // Premultiplied source: its colour is already weighted by its
            // alpha, so only the constant alpha scales it.
            const unsigned sourceAlpha = Scale255(s[3], constantAlpha);
            const unsigned keep = 255 - sourceAlpha;
            for (int c = 0; c < 3; ++c) {
                const unsigned value = Scale255(s[c], constantAlpha) + Scale255(d[c], keep);
                d[c] = static_cast<BYTE>(value > 255 ? 255 : value);
            }
            d[3] = static_cast<BYTE>(sourceAlpha + Scale255(d[3], keep));
        } else {
            const unsigned keep = 255 - constantAlpha;
            for (int c = 0; c < 4; ++c) {
                d[c] = static_cast<BYTE>((s[c] * constantAlpha + d[c] * keep + 127) / 255);
            }
        }
    }
    return ::BitBlt(dst, xDst, yDst, cxDst, cyDst, target.GetDC(), 0, 0, SRCCOPY);
}

}  // namespace SkinUI
