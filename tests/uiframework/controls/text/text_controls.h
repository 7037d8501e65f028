#pragma once
// What the text-control tests share: the creator that makes the text
// controls from their skin names for the test windows.
#include <cwchar>

#include "uiframework/controls/label.h"
#include "uiframework/core/markup/dialog_builder.h"

namespace texttest {

class TextControlCreator : public SkinUI::IDialogBuilderCallback {
public:
    SkinUI::CControlUI* CreateControl(const wchar_t* className) override {
        if (::_wcsicmp(className, L"Label") == 0) return new SkinUI::CLabelUI;
        return nullptr;
    }
};

}  // namespace texttest
