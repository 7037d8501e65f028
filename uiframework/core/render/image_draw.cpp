// The nine-grid drawing of a bitmap: centre stretched or tiled, corners
// copied unscaled, edges stretched along their length.
#include <algorithm>
#include <climits>

#include "uiframework/core/render/argb_color.h"
#include "uiframework/core/base/clamped_math.h"
#include "uiframework/core/render/msimg32_functions.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

bool IsEmptyRect(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

// The pixels of a 32-bit DIB section, when the bitmap is one; others (and
// bitmaps of another depth) read as absent. GDI does not tell a top-down
// section from a bottom-up one, so a part of the bitmap is looked for in
// both row orders.
class SourcePixels {
public:
    explicit SourcePixels(HBITMAP bitmap) {
        DIBSECTION dib = {};
        if (::GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBits == nullptr ||
            dib.dsBm.bmBitsPixel != 32 || dib.dsBmih.biCompression != BI_RGB)
            return;
        m_bits = static_cast<const DWORD*>(dib.dsBm.bmBits);
        m_width = dib.dsBm.bmWidth;
        m_height = dib.dsBm.bmHeight;
    }

    // True, with the colour, when every pixel of the part (inside the
    // bitmap) has one value: the rows it spans in either order hold nothing
    // else.
    bool IsOneColour(const RECT& part, DWORD* colour) const {
        if (m_bits == nullptr) return false;
        const DWORD first = m_bits[static_cast<size_t>(part.top) * static_cast<size_t>(m_width) + part.left];
        if (!RowsHoldOnly(part.top, part.bottom, part.left, part.right, first)) return false;
        if (!RowsHoldOnly(m_height - part.bottom, m_height - part.top, part.left, part.right, first)) return false;
        *colour = first;
        return true;
    }

private:
    bool RowsHoldOnly(LONG top, LONG bottom, LONG left, LONG right, DWORD value) const {
        for (LONG y = top; y < bottom; ++y) {
            const DWORD* row = m_bits + static_cast<size_t>(y) * static_cast<size_t>(m_width);
            for (LONG x = left; x < right; ++x)
                if (row[x] != value) return false;
        }
        return true;
    }

    const DWORD* m_bits = nullptr;
    LONG m_width = 0;
    LONG m_height = 0;
};

// A piece's edges from sums of the destination's or the source's edges and
// the corner widths, which a description may set to any number: taken in 64
// bits and clamped, never wrapped.
RECT Piece(long long left, long long top, long long right, long long bottom) {
    return RECT{ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom)};
}

// Draws pieces of one bitmap, each only where it meets the paint rectangle
// and only from inside the bitmap.
class PieceDrawer {
public:
    PieceDrawer(HDC target, HDC source, HBITMAP bitmap, const SIZE& bitmapSize, const RECT& paint, bool blend,
                BYTE fade)
        : m_target(target), m_source(source), m_pixels(bitmap), m_bitmapSize(bitmapSize), m_paint(paint),
          m_blend(blend),
          m_deviceUnits(::GetMapMode(target) == MM_TEXT && ::GetGraphicsMode(target) == GM_COMPATIBLE) {
        m_function.BlendOp = AC_SRC_OVER;
        m_function.BlendFlags = 0;
        m_function.SourceConstantAlpha = fade;
        m_function.AlphaFormat = AC_SRC_ALPHA;
    }

