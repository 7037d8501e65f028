// Lines and rectangle outlines.
#include "uiframework/core/render/argb_color.h"
#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/opaque_fill.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int width, DWORD color, int style) {
    if (hDC == nullptr) return;
    LOGPEN logPen = {};
    logPen.lopnStyle = static_cast<UINT>(style);
    logPen.lopnWidth.x = width;
    logPen.lopnColor = ArgbToColorRef(color);
    HPEN pen = ::CreatePenIndirect(&logPen);
    if (pen == nullptr) return;
    HGDIOBJ oldPen = ::SelectObject(hDC, pen);
    POINT oldPos = {};
    ::MoveToEx(hDC, rc.left, rc.top, &oldPos);
    ::LineTo(hDC, rc.right, rc.bottom);
    ::MoveToEx(hDC, oldPos.x, oldPos.y, nullptr);
    ::SelectObject(hDC, oldPen);
    ::DeleteObject(pen);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int width, DWORD color, int /*style*/) {
    if (hDC == nullptr) return;
    if (width == 1 && rc.right - rc.left >= 2 && rc.bottom - rc.top >= 2 && CanFillOpaqueRect(hDC, color)) {
        // GDI+'s one-pixel outline of (left, top, width - 1, height - 1) is
        // the rectangle's outermost pixel rows and columns: four fills. GDI+
        // draws that outline through a temporary bitmap of the whole
        // rectangle, milliseconds for a window's border under Wine.
        FillOpaqueRect(hDC, {rc.left, rc.top, rc.right, rc.top + 1}, color);
        FillOpaqueRect(hDC, {rc.left, rc.bottom - 1, rc.right, rc.bottom}, color);
        FillOpaqueRect(hDC, {rc.left, rc.top + 1, rc.left + 1, rc.bottom - 1}, color);
        FillOpaqueRect(hDC, {rc.right - 1, rc.top + 1, rc.right, rc.bottom - 1}, color);
        return;
    }
    Gdiplus::Graphics graphics(hDC);
    Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)), static_cast<Gdiplus::REAL>(width));
    pen.SetAlignment(Gdiplus::PenAlignmentInset);
    graphics.DrawRectangle(&pen, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left - 1), static_cast<INT>(rc.bottom - rc.top - 1));
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int width, int roundX, int /*roundY*/, DWORD color,
                                  int /*style*/) {
    if (hDC == nullptr) return;
    if (rc.right - rc.left - 1 <= 0 || rc.bottom - rc.top - 1 <= 0) return;
    // The corner diameter is roundX; it cannot exceed the rectangle.
    INT d = roundX;
    if (d > rc.right - rc.left - 1) d = rc.right - rc.left - 1;
    if (d > rc.bottom - rc.top - 1) d = rc.bottom - rc.top - 1;
    // GDI+ smooths a path through a bitmap of its whole bounds, seconds for
    // a control laid out far wider than any window. Edges that lie well
    // outside what the DC can show are moved in to just outside it: the
    // corners go with them and only straight pieces nobody sees are cut.
    RECT shown = rc;
    RECT box = {};
    if (::GetClipBox(hDC, &box) != ERROR) {
        const long long margin = static_cast<long long>(width > 0 ? width : 0) + d + 2;
        const long long left = static_cast<long long>(box.left) - margin;
        const long long top = static_cast<long long>(box.top) - margin;
        const long long right = static_cast<long long>(box.right) + margin;
        const long long bottom = static_cast<long long>(box.bottom) + margin;
        if (rc.right < left || rc.left > right || rc.bottom < top || rc.top > bottom) return;
        if (rc.left < left) shown.left = static_cast<LONG>(left);
        if (rc.top < top) shown.top = static_cast<LONG>(top);
        if (rc.right > right) shown.right = static_cast<LONG>(right);
        if (rc.bottom > bottom) shown.bottom = static_cast<LONG>(bottom);
    }
    const INT x = shown.left;
    const INT y = shown.top;
    const INT w = shown.right - shown.left - 1;
    const INT h = shown.bottom - shown.top - 1;
    Gdiplus::GraphicsPath path;
    if (d <= 0) {
        path.AddRectangle(Gdiplus::Rect(x, y, w, h));
    } else {
        const INT r = d / 2;
        path.AddLine(x + r, y, x + w - r, y);
        path.AddArc(x + w - d, y, d, d, 270, 90);
        path.AddLine(x + w, y + r, x + w, y + h - r);
        path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
        path.AddLine(x + w - r, y + h, x + r, y + h);
        path.AddArc(x, y + h - d, d, d, 90, 90);
        path.AddLine(x, y + h - r, x, y + r);
        path.AddArc(x, y, d, d, 180, 90);
        path.CloseFigure();
    }
    Gdiplus::Graphics graphics(hDC);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)), static_cast<Gdiplus::REAL>(width));
    graphics.DrawPath(&pen, &path);
}

}  // namespace SkinUI
