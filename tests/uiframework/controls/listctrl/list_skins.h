#pragma once
// The skins the list tests build: a list "list" of rows "r0", "r1"... each
// 20 pixels high, with optional extra attributes for the list and per row.
#include <string>
#include <vector>

#include "tests/uiframework/support/control_window.h"
#include "uiframework/controls/list.h"
#include "uiframework/controls/list_label_element.h"

namespace listctrltest {

inline std::wstring ListSkin(const std::wstring& listAttributes, const std::vector<std::wstring>& rowAttributes,
                             const std::wstring& header = L"") {
    std::wstring skin = L"<Window><VerticalLayout><List name=\"list\" " + listAttributes + L">" + header;
    for (size_t i = 0; i < rowAttributes.size(); ++i) {
        const std::wstring n = std::to_wstring(i);
        skin += L"<ListLabelElement name=\"r" + n + L"\" text=\"row " + n + L"\" height=\"20\" " + rowAttributes[i] +
                L"/>";
    }
    skin += L"</List></VerticalLayout></Window>";
    return skin;
}

// Which rows show themselves selected.
inline std::vector<int> SelectedRows(SkinUI::CListUI* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* item = static_cast<SkinUI::IListItemUI*>(list->GetItemAt(i)->GetInterface(L"ListItem"));
        if (item->IsSelected()) rows.push_back(i);
    }
    return rows;
}

// The selection as the list reports it through GetNextSelItem.
inline std::vector<int> ListedSelection(SkinUI::CListUI* list) {
    std::vector<int> rows;
    for (int i = list->GetNextSelItem(-1); i >= 0; i = list->GetNextSelItem(i)) {
        rows.push_back(i);
        if (rows.size() > 64) break;  // a cycle would be a fault of its own
    }
    return rows;
}

inline std::vector<skinuitest::TRecord> ItemSelect(int index) {
    return {{L"notify itemselect", L"list", static_cast<WPARAM>(index)}};
}

}  // namespace listctrltest
