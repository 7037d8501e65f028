#pragma once
// What the list and combo tests share: the list controls and a combo skin
// with four items.
#include <string>

#include "uiframework/controls/combo.h"
#include "uiframework/controls/list_container_element.h"
#include "uiframework/controls/list_label_element.h"
#include "uiframework/controls/list_text_element.h"

namespace listtest {

// A combo "cmb" at the top of the window with items "i0" to "i3" of height
// 20; the attributes go into the items in that order (extra attributes, or
// an empty text).
inline std::wstring ComboSkin(const wchar_t* comboAttributes, const wchar_t* const itemAttributes[4]) {
    std::wstring skin = L"<Window><VerticalLayout><Combo name=\"cmb\" height=\"24\" width=\"200\" ";
    skin += comboAttributes;
    skin += L">";
    for (int i = 0; i < 4; ++i) {
        skin += L"<ListLabelElement name=\"i" + std::to_wstring(i) + L"\" text=\"item" + std::to_wstring(i) +
                L"\" height=\"20\" ";
        skin += itemAttributes != nullptr ? itemAttributes[i] : L"";
        skin += L"/>";
    }
    skin += L"</Combo><Control/></VerticalLayout></Window>";
    return skin;
}

}  // namespace listtest
