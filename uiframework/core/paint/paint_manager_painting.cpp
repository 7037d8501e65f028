// The paint pass: layout, "windowinit" and "windowsize", the offscreen
// bitmap, layered windows through UpdateLayeredWindow, WM_PRINTCLIENT and
// the window-geometry settings.
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/layered_pixels.h"
#include "uiframework/core/paint/layered_window_api.h"
#include "uiframework/core/paint/offscreen_bitmap_cache.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/paint/screen_limit.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Paints the window and applies its size, opacity and layering settings. Invalidate gathers dirty
// rectangles, and OnPaint runs any pending layout, fits the offscreen bitmap to the client area
// and draws the control tree into it, or straight to the window when no bitmap is wanted. A
// layered window always goes through the bitmap, whose alpha is put right before
// UpdateLayeredWindow shows it. m_bLayeredChanged asks for the layered background to be redrawn,
// and m_bUpdateNeeded for a layout before the next drawing.
CPaintManagerUI::LayeredUpdateRecorder g_layeredRecorder = nullptr;

CControlUI* CALLBACK CollectUpdateNeeded(CControlUI* control, void* data) {
    static_cast<CUIPtrArray*>(data)->Add(control);
    // Returning null keeps the search going, so it collects all matches instead of stopping at the
    // first.
    return nullptr;
}

// A window made at the skin's size already, as most are, is left alone: a
// resize to the same size still costs the system a full move of the window,
// nearly a millisecond under Wine, a tenth of such a window's creation.
bool HasWindowSize(HWND hwnd, SIZE size) {
    RECT rc = {};
    return ::GetWindowRect(hwnd, &rc) && rc.right - rc.left == size.cx && rc.bottom - rc.top == size.cy;
}

}  // namespace

void CPaintManagerUI::SetLayeredUpdateRecorder(LayeredUpdateRecorder recorder) { g_layeredRecorder = recorder; }

