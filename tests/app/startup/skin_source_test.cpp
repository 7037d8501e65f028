#include "app/startup/skin_source.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "uiframework/core/paint/paint_manager.h"

// A resource module without the skin zip (a system module has none): the
// start-up goes on, and the framework reads no zip and registers nothing.
TEST(InitSkin, AModuleWithoutTheSkinResourceRegistersNothing) {
    HMODULE system = GetModuleHandleW(L"kernel32.dll");
    ASSERT_NE(nullptr, system);
    SkinUI::CPaintManagerUI::SetResourceInstance(system);
    EXPECT_FALSE(InitSkin());
    EXPECT_EQ(4, SkinUI::CPaintManagerUI::GetResourceType());
    EXPECT_EQ(nullptr, SkinUI::CPaintManagerUI::GetResourceZipHandle());
    SkinUI::CPaintManagerUI::SetResourceInstance(nullptr);
}
