#pragma once
// The skin elements of the ActiveX tests: "ActiveX" and "WebBrowser" make the
// framework's controls (the control factory does not list them yet), and
// COM is initialised for the whole test program.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "uiframework/controls/activex.h"
#include "uiframework/controls/web_browser.h"
#include "uiframework/core/markup/dialog_builder.h"

namespace activextest {

// The system's web browser object, which the browser stand-in takes over.
const CLSID kWebBrowserClsid = {0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};

class ActiveXCreator : public SkinUI::IDialogBuilderCallback {
public:
    SkinUI::CControlUI* CreateControl(const wchar_t* className) override {
        if (wcscmp(className, L"ActiveX") == 0) return new SkinUI::CActiveXUI();
        if (wcscmp(className, L"WebBrowser") == 0) return new SkinUI::CWebBrowserUI();
        return nullptr;
    }
};

class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};

inline ::testing::Environment* const g_oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

}  // namespace activextest
