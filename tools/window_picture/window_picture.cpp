/*
 * Captures what a window paints and turns it into PNG bytes. A capture makes a DIB target of the
 * window's size, lets the window draw through its DC, then copies the pixels into a vector that
 * outlives the target. Size and pixels are set last, so a failed step leaves the result empty and
 * encoding it gives an empty string.
 */
#include "tools/window_picture/window_picture.h"

#include "tools/window_picture/png_writer.h"

namespace windowpicture {
namespace {

// A 32-bit top-down DIB section selected into a memory DC.
class DibTarget {
public:
    // A failed step returns with m_bits still null; the destructor releases whatever handles exist
    // by then.
    DibTarget(int width, int height, uint32_t fill) : m_count(static_cast<size_t>(width) * height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height stores the top row first, the order the copied pixels keep.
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
        for (size_t i = 0; i < m_count; ++i) m_bits[i] = fill;
    }
    ~DibTarget() {
        // GDI does not delete a bitmap while it is selected into a DC, so the old one is put back
        // before the deletions.
        if (m_old != nullptr) ::SelectObject(m_dc, m_old);
        if (m_bitmap != nullptr) ::DeleteObject(m_bitmap);
        if (m_dc != nullptr) ::DeleteDC(m_dc);
    }
    // A copy would release the same GDI handles a second time.
    DibTarget(const DibTarget&) = delete;
    DibTarget& operator=(const DibTarget&) = delete;

    bool IsValid() const { return m_bits != nullptr; }
    HDC Dc() const { return m_dc; }
    // Call it on a valid target only, as m_bits is not tested here. GDI may batch drawing calls,
    // so the flush has to come before the memory is read.
    std::vector<uint32_t> Pixels(bool opaque) const {
        ::GdiFlush();
        std::vector<uint32_t> pixels(m_bits, m_bits + m_count);
        if (opaque)
            for (uint32_t& p : pixels) p |= 0xFF000000u;
        return pixels;
    }

private:
    // Counted in pixels, not bytes: 400 x 300 gives 120000.
    size_t m_count;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

}  // namespace

WindowPixels CaptureClient(HWND hwnd, uint32_t fill, bool opaque) {
    WindowPixels capture;
    RECT rc = {};
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    if (!::GetClientRect(hwnd, &rc) || rc.right <= 0 || rc.bottom <= 0) return capture;
    DibTarget target(rc.right, rc.bottom, fill);
    if (!target.IsValid()) return capture;
    ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.Dc()),
                   PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    capture.width = rc.right;
    capture.height = rc.bottom;
    capture.pixels = target.Pixels(opaque);
    return capture;
}

WindowPixels CaptureWindow(HWND hwnd) {
    WindowPixels capture;
    RECT rc = {};
    if (!::GetWindowRect(hwnd, &rc) || rc.right <= rc.left || rc.bottom <= rc.top) return capture;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    DibTarget target(width, height, 0xFF000000u);
    if (!target.IsValid() || !::PrintWindow(hwnd, target.Dc(), 0)) return capture;
    capture.width = width;
    capture.height = height;
    // GDI drawing can leave the alpha byte at zero, which would make those pixels transparent in
    // the PNG.
    capture.pixels = target.Pixels(true);
    return capture;
}

std::string EncodePng(const WindowPixels& capture) {
    if (!capture.IsValid()) return std::string();
    std::vector<uint8_t> rgba(capture.pixels.size() * 4);
    for (size_t i = 0; i < capture.pixels.size(); ++i) {
        const uint32_t argb = capture.pixels[i];
        // Shifting and narrowing picks one channel at a time: 0xFF102030 gives 10, 20, 30, FF.
        rgba[i * 4 + 0] = static_cast<uint8_t>(argb >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(argb >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(argb);
        rgba[i * 4 + 3] = static_cast<uint8_t>(argb >> 24);
    }
    return EncodeRgbaPng(capture.width, capture.height, rgba.data());
}

}  // namespace windowpicture
