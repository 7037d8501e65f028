/*
 * Captures what a painter callback draws for a rectangle and returns it as a bitmap the caller
 * owns. The drawing goes first into a bitmap compatible with the reference DC, then by BitBlt into
 * a 32-bit one, which alone outlives the call. MemoryCanvas ties each bitmap to a DC, so a failure
 * of either frees both on return.
 */
#include "uiframework/core/render/snapshot.h"

#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

// A memory DC with one bitmap selected, both released at the end.
class MemoryCanvas {
public:
    MemoryCanvas(HDC reference, HBITMAP bitmap) : m_bitmap(bitmap) {
        if (m_bitmap == nullptr) return;
        m_dc = ::CreateCompatibleDC(reference);
        if (m_dc != nullptr) m_old = ::SelectObject(m_dc, m_bitmap);
    }
    ~MemoryCanvas() {
        // The old bitmap goes back first, since GDI does not delete a bitmap still selected into a
        // DC.
        if (m_dc != nullptr) {
            ::SelectObject(m_dc, m_old);
            ::DeleteDC(m_dc);
        }
        if (m_bitmap != nullptr) ::DeleteObject(m_bitmap);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    HDC GetDC() const { return m_dc; }
    // Hands the bitmap over: it is deselected, but no longer deleted, here.
    HBITMAP Release() {
        HBITMAP bitmap = m_bitmap;
        m_bitmap = nullptr;
        return bitmap;
    }

private:
    HBITMAP m_bitmap;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
};

}  // namespace

HBITMAP TakeSnapshot(HDC reference, const RECT& rc, DWORD overlay, const SnapshotPainter& painter) {
    // For rc = {10, 20, 110, 70} the bitmap is 100 x 50, and the painter's point (10, 20) becomes
    // pixel (0, 0).
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return nullptr;
    // screen stays null when the caller passed a DC, so only a DC obtained here is released.
    HDC screen = reference == nullptr ? ::GetDC(nullptr) : nullptr;
    if (screen != nullptr) reference = screen;

    MemoryCanvas painted(reference, ::CreateCompatibleBitmap(reference, width, height));
    MemoryCanvas copy(reference, CRenderEngine::CreateArgbBitmap(reference, width, height, nullptr));
    HBITMAP result = nullptr;
    if (painted.GetDC() != nullptr && copy.GetDC() != nullptr) {
        // The painter works in window coordinates; rc's corner lands on 0,0.
        ::SetWindowOrgEx(painted.GetDC(), rc.left, rc.top, nullptr);
        if (painter) painter(painted.GetDC(), rc);
        ::SetWindowOrgEx(painted.GetDC(), 0, 0, nullptr);
        ::BitBlt(copy.GetDC(), 0, 0, width, height, painted.GetDC(), 0, 0, SRCCOPY);
        // An overlay of 0x80FF0000 is drawn; 0x00FF0000 has zero alpha and is skipped.
        if ((overlay & 0xFF000000) != 0) {
            const RECT all = {0, 0, width, height};
            CRenderEngine::DrawColor(copy.GetDC(), all, overlay);
        }
        ::GdiFlush();
        // The flush has finished the batched drawing, so the caller can read the pixels directly.
        result = copy.Release();
    }
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return result;
}

}  // namespace SkinUI