    void Draw(const RECT& dst, const RECT& src) const {
        if (IsEmptyRect(dst) || IsEmptyRect(src)) return;
        if (src.left < 0 || src.top < 0 || src.right > m_bitmapSize.cx || src.bottom > m_bitmapSize.cy) return;
        RECT visible;
        if (!::IntersectRect(&visible, &dst, &m_paint)) return;
        // A piece wider than GDI can take (its edges at the ends of the int
        // range) is no piece to draw.
        const long long dw64 = static_cast<long long>(dst.right) - dst.left;
        const long long dh64 = static_cast<long long>(dst.bottom) - dst.top;
        if (dw64 > INT_MAX || dh64 > INT_MAX) return;
        const int dw = static_cast<int>(dw64), dh = static_cast<int>(dh64);
        const int sw = src.right - src.left, sh = src.bottom - src.top;
        DWORD colour = 0;
        if (m_blend) {
            CallAlphaBlend(m_target, dst.left, dst.top, dw, dh, m_source, src.left, src.top, sw, sh, m_function);
        } else if (dw == sw && dh == sh) {
            ::BitBlt(m_target, dst.left, dst.top, dw, dh, m_source, src.left, src.top, SRCCOPY);
        } else if (m_deviceUnits && dw >= sw && dh >= sh && m_pixels.IsOneColour(src, &colour)) {
            // Halftone enlargement of a single colour yields that colour with
            // the alpha byte cleared, which is what a GDI fill writes, for a
            // fraction of the filtering's cost (the edges and centres of
            // framed images are mostly one colour).
            const COLORREF oldColour = ::SetDCBrushColor(m_target, ArgbToColorRef(colour));
            ::FillRect(m_target, &dst, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
            ::SetDCBrushColor(m_target, oldColour);
        } else {
            ::StretchBlt(m_target, dst.left, dst.top, dw, dh, m_source, src.left, src.top, sw, sh, SRCCOPY);
        }
    }

private:
    HDC m_target;
    HDC m_source;
    SourcePixels m_pixels;
    SIZE m_bitmapSize;
    RECT m_paint;
    bool m_blend;
    // The target draws in device units, where a fill and a stretch cover
    // the same pixels; a scaled or transformed target always stretches.
    bool m_deviceUnits;
    BLENDFUNCTION m_function;
};

// The first tile position along one axis whose tile reaches past paintStart:
// tiles wholly before the paint rectangle are skipped without a visit, so a
// destination placed far outside costs no more than the tiles it shows.
long long FirstTileStart(long long start, long long step, long long paintStart) {
    if (paintStart <= start) return start;
    return start + (paintStart - start) / step * step;
}

void DrawCentre(const PieceDrawer& drawer, const RECT& dst, const RECT& src, const RECT& paint, bool tiledX,
                bool tiledY) {
    if (IsEmptyRect(dst) || IsEmptyRect(src)) return;
    const long long tileWidth = static_cast<long long>(src.right) - src.left;
    const long long tileHeight = static_cast<long long>(src.bottom) - src.top;
    if (!tiledX && !tiledY) {
        drawer.Draw(dst, src);
        return;
    }
    // Each tile is as large as the source centre; the last one is cut, its
    // source narrowed to match. A tiled direction keeps its tiles unscaled;
    // the other is stretched. Positions are 64-bit: near the ends of the int
    // range "+= step" must not wrap.
    const long long stepX = tiledX ? tileWidth : static_cast<long long>(dst.right) - dst.left;
    const long long stepY = tiledY ? tileHeight : static_cast<long long>(dst.bottom) - dst.top;
    const long long endX = std::min<long long>(dst.right, paint.right);
    const long long endY = std::min<long long>(dst.bottom, paint.bottom);
    const long long firstX = FirstTileStart(dst.left, stepX, paint.left);
    for (long long y = FirstTileStart(dst.top, stepY, paint.top); y < endY; y += stepY) {
        const long long h = std::min<long long>(stepY, dst.bottom - y);
        const long long srcH = tiledY ? h : tileHeight;
        for (long long x = firstX; x < endX; x += stepX) {
            const long long w = std::min<long long>(stepX, dst.right - x);
            const long long srcW = tiledX ? w : tileWidth;
            const RECT piece = {static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + w),
                                static_cast<LONG>(y + h)};
            const RECT part = {src.left, src.top, static_cast<LONG>(src.left + srcW),
                               static_cast<LONG>(src.top + srcH)};
            drawer.Draw(piece, part);
        }
    }
}