void CPaintManagerUI::Invalidate() {
    // Without a window there is nothing to invalidate (a null window would
    // mean the whole desktop).
    if (!m_hWndPaint) return;
    RECT client = {};
    ::GetClientRect(m_hWndPaint, &client);
    ::UnionRect(&m_rcLayeredUpdate, &m_rcLayeredUpdate, &client);
    ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(const RECT& rcItem) {
    if (!m_hWndPaint) return;
    // Negative edges are cut to 0 and the far edges follow, so the result is never inverted: (-10,
    // 5, -4, 20) becomes (0, 5, 0, 20), which is empty.
    RECT rc = rcItem;
    if (rc.left < 0) rc.left = 0;
    if (rc.top < 0) rc.top = 0;
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    ::UnionRect(&m_rcLayeredUpdate, &m_rcLayeredUpdate, &rc);
    ::InvalidateRect(m_hWndPaint, &rc, FALSE);
}

RECT CPaintManagerUI::GetChildRectInClient(HWND child) const {
    RECT rc = {};
    // A null child or a failed call returns an all-zero rectangle instead of stale coordinates.
    if (!child || !::GetWindowRect(child, &rc)) return rc;
    ::MapWindowPoints(HWND_DESKTOP, m_hWndPaint, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    m_szInitWindowSize = ClampToScreen(cx, cy);
    // The window is resized only while it has no root control. Later calls just record the size.
    if (!m_pRoot && m_hWndPaint && !HasWindowSize(m_hWndPaint, m_szInitWindowSize))
        ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, m_szInitWindowSize.cx, m_szInitWindowSize.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPaintManagerUI::SetMinInfo(int cx, int cy) { m_szMinWindow = ClampToScreen(cx, cy); }

void CPaintManagerUI::SetMaxInfo(int cx, int cy) { m_szMaxWindow = ClampToScreen(cx, cy); }

void CPaintManagerUI::SetLayered(bool layered) {
    if (!m_hWndPaint || layered == m_bLayered) return;
    // Child windows stay as they are, and so does every window when the system function is not
    // available.
    if (::GetWindowLongPtrW(m_hWndPaint, GWL_STYLE) & WS_CHILD) return;
    if (!UpdateLayeredWindowFunction()) return;
    m_bLayered = layered;
    if (m_pRoot) m_pRoot->MarkForUpdate();
    Invalidate();
}

void CPaintManagerUI::SetOpacity(BYTE opacity) {
    m_nOpacity = opacity;
    if (!m_hWndPaint || !SetLayeredWindowAttributesFunction()) return;
    // The extended style has to be set first, because SetLayeredWindowAttributes fails on a window
    // without WS_EX_LAYERED.
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributesFunction()(m_hWndPaint, 0, opacity, LWA_ALPHA);
}

void CPaintManagerUI::SetLayeredOpacity(BYTE opacity) {
    // Takes effect in the next paint, which passes this value to UpdateLayeredWindow. SetOpacity
    // instead has the system apply it at once.
    m_nOpacity = opacity;
    m_bLayeredChanged = true;
    Invalidate();
}

void CPaintManagerUI::SetLayeredImage(const wchar_t* description) {
    m_sLayeredImage = description;
    const RECT none = {};
    CRenderEngine::DrawImageInfo(nullptr, this, none, none, GetImageDesc(description));
    // Without this, PaintLayeredPixels would go on using the background drawn from the previous
    // image.
    m_bLayeredChanged = true;
    Invalidate();
}

void CPaintManagerUI::DeleteOffscreen() {
    // The DC goes first, so nothing still refers to the bitmap when it is handed to the cache. The
    // bitmap itself is not destroyed here.
    if (m_hDcOffscreen) ::DeleteDC(m_hDcOffscreen);
    KeepOffscreenBitmap(m_hbmpOffscreen, m_pOffscreenBits, m_szOffscreen);
    if (m_hDcBackground) ::DeleteDC(m_hDcBackground);
    if (m_hbmpBackground) ::DeleteObject(m_hbmpBackground);
    m_hDcOffscreen = nullptr;
    m_hbmpOffscreen = nullptr;
    m_pOffscreenBits = nullptr;
    m_szOffscreen = SIZE();
    m_hDcBackground = nullptr;
    m_hbmpBackground = nullptr;
    // The background is dropped together with the offscreen bitmap because it was created at the
    // same size. PaintLayeredPixels makes a new one when needed.
    m_pBackgroundBits = nullptr;
}

void CPaintManagerUI::PaintLayeredPixels(const RECT& rcPaint, const RECT& rcClient) {
    const TPixelBuffer offscreen = OffscreenPixels();
    if (m_sLayeredImage.IsEmpty()) {
        // GDI drawing generally clears the alpha byte, which would leave the drawn parts
        // transparent.
        RestoreOpaqueAlpha(offscreen, rcPaint);
        return;
    }
    if (!m_hbmpBackground) {
        m_hDcBackground = ::CreateCompatibleDC(m_hDcPaint);
        m_hbmpBackground = CRenderEngine::CreateArgbBitmap(m_hDcPaint, offscreen.width, offscreen.height, &m_pBackgroundBits);
        // A new bitmap has no content yet, so it must be drawn even if the image did not change.
        m_bLayeredChanged = true;
    }
    if (!m_hDcBackground || !m_hbmpBackground || !m_pBackgroundBits) return;
    const TPixelBuffer background = {m_pBackgroundBits, offscreen.width, offscreen.height};
    // The image is drawn once and then reused by later paints. The flush at the end of this block
    // matters because GDI batches its work, while the mask step reads the pixels directly.
    if (m_bLayeredChanged) {
        ClearLayeredPixels(background, rcClient);
        HGDIOBJ old = ::SelectObject(m_hDcBackground, m_hbmpBackground);
        CRenderEngine::DrawImageInfo(m_hDcBackground, this, rcClient, rcClient, GetImageDesc(m_sLayeredImage.GetData()));
        ::SelectObject(m_hDcBackground, old);
        ::GdiFlush();
    }
    ApplyLayeredMask(offscreen, background, rcPaint);
}

void CPaintManagerUI::PaintTree(HDC dc, const RECT& rcPaint) {
    // Clipping, fonts and other state that controls leave in the DC are undone by the matching
    // restore.
    const int saved = ::SaveDC(dc);
    m_pRoot->Paint(dc, rcPaint, nullptr);
    // These controls draw a second time after the whole tree, so what they paint lies above every
    // other control.
    for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
        static_cast<CControlUI*>(m_aPostPaintControls[i])->PaintAfterChildren(dc, rcPaint);
    ::RestoreDC(dc, saved);
}

bool CPaintManagerUI::OnPaint() {
    if (!m_pRoot) {
        PAINTSTRUCT ps = {};
        HDC dc = ::BeginPaint(m_hWndPaint, &ps);
        CRenderEngine::DrawColor(dc, ps.rcPaint, 0xFF000000);
        ::EndPaint(m_hWndPaint, &ps);
        return true;
    }
    RECT rcClient = {};
    ::GetClientRect(m_hWndPaint, &rcClient);
    RECT rcPaint = {};
    // Must come before BeginPaint, which empties the update region. Without a region there is
    // nothing to paint.
    if (!::GetUpdateRect(m_hWndPaint, &rcPaint, FALSE)) return true;
    if (m_bFocusNeeded) FocusNextTabStop(true);
    SetPainting(true);
    bool laidOut = false;
    if (m_bUpdateNeeded) {
        // Cleared before the layout, so that a control asking for another update during it sets
        // the flag again. The end of this method then invalidates the window.
        m_bUpdateNeeded = false;
        if (!::IsRectEmpty(&rcClient) && !::IsIconic(m_hWndPaint)) {
            if (m_pRoot->IsUpdateNeeded()) {
                // A full layout usually follows a size change, so the old bitmap is given up and a
                // fitting one is taken further down.
                DeleteOffscreen();
                m_pRoot->SetPos(rcClient, true);
            } else {
                m_aFoundControls.Empty();
                m_pRoot->FindControl(CollectUpdateNeeded, &m_aFoundControls,
                                     FindVisible | FindUpdateTest | FindContainerFirst);
                // The controls are collected before any is moved, so the search does not run over
                // a tree that SetPos is changing.
                for (int i = 0; i < m_aFoundControls.GetSize(); ++i) {
                    CControlUI* control = static_cast<CControlUI*>(m_aFoundControls[i]);
                    // A floating control keeps its place: its position is already in window coordinates.
                    control->SetPos(control->GetPos(), true);
                }
                m_aFoundControls.Empty();
            }
            if (m_bFirstLayout) {
                m_bFirstLayout = false;
                SendNotify(m_pRoot, L"windowinit", 0, 0, false);
                // The handler may have just made the window layered or changed its image. This
                // pass then stops before BeginPaint, the update region stays, and another WM_PAINT
                // draws with the new settings.
                if (m_bLayered && m_bLayeredChanged) {
                    Invalidate();
                    SetPainting(false);
                    return true;
                }
                m_shadow.Update(m_hWndPaint);
            }
            laidOut = true;
            // The focus that waited for this layout is given now, not at some
            // later paint that may never come.
            if (m_bFocusNeeded) FocusNextTabStop(true);
        }
    } else if (m_bLayered && m_bLayeredChanged) {
        ClearLayeredPixels(OffscreenPixels(), rcClient);
        m_pRoot->SetPos(rcClient, true);
    }
    if (m_bLayered) {
        const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE);
        if ((exStyle & WS_EX_LAYERED) == 0) ::SetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        // A layered window is always composed in the bitmap. The rectangles gathered by Invalidate
        // are merged into the paint area, cut to the client area and then emptied for the next
        // pass.
        m_bOffscreenPaint = true;
        ::UnionRect(&rcPaint, &rcPaint, &m_rcLayeredUpdate);
        ::IntersectRect(&rcPaint, &rcPaint, &rcClient);
        ::SetRectEmpty(&m_rcLayeredUpdate);
    }
    // A window made larger than a screen by other means than the skin is
    // painted as far as a screen reaches.
    const SIZE clientSize = ClampToScreen(rcClient.right - rcClient.left, rcClient.bottom - rcClient.top);
    const RECT rcBitmap = {0, 0, clientSize.cx, clientSize.cy};
    ::IntersectRect(&rcPaint, &rcPaint, &rcBitmap);
    // A client size that changed without a full layout (a minimised window
    // laid out nothing) must not paint past the old bitmap's edge.
    if (m_hbmpOffscreen && (m_szOffscreen.cx != clientSize.cx || m_szOffscreen.cy != clientSize.cy))
        DeleteOffscreen();
    if (m_bOffscreenPaint && !m_hbmpOffscreen && clientSize.cx > 0 && clientSize.cy > 0) {
        m_hDcOffscreen = ::CreateCompatibleDC(m_hDcPaint);
        m_hbmpOffscreen = TakeOffscreenBitmap(m_hDcPaint, clientSize.cx, clientSize.cy, &m_pOffscreenBits);
        // The size is recorded only for a usable bitmap. Otherwise everything is released and this
        // pass draws nothing.
        if (m_hbmpOffscreen && m_pOffscreenBits) m_szOffscreen = clientSize;
        else DeleteOffscreen();
    }
    PAINTSTRUCT ps = {};
    ::BeginPaint(m_hWndPaint, &ps);
    if (m_bOffscreenPaint && m_hDcOffscreen && m_hbmpOffscreen) {
        HGDIOBJ oldBitmap = ::SelectObject(m_hDcOffscreen, m_hbmpOffscreen);
        // The bitmap still holds the last frame, and its old pixels would show wherever the new
        // drawing is translucent.
        if (m_bLayered) ClearLayeredPixels(OffscreenPixels(), rcPaint);
        PaintTree(m_hDcOffscreen, rcPaint);
        if (m_bLayered) {
            ::GdiFlush();
            // This edits the pixels directly, so the GDI calls batched by PaintTree must be
            // flushed first.
            PaintLayeredPixels(rcPaint, rcClient);
            RECT window = {};
            ::GetWindowRect(m_hWndPaint, &window);
            // Passing the current position makes the update change the window's content without
            // moving it.
            POINT position = {window.left, window.top};
            SIZE size = m_szOffscreen;
            POINT source = {0, 0};
            // Each pixel's own alpha is scaled by the window opacity: alpha 128 at opacity 128
            // shows at about 64.
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, m_nOpacity, AC_SRC_ALPHA};
            if (g_layeredRecorder) g_layeredRecorder(m_hWndPaint, m_hDcOffscreen, size, m_nOpacity);
            if (UpdateLayeredWindowFunction())
                UpdateLayeredWindowFunction()(m_hWndPaint, m_hDcPaint, &position, &size, m_hDcOffscreen, &source, 0,
                                              &blend, ULW_ALPHA);
        } else {
            ::BitBlt(m_hDcPaint, rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top,
                     m_hDcOffscreen, rcPaint.left, rcPaint.top, SRCCOPY);
        }
        ::SelectObject(m_hDcOffscreen, oldBitmap);
        // The outline goes onto the window after the copy, so it never ends up in the bitmap.
        if (m_bShowUpdateRect && !m_bLayered) {
            // Created once and reused by every later paint in the process.
            static HPEN dirtyPen = ::CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
            HGDIOBJ oldPen = ::SelectObject(m_hDcPaint, dirtyPen);
            HGDIOBJ oldBrush = ::SelectObject(m_hDcPaint, ::GetStockObject(HOLLOW_BRUSH));
            ::Rectangle(m_hDcPaint, rcPaint.left, rcPaint.top, rcPaint.right, rcPaint.bottom);
            ::SelectObject(m_hDcPaint, oldPen);
            ::SelectObject(m_hDcPaint, oldBrush);
        }
    } else if (!m_bOffscreenPaint) {
        PaintTree(m_hDcPaint, rcPaint);
    }
    // A zero-sized client area has no offscreen bitmap: nothing is drawn.
    ::EndPaint(m_hWndPaint, &ps);
    SetPainting(false);
    m_bLayeredChanged = false;
    // Layout requested while painting would otherwise wait for some unrelated invalidation.
    if (m_bUpdateNeeded) Invalidate();
    // Queued rather than sent, so the handlers run after this paint has finished.
    if (laidOut) SendNotify(m_pRoot, L"windowsize", 0, 0, true);
    return true;
}

void CPaintManagerUI::OnPrintClient(HDC hdc, LPARAM flags) {
    if (!m_pRoot || !hdc) return;
    RECT rcClient = {};
    ::GetClientRect(m_hWndPaint, &rcClient);
    const int saved = ::SaveDC(hdc);
    m_pRoot->Paint(hdc, rcClient, nullptr);
    // Child windows are not part of the control tree and have to print themselves.
    if (flags & PRF_CHILDREN) {
        for (HWND child = ::GetWindow(m_hWndPaint, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            const RECT rc = GetChildRectInClient(child);
            POINT oldOrigin = {};
            ::SetWindowOrgEx(hdc, -rc.left, -rc.top, &oldOrigin);
            ::SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(hdc), flags | PRF_NONCLIENT);
            ::SetWindowOrgEx(hdc, oldOrigin.x, oldOrigin.y, nullptr);
        }
    }
    ::RestoreDC(hdc, saved);
}

void CPaintManagerUI::OnGetMinMaxInfo(MINMAXINFO* info) {
    if (!info) return;
    // Each axis is handled separately, and a limit of 0 leaves the system's value in place.
    if (m_szMinWindow.cx > 0) info->ptMinTrackSize.x = m_szMinWindow.cx;
    if (m_szMinWindow.cy > 0) info->ptMinTrackSize.y = m_szMinWindow.cy;
    // The track size limits dragging and ptMaxSize the maximised window, so both get the same
    // limit.
    if (m_szMaxWindow.cx > 0) info->ptMaxTrackSize.x = info->ptMaxSize.x = m_szMaxWindow.cx;
    if (m_szMaxWindow.cy > 0) info->ptMaxTrackSize.y = info->ptMaxSize.y = m_szMaxWindow.cy;
}

}  // namespace SkinUI
