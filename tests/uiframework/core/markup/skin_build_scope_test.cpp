/*
 * Checks the limits that a skin build puts on its own work. CSkinBuildScope objects nest on the
 * stack, and static functions ask the chain that is open at the moment. The outermost scope
 * carries the budgets that TakeWork draws on, and scopes given a file name let IsOpen and
 * FileNesting see which files are being read.
 */
#include "uiframework/core/markup/skin_build_scope.h"

#include <gtest/gtest.h>

#include "tests/uiframework/support/log_capture.h"

using SkinUI::CSkinBuildScope;

namespace {

// Each budget of the outermost scope refuses past its bound, with one log
// line; scopes inside share it, and without a scope nothing is counted.
TEST(SkinBuildScopeTest, EachBudgetRefusesPastItsBoundWithOneLogLine) {
    struct Case {
        CSkinBuildScope::Work work;
        int bound;
        const char* logged;
    };
    const Case cases[] = {
        {CSkinBuildScope::kControl, CSkinBuildScope::kMaxControls, "makes more than 5000 controls"},
        {CSkinBuildScope::kIncludedFile, CSkinBuildScope::kMaxIncludedFiles, "includes more than 256 files"},
        {CSkinBuildScope::kStyleExpansion, CSkinBuildScope::kMaxStyleExpansions, "expands more than 20000 styles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_TRUE(CSkinBuildScope::TakeWork(c.work, L"outside"));
        skinuitest::FrameworkLogCapture log;
        CSkinBuildScope outer(L"a.xml");
        // The loop may run ten past the bound, so a budget that is too large shows up as a wrong
        // number and not as an endless loop.
        int taken = 0;
        {
            CSkinBuildScope inner(nullptr);
            while (taken < c.bound + 10 && CSkinBuildScope::TakeWork(c.work, L"inner")) ++taken;
        }
        EXPECT_EQ(c.bound, taken);
        // The inner scope has closed, yet the budget stays spent, as it belongs to the outer one.
        EXPECT_FALSE(CSkinBuildScope::TakeWork(c.work, L"later"));
        EXPECT_EQ(1, log.Count(c.logged)) << log.Text();
        EXPECT_EQ(1, log.Count("CDialogBuilder inner refused"));
    }
}

TEST(SkinBuildScopeTest, FilesAreKnownUpTheChainWhateverTheirCase) {
    EXPECT_FALSE(CSkinBuildScope::IsOpen(L"a.xml"));
    CSkinBuildScope a(L"a.xml");
    CSkinBuildScope budget(nullptr);
    {
        CSkinBuildScope b(L"B.xml");
        EXPECT_TRUE(CSkinBuildScope::IsOpen(L"A.XML"));
        EXPECT_TRUE(CSkinBuildScope::IsOpen(L"b.xml"));
        EXPECT_FALSE(CSkinBuildScope::IsOpen(L""));
        EXPECT_EQ(2, CSkinBuildScope::FileNesting());  // the budget's scope names no file
    }
    // Closing the scope of B.xml takes that name off the chain again, while a.xml stays open.
    EXPECT_FALSE(CSkinBuildScope::IsOpen(L"b.xml"));
    EXPECT_EQ(1, CSkinBuildScope::FileNesting());
}

}  // namespace
