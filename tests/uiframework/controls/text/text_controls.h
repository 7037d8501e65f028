#pragma once
// What the text-control tests share: the creator that makes the text
// controls from their skin names for the test windows.
#include <cwchar>

#include "uiframework/controls/button.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/option.h"
#include "uiframework/controls/progress.h"
#include "uiframework/core/markup/dialog_builder.h"

namespace texttest {

class TextControlCreator : public SkinUI::IDialogBuilderCallback {
public:
    SkinUI::CControlUI* CreateControl(const wchar_t* className) override {
        if (::_wcsicmp(className, L"Label") == 0) return new SkinUI::CLabelUI;
        if (::_wcsicmp(className, L"Button") == 0) return new SkinUI::CButtonUI;
        if (::_wcsicmp(className, L"Option") == 0) return new SkinUI::COptionUI;
        if (::_wcsicmp(className, L"CheckBox") == 0) return new SkinUI::CCheckBoxUI;
        if (::_wcsicmp(className, L"Progress") == 0) return new SkinUI::CProgressUI;
        return nullptr;
    }
};

}  // namespace texttest
