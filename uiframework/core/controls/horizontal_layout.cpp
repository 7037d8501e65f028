/*
 * A CStackLayoutUI constructed for the horizontal direction, which answers to its own class and
 * interface names and maps the "sepwidth" attribute to the base's separator size, leaving
 * everything else to the base.
 */
#include "uiframework/core/controls/horizontal_layout.h"

namespace SkinUI {

CHorizontalLayoutUI::CHorizontalLayoutUI() : CStackLayoutUI(false) {}

const wchar_t* CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(const wchar_t* name) {
    if (::lstrcmpiW(name, L"HorizontalLayout") == 0) return static_cast<CHorizontalLayoutUI*>(this);
    return CStackLayoutUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::lstrcmpiW(name, L"sepwidth") == 0)
        SetSepWidth(_wtoi(value));
    else
        CStackLayoutUI::SetAttribute(name, value);
}

}  // namespace SkinUI
