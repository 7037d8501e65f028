/*
 * Gives a header column its behaviour as free functions over a control and its THeaderColumn
 * record. Events set and clear bits in column.state, and painting picks the image from those bits.
 * A press on the separator strip starts a drag, mouse moves turn it into a new fixed width, and
 * the release ends it; a press elsewhere is a click. Positions and widths read from the control
 * are in window pixels while the record's sizes are unscaled, so Scale and ScaleBack stand between
 * the two.
 */
#include "uiframework/controls/list_header_column.h"

#include <cwchar>

#include "uiframework/core/base/number_list.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/controls/control_state.h"
#include "uiframework/core/controls/layout_math.h"
#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// The separator's hit area reaches this far into the column.
const int kThumbHitExtra = 4;
// Room above and below the text of a column without a fixed height.
const int kColumnTextSpacing = 14;

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
// Only "true", in any case, reads as true; "1" and "yes" read as false.
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }
// A case-sensitive substring test, so one value may hold several words.
bool Has(const wchar_t* value, const wchar_t* word) { return std::wcsstr(value, word) != nullptr; }

// Without a manager there is no DPI scaler, and the value is used as it stands.
int Scale(const CControlUI* control, int value) {
    CPaintManagerUI* manager = control->GetManager();
    return manager != nullptr ? manager->GetDpiScaler()->Scale(value) : value;
}

int ScaleBack(const CControlUI* control, int value) {
    CPaintManagerUI* manager = control->GetManager();
    return manager != nullptr ? manager->GetDpiScaler()->ScaleBack(value) : value;
}

// The list a header item resizes: the header's parent.
void MarkListForUpdate(CControlUI* control) {
    CControlUI* header = control->GetParent();
    // Going through the header marks the header's parent, so the list can move its rows to the new
    // column edges. An item without a parent falls back to its own call.
    if (header != nullptr)
        header->MarkParentForUpdate();
    else
        control->MarkParentForUpdate();
}

bool DrawNonEmpty(CControlUI* control, HDC hDC, const CUIString& image, const wchar_t* modifier = nullptr) {
    return !image.IsEmpty() && control->DrawImage(hDC, image.GetData(), modifier);
}

}  // namespace

RECT GetColumnThumbRect(const CControlUI* control, const THeaderColumn& column, bool forHitTest) {
    // For a column from x 100 to 200 without scaling, a separator width of 4 gives a strip from
    // 196 to 200 (192 to 200 for hit tests). A width of -4 gives 100 to 104 (100 to 108), because
    // subtracting the negative width moves to the right.
    const RECT& rc = control->GetPos();
    const int sep = Scale(control, column.sepWidth);
    const int extra = forHitTest ? kThumbHitExtra : 0;
    if (sep >= 0) return {rc.right - sep - extra, rc.top, rc.right, rc.bottom};
    return {rc.left, rc.top, rc.left - sep + extra, rc.bottom};
}

