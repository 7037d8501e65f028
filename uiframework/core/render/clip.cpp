// Clip scopes: narrowing a DC's clip and putting the previous one back.
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

// Regions are in device units; callers give logical coordinates.
RECT ToDevice(HDC hDC, const RECT& rc) {
    POINT points[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::LPtoDP(hDC, points, 2);
    RECT result = {points[0].x, points[0].y, points[1].x, points[1].y};
    return result;
}

// Empties a scope that is being filled again: its DC gets the clip it had
// before, so the new scope starts from the same place.
void ResetScope(CClipScope& scope) {
    if (scope.hDC != nullptr) ::SelectClipRgn(scope.hDC, scope.hOldRgn);
    if (scope.hRgn != nullptr) ::DeleteObject(scope.hRgn);
    if (scope.hOldRgn != nullptr) ::DeleteObject(scope.hOldRgn);
    scope.hDC = nullptr;
    scope.hRgn = nullptr;
    scope.hOldRgn = nullptr;
}

// The DC's present clip, exactly (a rounded clip stays rounded); null when
// the DC has none.
HRGN SaveClip(HDC hDC) {
    HRGN saved = ::CreateRectRgn(0, 0, 0, 0);
    if (saved != nullptr && ::GetClipRgn(hDC, saved) != 1) {
        ::DeleteObject(saved);
        saved = nullptr;
    }
    return saved;
}

void Narrow(HDC hDC, const RECT& rc, HRGN region, CClipScope& scope) {
    scope.rcItem = rc;
    scope.hDC = hDC;
    scope.hRgn = region;
    scope.hOldRgn = SaveClip(hDC);
    if (region != nullptr) ::ExtSelectClipRgn(hDC, region, RGN_AND);
}

}  // namespace

void CRenderEngine::ClipToRect(HDC hDC, const RECT& rc, CClipScope& scope) {
    ResetScope(scope);
    if (hDC == nullptr) return;
    const RECT device = ToDevice(hDC, rc);
    Narrow(hDC, rc, ::CreateRectRgnIndirect(&device), scope);
}

void CRenderEngine::ClipToRoundRect(HDC hDC, const RECT& rc, const RECT& rcItem, int roundX, int roundY,
                                    CClipScope& scope) {
    ResetScope(scope);
    if (hDC == nullptr) return;
    const RECT device = ToDevice(hDC, rc);
    RECT item = rcItem;
    item.right += 1;
    item.bottom += 1;
    const RECT deviceItem = ToDevice(hDC, item);
    HRGN region = ::CreateRectRgnIndirect(&device);
    HRGN rounded = ::CreateRoundRectRgn(deviceItem.left, deviceItem.top, deviceItem.right, deviceItem.bottom,
                                        roundX, roundY);
    if (region != nullptr && rounded != nullptr) ::CombineRgn(region, region, rounded, RGN_AND);
    if (rounded != nullptr) ::DeleteObject(rounded);
    Narrow(hDC, rc, region, scope);
}

void CRenderEngine::SelectSavedClip(HDC hDC, const CClipScope& scope) {
    if (hDC == nullptr) return;
    ::SelectClipRgn(hDC, scope.hOldRgn);
}

void CRenderEngine::SelectScopeClip(HDC hDC, const CClipScope& scope) {
    if (hDC == nullptr) return;
    // The scope's clip is its region within the clip it replaced.
    ::SelectClipRgn(hDC, scope.hOldRgn);
    if (scope.hRgn != nullptr) ::ExtSelectClipRgn(hDC, scope.hRgn, RGN_AND);
}

}  // namespace SkinUI
