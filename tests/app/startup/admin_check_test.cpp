/*
 * Checks that a function given to SetAdminCheckFn decides what IsUserAdministrator returns, and
 * that passing null brings the built-in check back.
 */
#include "app/startup/admin_check.h"

#include <gtest/gtest.h>

namespace {

bool NotAnAdministrator() { return false; }

}  // namespace

TEST(AdminCheck, TheSeamAnswersInsteadOfTheTokenUntilItIsTakenAway) {
    // Wine makes every user an administrator.
    EXPECT_TRUE(IsUserAdministrator());
    SetAdminCheckFn(NotAnAdministrator);
    EXPECT_FALSE(IsUserAdministrator());
    SetAdminCheckFn(nullptr);
    EXPECT_TRUE(IsUserAdministrator());
}
