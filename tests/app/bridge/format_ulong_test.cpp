/*
 * Checks the decimal text at both ends of the unsigned 32-bit range, including -1 converted to
 * 4294967295.
 */
#include "app/bridge/format_ulong.h"

#include <gtest/gtest.h>

TEST(FormatULong, WritesTheUnsigned32BitValueInDecimal) {
    EXPECT_EQ(L"0", FormatULong(0));
    EXPECT_EQ(L"8", FormatULong(8));
    EXPECT_EQ(L"4294967295", FormatULong(0xFFFFFFFFul));
    EXPECT_EQ(L"4294967295", FormatULong(static_cast<unsigned long>(static_cast<unsigned int>(-1))));
}
