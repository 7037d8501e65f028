// The combo's skin attributes and the setters behind them.
#include <cwchar>

#include "uiframework/controls/combo.h"
#include "uiframework/controls/list_info_attributes.h"
#include "uiframework/core/base/number_list.h"

namespace SkinUI {

namespace {

// Attribute names match in any letter case, so "Align" and "align" take the same branch.
bool Is(const wchar_t* name, const wchar_t* key) { return ::_wcsicmp(name, key) == 0; }
// Whatever is not "true", in any letter case, reads as false; "1" and "yes" do too.
bool ReadBool(const wchar_t* value) { return ::_wcsicmp(value, L"true") == 0; }
// Finds the word anywhere in the value and, unlike Is, minds the letter case: "Center" does not
// match "center".
bool Has(const wchar_t* value, const wchar_t* word) { return std::wcsstr(value, word) != nullptr; }

UINT WithFlag(UINT style, UINT flag, bool on) { return on ? (style | flag) : (style & ~flag); }

}  // namespace

void CComboUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}
void CComboUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    Invalidate();
}
void CComboUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    Invalidate();
}
void CComboUI::SetTextStyle(UINT style) {
    m_uTextStyle = style;
    Invalidate();
}
void CComboUI::SetTextPadding(RECT padding) {
    m_rcTextPadding = padding;
    Invalidate();
}
void CComboUI::SetShowHtml(bool show) {
    // An unchanged value costs no repaint.
    if (m_bShowHtml == show) return;
    m_bShowHtml = show;
    Invalidate();
}
void CComboUI::SetShowShadow(bool show) {
    if (m_bShowShadow == show) return;
    m_bShowShadow = show;
    Invalidate();
}

// The pop-up reads the attribute list, size and inset while it opens, so a change made during an
// open drop-down shows at the next opening and the combo itself needs no repaint. The
// scroll-select switch is read at each wheel message instead and takes effect at once.
void CComboUI::SetDropBoxAttributeList(const wchar_t* list) { m_sDropBoxAttributes = list; }
void CComboUI::SetDropBoxSize(SIZE size) { m_szDropBox = size; }
void CComboUI::SetDropBoxInset(RECT inset) { m_rcDropBoxInset = inset; }
void CComboUI::SetScrollSelect(bool scrollSelect) { m_bScrollSelect = scrollSelect; }

// Generates one setter per state image: it keeps the description text and asks for a repaint.
#define SKINUI_COMBO_IMAGE(Name, field)                    \
    void CComboUI::Set##Name(const wchar_t* description) { \
        field = description;                               \
        Invalidate();                                      \
    }
SKINUI_COMBO_IMAGE(NormalImage, m_sNormalImage)
SKINUI_COMBO_IMAGE(HotImage, m_sHotImage)
SKINUI_COMBO_IMAGE(PushedImage, m_sPushedImage)
SKINUI_COMBO_IMAGE(FocusedImage, m_sFocusedImage)
SKINUI_COMBO_IMAGE(DisabledImage, m_sDisabledImage)
#undef SKINUI_COMBO_IMAGE

void CComboUI::SetItemFont(int index) { m_ListInfo.font = index; }
// The item setters change just the shared record and do not invalidate the combo, unlike the
// setters for the combo's own look.
void CComboUI::SetItemTextStyle(UINT style) { m_ListInfo.textStyle = style; }
void CComboUI::SetItemTextPadding(RECT padding) { m_ListInfo.textPadding = padding; }
void CComboUI::SetItemTextColor(DWORD color) { m_ListInfo.textColor = color; }
void CComboUI::SetItemBkColor(DWORD color) { m_ListInfo.bkColor = color; }
void CComboUI::SetItemBkImage(const wchar_t* description) { m_ListInfo.bkImage = description; }
void CComboUI::SetAlternateBk(bool alternate) { m_ListInfo.alternateBk = alternate; }
void CComboUI::SetSelectedItemTextColor(DWORD color) { m_ListInfo.selectedTextColor = color; }
void CComboUI::SetSelectedItemBkColor(DWORD color) { m_ListInfo.selectedBkColor = color; }
void CComboUI::SetSelectedItemImage(const wchar_t* description) {
    m_ListInfo.selectedImage = description;
}
void CComboUI::SetHotItemTextColor(DWORD color) { m_ListInfo.hotTextColor = color; }
void CComboUI::SetHotItemBkColor(DWORD color) { m_ListInfo.hotBkColor = color; }
void CComboUI::SetHotItemImage(const wchar_t* description) { m_ListInfo.hotImage = description; }
void CComboUI::SetDisabledItemTextColor(DWORD color) { m_ListInfo.disabledTextColor = color; }
void CComboUI::SetDisabledItemBkColor(DWORD color) { m_ListInfo.disabledBkColor = color; }
void CComboUI::SetDisabledItemImage(const wchar_t* description) {
    m_ListInfo.disabledImage = description;
}
void CComboUI::SetItemLineColor(DWORD color) { m_ListInfo.lineColor = color; }
void CComboUI::SetItemShowHtml(bool show) { m_ListInfo.showHtml = show; }

