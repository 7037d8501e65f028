/*
 * Adds the "sepheight" attribute to the stack layout, which does the placing.
 */
#include "uiframework/core/controls/vertical_layout.h"

namespace SkinUI {

CVerticalLayoutUI::CVerticalLayoutUI() : CStackLayoutUI(true) {}

const wchar_t* CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(const wchar_t* name) {
    if (::lstrcmpiW(name, L"VerticalLayout") == 0) return static_cast<CVerticalLayoutUI*>(this);
    return CStackLayoutUI::GetInterface(name);
}

// The value keeps its sign, so "-4" reaches SetSepHeight as -4 and puts the strip at the top edge;
// other names go to the base.
void CVerticalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (::lstrcmpiW(name, L"sepheight") == 0)
        SetSepHeight(_wtoi(value));
    else
        CStackLayoutUI::SetAttribute(name, value);
}

}  // namespace SkinUI
