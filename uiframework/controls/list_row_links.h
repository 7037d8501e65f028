#pragma once
// The links of a list row drawn from tagged text, shared by the text rows
// of the list and of the extended list: the links the last paint found (at
// most kMaxLinks, the first met in column order), the one under the mouse,
// and the events that make them clickable ("link" with the link's number).
#include <windows.h>

#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/controls/control_event.h"

namespace SkinUI {

class CControlUI;
class CPaintManagerUI;

struct TRowLinks {
    enum { kMaxLinks = 8 };
    int count = 0;
    RECT rects[kMaxLinks] = {};
    CUIString texts[kMaxLinks];
    int hover = -1;

    // The link under the point, -1 for none.
    int Hit(POINT pt) const;
    // Before a paint collects the links again.
    void Restart() { count = 0; }
    // After it: the slots it did not fill are cleared.
    void ClearUnused();
};

// The hand cursor over a link, "link" on a release over one of an enabled
// row, and the hovered link kept up to date. True when the event was
// consumed; a move or a leave is followed but never consumed.
bool HandleRowLinkEvent(CControlUI* row, TRowLinks& links, const TControlEvent& event);

// One cell's text: tagged text whose links fill the row's free link slots,
// or plain text.
void DrawRowCellText(HDC hDC, CPaintManagerUI* manager, RECT cell, const CUIString& text, DWORD color, int font,
                     UINT style, bool html, TRowLinks& links);

}  // namespace SkinUI
