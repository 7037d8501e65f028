#include "tests/uiframework/support/pixel_canvas.h"

#include <objidl.h>

#include <gdiplus.h>

namespace skinuitest {

PixelCanvas::PixelCanvas(int width, int height, uint32_t fill) : m_width(width), m_height(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = ::CreateCompatibleDC(nullptr);
    if (m_dc == nullptr) return;
    void* bits = nullptr;
    m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_bitmap == nullptr) return;
    m_oldBitmap = ::SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<uint32_t*>(bits);
    Fill(fill);
}

PixelCanvas::~PixelCanvas() {
    if (m_oldBitmap != nullptr) ::SelectObject(m_dc, m_oldBitmap);
    if (m_bitmap != nullptr) ::DeleteObject(m_bitmap);
    if (m_dc != nullptr) ::DeleteDC(m_dc);
}

void PixelCanvas::Fill(uint32_t argb) {
    ::GdiFlush();
    for (int i = 0; i < m_width * m_height; ++i) m_bits[i] = argb;
}

uint32_t PixelCanvas::At(int x, int y) const {
    ::GdiFlush();
    return m_bits[y * m_width + x];
}

void PixelCanvas::Set(int x, int y, uint32_t argb) {
    ::GdiFlush();
    m_bits[y * m_width + x] = argb;
}

std::vector<uint32_t> PixelCanvas::Pixels() const {
    ::GdiFlush();
    return std::vector<uint32_t>(m_bits, m_bits + static_cast<size_t>(m_width) * m_height);
}

int PixelCanvas::CountDifferentInside(const RECT& rc, uint32_t value) const {
    return CountInside(rc, [value](uint32_t pixel) { return pixel != value; });
}

int PixelCanvas::CountDifferentOutside(const RECT& rc, uint32_t value) const {
    return CountOutside(rc, [value](uint32_t pixel) { return pixel != value; });
}

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok) m_token = 0;
}

GdiplusSession::~GdiplusSession() {
    if (m_token != 0) Gdiplus::GdiplusShutdown(m_token);
}

}  // namespace skinuitest
