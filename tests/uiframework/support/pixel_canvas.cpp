/*
 * Gives tests direct access to the pixels of a bitmap that GDI also draws on. GDI may batch its
 * drawing, so the accessors here flush it before they touch the memory.
 */
#include "tests/uiframework/support/pixel_canvas.h"

#include <objidl.h>

#include <gdiplus.h>

namespace skinuitest {

PixelCanvas::PixelCanvas(int width, int height, uint32_t fill)
    : m_width(width), m_height(height), m_dib(width, height, fill), m_bits(m_dib.Bits()) {}

void PixelCanvas::Fill(uint32_t argb) {
    ::GdiFlush();
    for (int i = 0; i < m_width * m_height; ++i) m_bits[i] = argb;
}

uint32_t PixelCanvas::At(int x, int y) const {
    ::GdiFlush();
    // Rows follow each other without padding: on a canvas 10 wide, (3, 2) is element 23.
    // Coordinates are not checked.
    return m_bits[y * m_width + x];
}

void PixelCanvas::Set(int x, int y, uint32_t argb) {
    ::GdiFlush();
    m_bits[y * m_width + x] = argb;
}

std::vector<uint32_t> PixelCanvas::Pixels() const {
    return m_dib.Pixels();
}

int PixelCanvas::CountDifferentInside(const RECT& rc, uint32_t value) const {
    return CountInside(rc, [value](uint32_t pixel) { return pixel != value; });
}

int PixelCanvas::CountDifferentOutside(const RECT& rc, uint32_t value) const {
    return CountOutside(rc, [value](uint32_t pixel) { return pixel != value; });
}

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    // A zero token records a failed start, so that IsValid reports it and the destructor skips the
    // shutdown.
    if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok) m_token = 0;
}

GdiplusSession::~GdiplusSession() {
    if (m_token != 0) Gdiplus::GdiplusShutdown(m_token);
}

}  // namespace skinuitest