// The memory DC that holds each bitmap while it is drawn, one per thread and
// deleted with it: making and deleting a DC for every image cost more than
// drawing most images.
class SourceDc {
public:
    SourceDc() : m_dc(::CreateCompatibleDC(nullptr)) {}
    ~SourceDc() {
        if (m_dc) ::DeleteDC(m_dc);
    }
    SourceDc(const SourceDc&) = delete;
    SourceDc& operator=(const SourceDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

HDC ThreadSourceDc() {
    thread_local SourceDc dc;
    return dc.Get();
}

}  // namespace

void CRenderEngine::DrawImage(HDC hDC, HBITMAP bitmap, const RECT& rcDest, const RECT& rcPaint, const RECT& rcSource,
                              const RECT& rcCorners, bool alpha, BYTE fade, bool hole, bool tiledX, bool tiledY) {
    if (hDC == nullptr || bitmap == nullptr) return;
    BITMAP info = {};
    if (::GetObjectW(bitmap, sizeof(info), &info) == 0) return;
    const SIZE bitmapSize = {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};

    HDC memDC = ThreadSourceDc();
    if (memDC == nullptr) return;
    HGDIOBJ oldBitmap = ::SelectObject(memDC, bitmap);
    if (oldBitmap == nullptr) return;
    const int oldMode = ::SetStretchBltMode(hDC, HALFTONE);
    POINT oldOrigin = {};
    ::SetBrushOrgEx(hDC, 0, 0, &oldOrigin);

    const bool blend = alpha || fade < 255;
    const PieceDrawer drawer(hDC, memDC, bitmap, bitmapSize, rcPaint, blend, fade);
    const RECT& c = rcCorners;
    const bool noCorners = c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0;
    const RECT& d = rcDest;
    const RECT& s = rcSource;

    // Widths and edges in 64 bits: corners and destinations may be anything.
    const long long dl = d.left, dt = d.top, dr = d.right, db = d.bottom;
    const long long sl = s.left, st = s.top, sr = s.right, sb = s.bottom;
    const long long cl = c.left, ct = c.top, cr = c.right, cb = c.bottom;
    if (!blend && noCorners && !hole && dr - dl == sr - sl && db - dt == sb - st) {
        // A plain copy of the part that needs painting.
        RECT visible;
        if (::IntersectRect(&visible, &d, &rcPaint)) {
            const RECT part = Piece(sl + visible.left - dl, st + visible.top - dt, sl + visible.right - dl,
                                    st + visible.bottom - dt);
            drawer.Draw(visible, part);
        }
    } else {
        if (!hole) {
            DrawCentre(drawer, Piece(dl + cl, dt + ct, dr - cr, db - cb), Piece(sl + cl, st + ct, sr - cr, sb - cb),
                       rcPaint, tiledX, tiledY);
        }
        if (c.left > 0 && c.top > 0) drawer.Draw(Piece(dl, dt, dl + cl, dt + ct), Piece(sl, st, sl + cl, st + ct));
        if (c.top > 0) drawer.Draw(Piece(dl + cl, dt, dr - cr, dt + ct), Piece(sl + cl, st, sr - cr, st + ct));
        if (c.right > 0 && c.top > 0) drawer.Draw(Piece(dr - cr, dt, dr, dt + ct), Piece(sr - cr, st, sr, st + ct));
        if (c.left > 0) drawer.Draw(Piece(dl, dt + ct, dl + cl, db - cb), Piece(sl, st + ct, sl + cl, sb - cb));
        if (c.right > 0) drawer.Draw(Piece(dr - cr, dt + ct, dr, db - cb), Piece(sr - cr, st + ct, sr, sb - cb));
        if (c.left > 0 && c.bottom > 0) drawer.Draw(Piece(dl, db - cb, dl + cl, db), Piece(sl, sb - cb, sl + cl, sb));
        if (c.bottom > 0) drawer.Draw(Piece(dl + cl, db - cb, dr - cr, db), Piece(sl + cl, sb - cb, sr - cr, sb));
        if (c.right > 0 && c.bottom > 0) drawer.Draw(Piece(dr - cr, db - cb, dr, db), Piece(sr - cr, sb - cb, sr, sb));
    }

    ::SetBrushOrgEx(hDC, oldOrigin.x, oldOrigin.y, nullptr);
    if (oldMode != 0) ::SetStretchBltMode(hDC, oldMode);
    ::SelectObject(memDC, oldBitmap);
}

}  // namespace SkinUI
