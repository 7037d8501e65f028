#pragma once
// The column part of a list header item, shared by the plain header item and
// the extended list's header item: the state flags, the separator strip that
// resizes the column by dragging, the state images and the column's text.
// Both header item classes keep one THeaderColumn and hand their events,
// attributes and painting to these functions. UI thread only.
#include <windows.h>

#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/controls/control_event.h"

namespace SkinUI {

class CControlUI;

// The state bit of a column whose separator is being dragged.
const UINT kColumnDragging = 0x40;

struct THeaderColumn {
    POINT dragStart = {0, 0};  // the point the drag started at
    int dragStartWidth = 0;    // the column's width then
    bool dragable = true;
    UINT state = 0;            // focused 1, hot 8, pushed 0x10, kColumnDragging
    int sepWidth = 4;          // unscaled; negative: the separator is at the left edge
    DWORD textColor = 0;       // 0: the window's default text colour, taken at the first paint
    int font = -1;
    UINT textStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    bool showHtml = false;
    RECT textPadding = {2, 0, 2, 0};  // unscaled
    CUIString normalImage;
    CUIString hotImage;
    CUIString pushedImage;
    CUIString focusedImage;
    CUIString sepImage;
    CUIString sepImageModify;  // the separator image's last "dest" modifier
};

// The separator strip in window coordinates; for hit tests it is widened by
// 4 pixels toward the inside of the column.
RECT GetColumnThumbRect(const CControlUI* control, const THeaderColumn& column, bool forHitTest);

// The separator drag, the press that sends clickType ("headerclick") and the
// hot and pushed states. True when the event was handled.
bool HandleColumnEvent(CControlUI* control, THeaderColumn& column, TControlEvent& event, const wchar_t* clickType);

// "dragable", "sepwidth", "align", "endellipsis", "font", "textcolor",
// "textpadding", "showhtml" and the five images. True when the name was one
// of them.
bool SetColumnAttribute(CControlUI* control, THeaderColumn& column, const wchar_t* name, const wchar_t* value);

// The state image (pushed, hot, focused, else normal; the normal image where
// the state's own is empty), then the separator image over the strip.
void PaintColumnStatus(CControlUI* control, THeaderColumn& column, HDC hDC);
// The text inside rc (already less any room the caller keeps) less the
// column's text padding, in the column's colour, font and style.
void PaintColumnText(CControlUI* control, THeaderColumn& column, HDC hDC, RECT rc, UINT extraStyle = 0);

// A column without a fixed height wants the default font's height plus 14.
SIZE GetColumnDesiredSize(CControlUI* control);

}  // namespace SkinUI
