#pragma once
// What the list and combo tests share: the creator that makes the list items
// and the combo from their skin names, and a combo skin with four items.
#include <cwchar>
#include <string>

#include "uiframework/controls/combo.h"
#include "uiframework/controls/list_container_element.h"
#include "uiframework/controls/list_label_element.h"
#include "uiframework/controls/list_text_element.h"
#include "uiframework/core/markup/dialog_builder.h"

namespace listtest {

class ListControlCreator : public SkinUI::IDialogBuilderCallback {
public:
    SkinUI::CControlUI* CreateControl(const wchar_t* className) override {
        if (::_wcsicmp(className, L"Combo") == 0) return new SkinUI::CComboUI;
        if (::_wcsicmp(className, L"ListLabelElement") == 0) return new SkinUI::CListLabelElementUI;
        if (::_wcsicmp(className, L"ListTextElement") == 0) return new SkinUI::CListTextElementUI;
        if (::_wcsicmp(className, L"ListContainerElement") == 0) return new SkinUI::CListContainerElementUI;
        return nullptr;
    }
};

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