bool HandleColumnEvent(CControlUI* control, THeaderColumn& column, TControlEvent& event, const wchar_t* clickType) {
    const bool enabled = control->IsEnabled();
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
        control->Invalidate();
        return false;
    case EventSetCursor: {
        // With a separator width of 0 the hit area would still be kThumbHitExtra pixels wide, so
        // zero has to be tested on its own.
        if (!enabled || !column.dragable || column.sepWidth == 0) return false;
        const RECT strip = GetColumnThumbRect(control, column, true);
        if (!::PtInRect(&strip, event.mousePos)) return false;
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        return true;
    }
    case EventButtonDown:
    case EventDblClick: {
        // A disabled column still consumes the press, so the caller does not pass it on to its
        // base class.
        if (!enabled) return true;
        const RECT strip = GetColumnThumbRect(control, column, true);
        if (column.dragable && column.sepWidth != 0 && ::PtInRect(&strip, event.mousePos)) {
            // The drag returns before the pushed bit and the notification, so grabbing the
            // separator does not count as a click on the column.
            column.state |= kColumnDragging;
            column.dragStart = event.mousePos;
            column.dragStartWidth = control->GetWidth();
            return true;
        }
        // The click is sent on the press, not on the release. A double click takes the same path
        // and sends the same type.
        column.state |= StatePushed;
        if (control->GetManager() != nullptr) control->GetManager()->SendNotify(control, clickType);
        control->Invalidate();
        return true;
    }
    case EventMouseMove: {
        if ((column.state & kColumnDragging) == 0) return true;
        // Measured from where the drag began, so a column held at its
        // minimum follows the mouse again only once the mouse comes back.
        const int moved = event.mousePos.x - column.dragStart.x;
        // A separator at the left edge widens the column when the mouse moves left, hence the
        // changed sign. A drag from width 100 by -90 gives 10, which a minimum of 16 holds at 16;
        // once the mouse is back at -80 the width is 20.
        int width = column.dragStartWidth + (column.sepWidth >= 0 ? moved : -moved);
        width = ClampLength(width, control->GetMinWidth(), control->GetMaxWidth());
        if (width != control->GetWidth()) {
            // The new width is in window pixels, so it is scaled back before it is stored as the
            // fixed width.
            control->SetFixedWidth(ScaleBack(control, width));
            MarkListForUpdate(control);
        }
        return true;
    }
    case EventButtonUp:
        // The end of a drag asks for a layout, while the end of an ordinary press needs only a
        // repaint without the pushed image.
        if ((column.state & kColumnDragging) != 0) {
            column.state &= ~kColumnDragging;
            MarkListForUpdate(control);
        } else if ((column.state & StatePushed) != 0) {
            column.state &= ~StatePushed;
            control->Invalidate();
        }
        return true;
    case EventMouseEnter:
        if (enabled) {
            column.state |= StateHot;
            control->Invalidate();
        }
        return true;
    case EventMouseLeave:
        // A disabled column keeps its hot bit here, so the owning class has to clear column.state
        // when it disables the control, as CListHeaderItemUI::SetEnabled does.
        if (enabled) {
            column.state &= ~StateHot;
            control->Invalidate();
        }
        return true;
    default:
        return false;
    }
}

bool SetColumnAttribute(CControlUI* control, THeaderColumn& column, const wchar_t* name, const wchar_t* value) {
    UINT& style = column.textStyle;
    if (Is(name, L"dragable")) {
        column.dragable = ReadBool(value);
        // Clearing the bit ends a drag in progress, so later mouse moves no longer resize the
        // column.
        if (!column.dragable) column.state &= ~kColumnDragging;
    } else if (Is(name, L"sepwidth")) {
        column.sepWidth = static_cast<int>(std::wcstol(value, nullptr, 10));
    } else if (Is(name, L"align")) {
        // DT_LEFT is 0, so left alignment is the absence of the other two flags. The tests run in
        // turn and the last match wins: "left right" ends as right.
        if (Has(value, L"left")) style &= ~(DT_CENTER | DT_RIGHT);
        if (Has(value, L"center")) style = (style & ~DT_RIGHT) | DT_CENTER;
        if (Has(value, L"right")) style = (style & ~DT_CENTER) | DT_RIGHT;
    } else if (Is(name, L"endellipsis")) {
        style = ReadBool(value) ? (style | DT_END_ELLIPSIS) : (style & ~DT_END_ELLIPSIS);
    } else if (Is(name, L"font")) {
        column.font = static_cast<int>(std::wcstol(value, nullptr, 10));
    } else if (Is(name, L"textcolor")) {
        column.textColor = ReadColorValue(value);
    } else if (Is(name, L"textpadding")) {
        column.textPadding = ReadRectList(value);
    } else if (Is(name, L"showhtml")) {
        const bool show = ReadBool(value);
        // An unchanged value still counts as handled but skips the repaint.
        if (show == column.showHtml) return true;
        column.showHtml = show;
        control->Invalidate();
    } else {
        struct TImage {
            const wchar_t* name;
            CUIString THeaderColumn::*field;
        };
        // Images are found by name and written through a member pointer, so a new one needs a
        // field in THeaderColumn and a row here.
        static const TImage kImages[] = {
            {L"normalimage", &THeaderColumn::normalImage},   {L"hotimage", &THeaderColumn::hotImage},
            {L"pushedimage", &THeaderColumn::pushedImage},   {L"focusedimage", &THeaderColumn::focusedImage},
            {L"sepimage", &THeaderColumn::sepImage},
        };
        for (const TImage& image : kImages) {
            if (!Is(name, image.name)) continue;
            column.*image.field = value;
            control->Invalidate();
            return true;
        }
        return false;
    }
    return true;
}

