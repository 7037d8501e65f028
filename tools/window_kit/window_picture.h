#pragma once
// What a window paints, as pixels and as a PNG for a person to look at. The
// framework's windows answer WM_PRINTCLIENT with their own paint pass, so the
// capture works for hidden, covered and off-screen windows and needs no
// screen; the system's dialogs are taken with PrintWindow. Call on the thread
// that owns the window.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace windowkit {

// Pixels top-down as 0xAARRGGBB.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool IsValid() const { return width > 0 && height > 0 && !pixels.empty(); }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The colour without alpha (GDI drawing leaves the alpha byte as it finds it).
    uint32_t RgbAt(int x, int y) const { return At(x, y) & 0x00FFFFFFu; }
};

// Sends WM_PRINTCLIENT (PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND) into a
// 32-bit top-down DIB of the client size, prefilled with fill, and returns
// its pixels; empty when the window has no client area. With opaque the
// alpha byte of every pixel is set to 0xFF (for a picture of the window).
WindowPixels CaptureClient(HWND hwnd, uint32_t fill = 0xFF000000u, bool opaque = true);

// The whole window, frame and child windows included, through PrintWindow;
// opaque. Empty when the window has no size.
WindowPixels CaptureWindow(HWND hwnd);

// The capture as PNG bytes; empty for an empty capture.
std::string EncodePng(const WindowPixels& capture);

}  // namespace windowkit
