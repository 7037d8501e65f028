// The token's elevation as the program reads it, on real tokens: the
// process's own and the one linked to it (a split administrator token has a
// limited and an elevated half, one linked to the other), and a token whose
// elevation cannot be read (the stricter answer).
#include "foundation/system/elevation.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

struct TokenHandle {
    HANDLE handle = nullptr;
    ~TokenHandle() {
        if (handle) CloseHandle(handle);
    }
};

}  // namespace

TEST(Elevation, TheTokensOwnElevationIsRead) {
    TokenHandle own;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own.handle));
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(own.handle, TokenElevationType, &type, sizeof(type), &size));
    if (type == TokenElevationTypeDefault) GTEST_SKIP() << "no split token here";
    // One half of a split token is elevated, the other not.
    TOKEN_LINKED_TOKEN linked = {};
    ASSERT_TRUE(GetTokenInformation(own.handle, TokenLinkedToken, &linked, sizeof(linked), &size));
    TokenHandle other;
    other.handle = linked.LinkedToken;
    EXPECT_EQ(IsTokenElevated(own.handle), type == TokenElevationTypeFull);
    EXPECT_EQ(IsTokenElevated(other.handle), type == TokenElevationTypeLimited);

    SetElevationAnswer(ElevationAnswer::Token);
    EXPECT_EQ(IsRunningElevated(), type == TokenElevationTypeFull);
    SetElevationAnswer(ElevationAnswer::NotElevated);
    EXPECT_FALSE(IsRunningElevated());
    SetElevationAnswer(ElevationAnswer::Elevated);
    EXPECT_TRUE(IsRunningElevated());
    SetElevationAnswer(ElevationAnswer::Token);
}

TEST(Elevation, ATokenThatCannotBeReadCountsAsElevated) {
    TokenHandle own;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, &own.handle));
    EXPECT_TRUE(IsTokenElevated(own.handle));
}
