#pragma once
// A test that needs the program's own folder to lie on a road that only
// trusted accounts hold (the save folder's fallback beside the program) runs
// its body in a copy of this program, placed in a new private folder on the
// Windows drive of the test prefix. The build's own folder cannot serve: a
// checkout under a folder every account may change (such as /tmp, which Wine
// shows as open to Everyone) rightly fails that judgement, and the test would
// prove nothing there.
#include <gtest/gtest.h>

namespace testsupport {

// True in the copy, where the test's body runs.
bool InProgramCopy();

// In the original program: copies it, runs the current test alone in the
// copy (at most limitMs) and removes the copy. Succeeds when the copy ran
// that test and it passed; otherwise the copy's output tells why.
::testing::AssertionResult RunCurrentTestInProgramCopy(unsigned long limitMs);

}  // namespace testsupport

// Runs the rest of the test in the copy; in the original, checks its result.
#define RUN_TEST_IN_PROGRAM_COPY()                                                               \
    do {                                                                                         \
        if (!testsupport::InProgramCopy()) {                                                     \
            EXPECT_TRUE(testsupport::RunCurrentTestInProgramCopy(120000));                        \
            return;                                                                              \
        }                                                                                        \
    } while (0)
