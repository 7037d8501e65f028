/*
 * Paints a row's background in layers: one flat colour, then at most one image, then the grid
 * lines. A state image or list image that draws ends the work, so lines appear only over the row's
 * own image or where no image was drawn.
 */
#include "uiframework/controls/list_item_background.h"

#include "uiframework/controls/list_item_state.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

bool IsEvenRow(int index) { return index % 2 == 0; }

bool DrawStateImage(HDC hDC, CControlUI* item, const CUIString& image) {
    return !image.IsEmpty() && item->DrawImage(hDC, image.GetData());
}

}  // namespace

void DrawListItemBackground(HDC hDC, CControlUI* item, const TListItemState& state, const RECT& rcItem) {
    if (state.owner == nullptr) return;
    const TListInfo* info = state.owner->GetListInfo();
    if (info == nullptr) return;
    const bool hot = (state.flags & kListItemHot) != 0;
    const bool enabled = item->IsEnabled();
    const bool rowShowsOwnBk = !info->alternateBk || IsEvenRow(state.index);

    // Later tests override earlier ones, and a state colour of 0 leaves the choice so far. With
    // the default colours, an enabled row that is both hot and selected gets 0xFFC1E3FF, not
    // 0xFFE9F5FF.
    DWORD color = rowShowsOwnBk ? info->bkColor : 0;
    if (hot && info->hotBkColor != 0) color = info->hotBkColor;
    if (state.selected && info->selectedBkColor != 0) color = info->selectedBkColor;
    if (!enabled && info->disabledBkColor != 0) color = info->disabledBkColor;
    if (color != 0) CRenderEngine::DrawColor(hDC, rcItem, item->ApplyHslToColor(color));

    if (!enabled && DrawStateImage(hDC, item, info->disabledImage)) return;
    // A selected row does not try the hot image once a selected image is set, even if that image
    // fails to draw.
    if (state.selected && !info->selectedImage.IsEmpty()) {
        if (DrawStateImage(hDC, item, info->selectedImage)) return;
    } else if (hot && DrawStateImage(hDC, item, info->hotImage)) {
        return;
    }

    // A row with its own image does not fall back to the list's, so with alternateBk an odd row of
    // this kind shows neither.
    if (!item->GetBkImage().IsEmpty()) {
        if (rowShowsOwnBk) item->DrawImage(hDC, item->GetBkImage().GetData());
    } else if (DrawStateImage(hDC, item, info->bkImage)) {
        return;
    }

    if (info->lineColor == 0) return;
    if (info->showRowLine) {
        const RECT line = {rcItem.left, rcItem.bottom - 1, rcItem.right, rcItem.bottom - 1};
        CRenderEngine::DrawLine(hDC, line, 1, info->lineColor);
    }
    if (info->showColumnLine) {
        // The cap keeps the loop inside the fixed-size columns array.
        const int columns = info->columnCount < TListInfo::kMaxColumns ? info->columnCount : TListInfo::kMaxColumns;
        for (int i = 0; i < columns; ++i) {
            const int x = info->columns[i].right - 1;
            const RECT line = {x, rcItem.top, x, rcItem.bottom};
            CRenderEngine::DrawLine(hDC, line, 1, info->lineColor);
        }
    }
}

}  // namespace SkinUI