// The first matching name wins: the combo's own attributes are tried first, then the item record,
// then the container. A new name added here therefore hides the same name in the two later stages.
void CComboUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // A reference, so the align and valign branches edit m_uTextStyle in place and must invalidate
    // themselves; the other style branches compute a new value and leave both to SetTextStyle.
    UINT& style = m_uTextStyle;
    if (Is(name, L"align")) {
        // The three tests run one after another, not as alternatives, so with several words the
        // last test that matches decides: "left right" ends with DT_RIGHT. DT_LEFT is zero, which
        // is why left is expressed by clearing the other flags.
        if (Has(value, L"left")) style &= ~(DT_CENTER | DT_RIGHT | DT_SINGLELINE);
        if (Has(value, L"center")) style = (style & ~DT_RIGHT) | DT_CENTER;
        if (Has(value, L"right")) style = (style & ~(DT_CENTER | DT_SINGLELINE)) | DT_RIGHT;
        Invalidate();
    } else if (Is(name, L"valign")) {
        // DT_TOP is zero as well, so top clears the other two flags. DrawText honours DT_VCENTER
        // and DT_BOTTOM only together with DT_SINGLELINE, so that flag is set along with them.
        if (Has(value, L"top")) style = (style & ~(DT_VCENTER | DT_BOTTOM)) | DT_SINGLELINE;
        if (Has(value, L"vcenter")) style = (style & ~DT_BOTTOM) | DT_VCENTER | DT_SINGLELINE;
        if (Has(value, L"bottom")) style = (style & ~DT_VCENTER) | DT_BOTTOM | DT_SINGLELINE;
        Invalidate();
    } else if (Is(name, L"endellipsis")) {
        SetTextStyle(WithFlag(style, DT_END_ELLIPSIS, ReadBool(value)));
    } else if (Is(name, L"wordbreak")) {
        // Breaking words and staying on a single line exclude each other, so each direction clears
        // the flags of the other. Turning word break off puts the text back on one line.
        if (ReadBool(value))
            SetTextStyle((style & ~DT_SINGLELINE) | DT_WORDBREAK | DT_EDITCONTROL);
        else
            SetTextStyle((style & ~(DT_WORDBREAK | DT_EDITCONTROL)) | DT_SINGLELINE);
    } else if (Is(name, L"font")) {
        // Text without leading digits gives 0, and so selects font 0.
        SetFont(static_cast<int>(std::wcstol(value, nullptr, 10)));
    } else if (Is(name, L"textcolor")) {
        SetTextColor(ReadColorValue(value));
    } else if (Is(name, L"disabledtextcolor")) {
        SetDisabledTextColor(ReadColorValue(value));
    } else if (Is(name, L"textpadding")) {
        SetTextPadding(ReadRectList(value));
    } else if (Is(name, L"showhtml")) {
        SetShowHtml(ReadBool(value));
    } else if (Is(name, L"showshadow")) {
        SetShowShadow(ReadBool(value));
    } else if (Is(name, L"normalimage")) {
        SetNormalImage(value);
    } else if (Is(name, L"hotimage")) {
        SetHotImage(value);
    } else if (Is(name, L"pushedimage")) {
        SetPushedImage(value);
    } else if (Is(name, L"focusedimage")) {
        SetFocusedImage(value);
    } else if (Is(name, L"disabledimage")) {
        SetDisabledImage(value);
    } else if (Is(name, L"scrollselect")) {
        SetScrollSelect(ReadBool(value));
    } else if (Is(name, L"dropbox")) {
        SetDropBoxAttributeList(value);
    } else if (Is(name, L"dropboxsize")) {
        // Kept unscaled; PlaceDropBox scales the size and the inset at each opening, so they
        // follow the scale in force then.
        SetDropBoxSize(ReadSizeList(value));
    } else if (Is(name, L"dropboxinset")) {
        SetDropBoxInset(ReadRectList(value));
    } else if (ApplyListInfoAttribute(m_ListInfo, name, value) != ListInfoNotHandled) {
        // The items read the record at their next paint.
    } else {
        // Reached only by names that neither the combo nor the item record took.
        CContainerUI::SetAttribute(name, value);
    }
}

}  // namespace SkinUI
