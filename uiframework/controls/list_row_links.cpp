/*
 * Keeps track of the links inside a drawn row and turns mouse events over them into a cursor, a
 * notification or a repaint. The row calls DrawRowCellText cell by cell while painting, and each
 * call appends its links after those already counted. HandleRowLinkEvent later tests the mouse
 * against these rectangles, so hits refer to the last paint.
 */
#include "uiframework/controls/list_row_links.h"

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

int TRowLinks::Hit(POINT pt) const {
    for (int i = 0; i < count; ++i)
        if (::PtInRect(&rects[i], pt)) return i;
    return -1;
}

void TRowLinks::ClearUnused() {
    for (int i = count; i < kMaxLinks; ++i) {
        ::SetRectEmpty(&rects[i]);
        // Drops texts left from an earlier paint that found more links.
        texts[i].Empty();
    }
}

bool HandleRowLinkEvent(CControlUI* row, TRowLinks& links, const TControlEvent& event) {
    if (links.count > 0) {
        if (event.type == EventSetCursor && links.Hit(event.mousePos) >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return true;
        }
        if (event.type == EventButtonUp && row->IsEnabled()) {
            const int link = links.Hit(event.mousePos);
            if (link >= 0) {
                if (row->GetManager() != nullptr) row->GetManager()->SendNotify(row, L"link", static_cast<WPARAM>(link));
                return true;
            }
        }
        if (event.type == EventMouseMove) {
            const int hover = links.Hit(event.mousePos);
            if (hover != links.hover) {
                links.hover = hover;
                row->Invalidate();
            }
        }
    }
    // Outside the count test on purpose: a repaint may have left the row without links while hover
    // still names one.
    if (event.type == EventMouseLeave && links.hover != -1) {
        links.hover = -1;
        row->Invalidate();
    }
    return false;
}

void DrawRowCellText(HDC hDC, CPaintManagerUI* manager, RECT cell, const CUIString& text, DWORD color, int font,
                     UINT style, bool html, TRowLinks& links) {
    if (!html) {
        CRenderEngine::DrawPlainText(hDC, manager, cell, text.GetData(), color, font, style);
        return;
    }
    // With 6 of the 8 slots used, room is 2: the cell writes from slot 6 on, and the count it
    // reports is held within 0 to 2, so links.count cannot pass kMaxLinks.
    const int room = TRowLinks::kMaxLinks - links.count;
    int found = room;
    CRenderEngine::DrawHtmlText(hDC, manager, cell, text.GetData(), color, &links.rects[links.count],
                                &links.texts[links.count], found, font, style);
    if (found < 0) found = 0;
    if (found > room) found = room;
    links.count += found;
}

}  // namespace SkinUI
