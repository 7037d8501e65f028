#pragma once
// A drawing target for pixel tests: a 32-bit top-down DIB section selected
// into a memory DC, prefilled with a sentinel colour, so a test can compare
// exact pixels where the code under test computes them and check that
// nothing outside the target changed. Pixels read as 0xAARRGGBB.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tools/window_kit/dib_canvas.h"

namespace skinuitest {

class PixelCanvas {
public:
    // A colour no drawing under test produces by chance.
    static constexpr uint32_t kSentinel = 0x5A3C1E0Fu;

    PixelCanvas(int width, int height, uint32_t fill = kSentinel);
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    bool IsValid() const { return m_dib.IsValid(); }
    HDC GetDC() const { return m_dib.Dc(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void Fill(uint32_t argb);
    // Flushes GDI first; x and y must lie inside.
    uint32_t At(int x, int y) const;
    void Set(int x, int y, uint32_t argb);
    // Every pixel, row by row from the top; flushes GDI first.
    std::vector<uint32_t> Pixels() const;

    // Pixels inside (or outside) the rectangle that differ from value.
    int CountDifferentInside(const RECT& rc, uint32_t value) const;
    int CountDifferentOutside(const RECT& rc, uint32_t value) const;
    // Pixels inside (or outside) the rectangle for which the predicate holds.
    template <typename Predicate>
    int CountInside(const RECT& rc, Predicate predicate) const {
        int count = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (predicate(At(x, y))) ++count;
        return count;
    }
    template <typename Predicate>
    int CountOutside(const RECT& rc, Predicate predicate) const {
        int count = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const bool inside = x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
                if (!inside && predicate(At(x, y))) ++count;
            }
        return count;
    }
    // Pixels inside the rectangle of the colour's red, green and blue (alpha
    // ignored on both sides).
    int CountColourInside(const RECT& rc, uint32_t argb) const {
        return CountInside(rc, [argb](uint32_t p) { return (p & 0xFFFFFF) == (argb & 0xFFFFFF); });
    }

private:
    int m_width;
    int m_height;
    windowkit::DibCanvas m_dib;
    uint32_t* m_bits;
};

// GDI+ started for the life of the object (the paint manager does this in
// the program).
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool IsValid() const { return m_token != 0; }

private:
    ULONG_PTR m_token = 0;
};

// The channels of a 0xAARRGGBB pixel.
inline int AlphaOf(uint32_t argb) { return static_cast<int>(argb >> 24); }
inline int RedOf(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
inline int GreenOf(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
inline int BlueOf(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

}  // namespace skinuitest
