/*
 * Checks conversion of wide text to narrow text: the raw conversion returns null for null, the
 * string wrappers an empty string.
 */
#include "uiframework/core/base/text_conversion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(TextConversionTest, NarrowCopiesOfWideTexts) {
    EXPECT_EQ(nullptr, SkinUI::UIWideToMultiByte(nullptr, CP_ACP));
    // The caller must free the buffer. In UTF-8, U+00E9 takes two bytes and U+4E2D three.
    char* utf8 = SkinUI::UIWideToMultiByte(L"skin \x00e9\x4e2d", CP_UTF8);
    ASSERT_NE(nullptr, utf8);
    EXPECT_STREQ("skin \xc3\xa9\xe4\xb8\xad", utf8);
    free(utf8);
    char* empty = SkinUI::UIWideToMultiByte(L"", CP_ACP);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ('\0', empty[0]);
    free(empty);

    EXPECT_EQ("btn_close", SkinUI::WideToAnsi(L"btn_close"));
    EXPECT_EQ("btn_close", SkinUI::WideToOem(L"btn_close"));
    EXPECT_EQ("", SkinUI::WideToAnsi(nullptr));
    EXPECT_EQ("", SkinUI::WideToOem(L""));
}
