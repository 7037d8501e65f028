#pragma once
// A 32-bit top-down DIB section selected into a memory DC, filled with one
// colour: what a capture or a drawing test paints into. Pixels read as
// 0xAARRGGBB, row by row from the top.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace windowkit {

class DibCanvas {
public:
    DibCanvas(int width, int height, uint32_t fill);
    ~DibCanvas();
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    bool IsValid() const { return m_bits != nullptr; }
    HDC Dc() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The pixels themselves; GDI must be flushed (GdiFlush) before they are read.
    uint32_t* Bits() const { return m_bits; }
    // Every pixel, GDI flushed first; with opaque the alpha byte of each is 0xFF.
    std::vector<uint32_t> Pixels(bool opaque = false) const;

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

}  // namespace windowkit