void PaintColumnStatus(CControlUI* control, THeaderColumn& column, HDC hDC) {
    // Focus events only ask for a repaint, so the focused bit is brought up to date here, before
    // the image is chosen.
    if (control->IsFocused())
        column.state |= StateFocused;
    else
        column.state &= ~StateFocused;
    const CUIString* image = &column.normalImage;
    if ((column.state & StatePushed) != 0)
        image = &column.pushedImage;
    else if ((column.state & StateHot) != 0)
        image = &column.hotImage;
    else if ((column.state & StateFocused) != 0)
        image = &column.focusedImage;
    if (image->IsEmpty()) image = &column.normalImage;
    DrawNonEmpty(control, hDC, *image);

    if (column.sepImage.IsEmpty()) return;
    // The strip is made relative to the column's top left corner: a column from x 100 to 200, 30
    // high, with a separator width of 4 gives dest='96,0,100,30' without scaling.
    const RECT strip = GetColumnThumbRect(control, column, false);
    const RECT& rc = control->GetPos();
    // Image destinations are scaled when drawn, so they are given unscaled.
    column.sepImageModify.Format(L"dest='%d,%d,%d,%d'", ScaleBack(control, strip.left - rc.left),
                                 ScaleBack(control, strip.top - rc.top), ScaleBack(control, strip.right - rc.left),
                                 ScaleBack(control, strip.bottom - rc.top));
    DrawNonEmpty(control, hDC, column.sepImage, column.sepImageModify.GetData());
}

void PaintColumnText(CControlUI* control, THeaderColumn& column, HDC hDC, RECT rc, UINT extraStyle) {
    CPaintManagerUI* manager = control->GetManager();
    // The default colour is stored in the record, so a later change of the default does not reach
    // this column.
    if (column.textColor == 0 && manager != nullptr) column.textColor = manager->GetDefaultFontColor();
    const CUIString text = control->GetText();
    if (text.IsEmpty()) return;
    rc.left += Scale(control, column.textPadding.left);
    rc.top += Scale(control, column.textPadding.top);
    rc.right -= Scale(control, column.textPadding.right);
    rc.bottom -= Scale(control, column.textPadding.bottom);
    const UINT style = column.textStyle | extraStyle;
    if (column.showHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, manager, rc, text.GetData(), column.textColor, nullptr, nullptr, links,
                                    column.font, style);
    } else {
        CRenderEngine::DrawPlainText(hDC, manager, rc, text.GetData(), column.textColor, column.font, style);
    }
}

SIZE GetColumnDesiredSize(CControlUI* control) {
    if (control->GetFixedHeight() != 0) return control->GetFixedSize();
    // Only the spacing is scaled here: at 150 percent 14 becomes 21, and with a font height of 24
    // the column asks for 45.
    SIZE size = {control->GetFixedWidth(), Scale(control, kColumnTextSpacing)};
    CPaintManagerUI* manager = control->GetManager();
    if (manager != nullptr) {
        // The default font sets the height even for a column with a font of its own.
        const TFontData* font = manager->GetDefaultFontData();
        if (font != nullptr) size.cy += font->metrics.tmHeight;
    }
    return size;
}

}  // namespace SkinUI
