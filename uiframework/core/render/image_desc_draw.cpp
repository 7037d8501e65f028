// Drawing an image description: placing it in the item rectangle, loading
// its image through the manager's cache and handing it to the nine-grid.
#include <algorithm>

#include "uiframework/core/base/clamped_math.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

// An all-zero rectangle stands for one that the description did not give.
bool IsZero(const RECT& rc) { return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0; }

// The sums are taken in 64 bits: a description may give any number, and an
// offset near the end of the int range must not wrap onto the item.
RECT PlaceImage(const RECT& item, const TImageDesc& desc) {
    long long left = item.left, top = item.top, right = item.right, bottom = item.bottom;
    if (!IsZero(desc.dest)) {
        // dest is relative to the item's top left corner, and its right and bottom are cut at the
        // item. With an item from 10 to 110 across, a dest from 20 to 200 gives left 30 and right
        // min(110, 210) = 110.
        left = static_cast<long long>(item.left) + desc.dest.left;
        top = static_cast<long long>(item.top) + desc.dest.top;
        right = std::min<long long>(item.right, static_cast<long long>(item.left) + desc.dest.right);
        bottom = std::min<long long>(item.bottom, static_cast<long long>(item.top) + desc.dest.bottom);
    }
    const long long cx = desc.size.cx;
    const long long cy = desc.size.cy;
    // A size counts only when both parts are positive. It then replaces the edges on each axis
    // that align names; an axis without a keyword keeps the edges from above.
    if (cx > 0 && cy > 0) {
        const long long width = static_cast<long long>(item.right) - item.left;
        const long long height = static_cast<long long>(item.bottom) - item.top;
        // "vcenter" contains "center": alone it centres both ways.
        const CUIString& align = desc.align;
        // The keywords are searched for inside the text and the first match decides, so
        // "left,vcenter" stays at the left edge. Centring a width of 40 in an item from 0 to 100
        // gives 30 to 70.
        if (align.Find(L"left") >= 0) {
            left = item.left;
            right = left + cx;
        } else if (align.Find(L"center") >= 0) {
            left = item.left + (width - cx) / 2;
            right = left + cx;
        } else if (align.Find(L"right") >= 0) {
            left = item.right - cx;
            right = left + cx;
        }
        if (align.Find(L"top") >= 0) {
            top = item.top;
            bottom = top + cy;
        } else if (align.Find(L"vcenter") >= 0) {
            top = item.top + (height - cy) / 2;
            bottom = top + cy;
        } else if (align.Find(L"bottom") >= 0) {
            top = item.bottom - cy;
            bottom = top + cy;
        }
        // Padding moves the placed image and does not shrink it: left 5 and right 2 shift it 3 to
        // the right. Only the right and bottom edges are then cut at the item. Without a size,
        // padding has no effect.
        const long long dx = static_cast<long long>(desc.padding.left) - desc.padding.right;
        const long long dy = static_cast<long long>(desc.padding.top) - desc.padding.bottom;
        left += dx;
        right = std::min<long long>(right + dx, item.right);
        top += dy;
        bottom = std::min<long long>(bottom + dy, item.bottom);
    }
    RECT rc = {ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom)};
    return rc;
}

}  // namespace

// The manager is checked before the call because GetImageDesc is evaluated as one of its
// arguments. DrawImageInfo deals with a null description.
bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                    const wchar_t* description, const wchar_t* modifier, HINSTANCE instance) {
    if (hDC == nullptr || manager == nullptr) return false;
    return DrawImageInfo(hDC, manager, rcItem, rcPaint, manager->GetImageDesc(description, modifier), instance);
}

// The result tells whether the image could be had, not whether pixels were drawn: an image wholly
// outside the item or the paint rectangle still returns true. False means a missing argument, an
// empty name or an image that did not load.
bool CRenderEngine::DrawImageInfo(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                  const TImageDesc* desc, HINSTANCE instance) {
    if (hDC == nullptr || manager == nullptr || desc == nullptr) return false;
    const RECT rcDest = PlaceImage(rcItem, *desc);
    if (desc->imageName.IsEmpty()) return false;
    const TImageData* image = manager->GetOrLoadImage(desc->imageName.GetData(), desc->resType.GetData(),
                                                      desc->mask, false, instance);
    if (image == nullptr) return false;

    RECT source = desc->source;
    if (IsZero(source)) {
        source.right = image->width;
        source.bottom = image->height;
    }
    // PieceDrawer drops a piece whose source reaches past the bitmap. Without this cut, a source
    // from 0 to 70 on an image 64 wide would draw nothing at all when it has no corners.
    source.right = std::min(source.right, static_cast<LONG>(image->width));
    source.bottom = std::min(source.bottom, static_cast<LONG>(image->height));

    RECT visible;
    // Placement may leave the image outside the item or turned inside out, with right before left.
    // IntersectRect finds no overlap in either case, and the drawing is skipped.
    if (!::IntersectRect(&visible, &rcDest, &rcItem)) return true;
    if (!::IntersectRect(&visible, &rcDest, &rcPaint)) return true;
    // A layered manager blends even opaque images, since the unblended fill and halftone stretch
    // leave the alpha byte at 0.
    DrawImage(hDC, image->bitmap, rcDest, rcPaint, source, desc->corner, manager->IsLayered() || image->alpha,
              desc->fade, desc->hole, desc->tiledX, desc->tiledY);
    return true;
}

}  // namespace SkinUI
