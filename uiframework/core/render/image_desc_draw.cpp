// Drawing an image description: placing it in the item rectangle, loading
// its image through the manager's cache and handing it to the nine-grid.
#include <algorithm>

#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

bool IsZero(const RECT& rc) { return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0; }

RECT PlaceImage(const RECT& item, const TImageDesc& desc) {
    RECT rc = item;
    if (!IsZero(desc.dest)) {
        rc.left = item.left + desc.dest.left;
        rc.top = item.top + desc.dest.top;
        rc.right = std::min(item.right, item.left + desc.dest.right);
        rc.bottom = std::min(item.bottom, item.top + desc.dest.bottom);
    }
    const int cx = desc.size.cx;
    const int cy = desc.size.cy;
    if (cx <= 0 || cy <= 0) return rc;

    // "vcenter" contains "center": alone it centres both ways.
    const CUIString& align = desc.align;
    if (align.Find(L"left") >= 0) {
        rc.left = item.left;
        rc.right = rc.left + cx;
    } else if (align.Find(L"center") >= 0) {
        rc.left = item.left + (item.right - item.left - cx) / 2;
        rc.right = rc.left + cx;
    } else if (align.Find(L"right") >= 0) {
        rc.left = item.right - cx;
        rc.right = rc.left + cx;
    }
    if (align.Find(L"top") >= 0) {
        rc.top = item.top;
        rc.bottom = rc.top + cy;
    } else if (align.Find(L"vcenter") >= 0) {
        rc.top = item.top + (item.bottom - item.top - cy) / 2;
        rc.bottom = rc.top + cy;
    } else if (align.Find(L"bottom") >= 0) {
        rc.top = item.bottom - cy;
        rc.bottom = rc.top + cy;
    }
    ::OffsetRect(&rc, desc.padding.left - desc.padding.right, desc.padding.top - desc.padding.bottom);
    rc.right = std::min(rc.right, item.right);
    rc.bottom = std::min(rc.bottom, item.bottom);
    return rc;
}

}  // namespace

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                    const wchar_t* description, const wchar_t* modifier, HINSTANCE instance) {
    if (hDC == nullptr || manager == nullptr) return false;
    return DrawImageInfo(hDC, manager, rcItem, rcPaint, manager->GetImageDesc(description, modifier), instance);
}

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
    source.right = std::min(source.right, static_cast<LONG>(image->width));
    source.bottom = std::min(source.bottom, static_cast<LONG>(image->height));

    RECT visible;
    if (!::IntersectRect(&visible, &rcDest, &rcItem)) return true;
    if (!::IntersectRect(&visible, &rcDest, &rcPaint)) return true;
    DrawImage(hDC, image->bitmap, rcDest, rcPaint, source, desc->corner, manager->IsLayered() || image->alpha,
              desc->fade, desc->hole, desc->tiledX, desc->tiledY);
    return true;
}

}  // namespace SkinUI
