/*
 * Gives GDI a memory DC to draw into and exposes the same pixels through a plain pointer. The
 * constructor sets that pointer only after every GDI call has succeeded, so a non-null pointer
 * stands for a usable canvas.
 */
#include "tools/window_kit/dib_canvas.h"

namespace windowkit {

DibCanvas::DibCanvas(int width, int height, uint32_t fill) : m_width(width), m_height(height) {
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height puts the top row first in memory, so pixel (x, y) sits at index y *
    // width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = ::CreateCompatibleDC(nullptr);
    if (m_dc == nullptr) return;
    void* bits = nullptr;
    m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_bitmap == nullptr) return;
    m_old = ::SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<uint32_t*>(bits);
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) m_bits[i] = fill;
}

DibCanvas::~DibCanvas() {
    // The original bitmap goes back first, because GDI does not delete a bitmap that is still
    // selected into a DC.
    if (m_old != nullptr) ::SelectObject(m_dc, m_old);
    if (m_bitmap != nullptr) ::DeleteObject(m_bitmap);
    if (m_dc != nullptr) ::DeleteDC(m_dc);
}

std::vector<uint32_t> DibCanvas::Pixels(bool opaque) const {
    if (m_bits == nullptr) return std::vector<uint32_t>();
    ::GdiFlush();
    std::vector<uint32_t> pixels(m_bits, m_bits + static_cast<size_t>(m_width) * m_height);
    if (opaque)
        for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
}

}  // namespace windowkit
