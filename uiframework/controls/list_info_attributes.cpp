/*
 * Maps the skin attributes of the item look onto a TListInfo record. ApplyListInfoAttribute
 * searches the colour table, then the image table, then tests the remaining names one by one. Its
 * result tells the owner whether to repaint, to lay out again or to treat the name as not an item
 * attribute; the record is all it writes to.
 */
#include "uiframework/controls/list_info_attributes.h"

#include <cwchar>

#include "uiframework/core/base/number_list.h"

namespace SkinUI {

namespace {

bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }
bool Has(const wchar_t* value, const wchar_t* word) { return std::wcsstr(value, word) != nullptr; }

// The colour and image fields of the record by attribute name.
struct TColorField {
    const wchar_t* name;
    DWORD TListInfo::*field;
};
// A new colour attribute needs a field in TListInfo and one row here; the lookup ignores the case
// of the name.
const TColorField kColors[] = {
    {L"itemtextcolor", &TListInfo::textColor},
    {L"itembkcolor", &TListInfo::bkColor},
    {L"itemselectedtextcolor", &TListInfo::selectedTextColor},
    {L"itemselectedbkcolor", &TListInfo::selectedBkColor},
    {L"itemhottextcolor", &TListInfo::hotTextColor},
    {L"itemhotbkcolor", &TListInfo::hotBkColor},
    {L"itemdisabledtextcolor", &TListInfo::disabledTextColor},
    {L"itemdisabledbkcolor", &TListInfo::disabledBkColor},
    {L"itemlinecolor", &TListInfo::lineColor},
};

struct TImageField {
    const wchar_t* name;
    CUIString TListInfo::*field;
};
const TImageField kImages[] = {
    {L"itembkimage", &TListInfo::bkImage},
    {L"itemselectedimage", &TListInfo::selectedImage},
    {L"itemhotimage", &TListInfo::hotImage},
    {L"itemdisabledimage", &TListInfo::disabledImage},
};

}  // namespace

// Sets the colours only; font, padding, images and switches keep their values. Black is 0xFF000000
// and so differs from 0, which the row background takes as "not set".
void SetDefaultListInfoColors(TListInfo& info) {
    info.textColor = 0xFF000000;
    info.bkColor = 0;
    info.selectedTextColor = 0xFF000000;
    info.selectedBkColor = 0xFFC1E3FF;
    info.hotTextColor = 0xFF000000;
    info.hotBkColor = 0xFFE9F5FF;
    info.disabledTextColor = 0xFFCCCCCC;
    info.disabledBkColor = 0xFFFFFFFF;
    info.lineColor = 0;
}

ListInfoChange ApplyListInfoAttribute(TListInfo& info, const wchar_t* name, const wchar_t* value) {
    if (name == nullptr || value == nullptr) return ListInfoNotHandled;
    for (const TColorField& color : kColors) {
        if (!Is(name, color.name)) continue;
        // A repaint is reported even when the new value equals the old one.
        info.*color.field = ReadColorValue(value);
        return ListInfoRepaint;
    }
    for (const TImageField& image : kImages) {
        if (!Is(name, image.name)) continue;
        info.*image.field = value;
        return ListInfoRepaint;
    }
    UINT& style = info.textStyle;
    if (Is(name, L"itemfont")) {
        info.font = static_cast<int>(std::wcstol(value, nullptr, 10));
        return ListInfoRelayout;
    }
    if (Is(name, L"itemalign")) {
        // The words are matched in turn, case-sensitively, and the last match wins: "left center"
        // ends centred. DT_LEFT is 0, so "left" only clears flags.
        if (Has(value, L"left")) style &= ~(DT_CENTER | DT_RIGHT);
        if (Has(value, L"center")) style = (style & ~DT_RIGHT) | DT_CENTER;
        if (Has(value, L"right")) style = (style & ~DT_CENTER) | DT_RIGHT;
        return ListInfoRepaint;
    }
    if (Is(name, L"itemvalign")) {
        if (Has(value, L"top")) style &= ~(DT_VCENTER | DT_BOTTOM);
        // DrawText honours DT_VCENTER only for single-line text, so word breaking is taken out and
        // DT_SINGLELINE put in along with it.
        if (Has(value, L"vcenter")) style = (style & ~(DT_BOTTOM | DT_WORDBREAK)) | DT_VCENTER | DT_SINGLELINE;
        if (Has(value, L"bottom")) style = (style & ~(DT_VCENTER | DT_BOTTOM)) | DT_BOTTOM;
        return ListInfoRepaint;
    }
    if (Is(name, L"itemendellipsis")) {
        style = ReadBool(value) ? (style | DT_END_ELLIPSIS) : (style & ~DT_END_ELLIPSIS);
        return ListInfoRepaint;
    }
    if (Is(name, L"itemtextpadding")) {
        info.textPadding = ReadRectList(value);
        return ListInfoRelayout;
    }
    if (Is(name, L"itemaltbk")) {
        info.alternateBk = ReadBool(value);
        return ListInfoRepaint;
    }
    if (Is(name, L"itemshowhtml")) {
        const bool show = ReadBool(value);
        // The old value is compared first, because a change costs the owner a layout and not just
        // a repaint.
        if (info.showHtml == show) return ListInfoUnchanged;
        info.showHtml = show;
        return ListInfoRelayout;
    }
    return ListInfoNotHandled;
}

}  // namespace SkinUI
