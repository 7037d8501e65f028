/*
 * Has a window paint into a memory canvas and copies the pixels out, either by messaging it for
 * its client area or through PrintWindow for the whole window. The size and pixels are filled in
 * only after painting, so each early return yields an empty capture, which encodes to an empty
 * string.
 */
#include "tools/window_kit/window_picture.h"

#include "tools/window_kit/dib_canvas.h"
#include "tools/window_kit/png_writer.h"

namespace windowkit {

WindowPixels CaptureClient(HWND hwnd, uint32_t fill, bool opaque) {
    WindowPixels capture;
    RECT rc = {};
    if (!::GetClientRect(hwnd, &rc) || rc.right <= 0 || rc.bottom <= 0) return capture;
    DibCanvas target(rc.right, rc.bottom, fill);
    if (!target.IsValid()) return capture;
    ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.Dc()),
                   PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    capture.width = rc.right;
    capture.height = rc.bottom;
    // The message's result is not examined: a window that paints nothing still gives a capture,
    // showing the fill colour.
    capture.pixels = target.Pixels(opaque);
    return capture;
}

WindowPixels CaptureWindow(HWND hwnd) {
    WindowPixels capture;
    RECT rc = {};
    if (!::GetWindowRect(hwnd, &rc) || rc.right <= rc.left || rc.bottom <= rc.top) return capture;
    // Screen coordinates can be negative, so only differences count: left -100 and right 300 give
    // 400.
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    DibCanvas target(width, height, 0xFF000000u);
    if (!target.IsValid() || !::PrintWindow(hwnd, target.Dc(), 0)) return capture;
    capture.width = width;
    capture.height = height;
    capture.pixels = target.Pixels(true);
    return capture;
}

std::string EncodePng(const WindowPixels& capture) {
    if (!capture.IsValid()) return std::string();
    std::vector<uint8_t> rgba(capture.pixels.size() * 4);
    for (size_t i = 0; i < capture.pixels.size(); ++i) {
        const uint32_t argb = capture.pixels[i];
        // PNG wants red first: 0xFF102030 becomes the bytes 10 20 30 FF.
        rgba[i * 4 + 0] = static_cast<uint8_t>(argb >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(argb >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(argb);
        rgba[i * 4 + 3] = static_cast<uint8_t>(argb >> 24);
    }
    return EncodeRgbaPng(capture.width, capture.height, rgba.data());
}

}  // namespace windowkit
