/*
 * Looks an installer's exit code up in one table whose row supplies both the failure category and
 * the base of a retry wait that grows linearly with the attempt number.
 */
#include "foundation/system/install_failure.h"

namespace {

struct ExitCodeRule {
    int exitCode;
    int category;
    int retryBaseMs;
};

const ExitCodeRule kExitCodeRules[] = {
    {0, INSTALL_SUCCEEDED, 1000},
    {1, INSTALL_ERROR, 2000},
    {2, INSTALL_CANCELED_BY_USER, 500},
    {3, INSTALL_ERROR, 2000},
    {4, INSTALL_ERROR, 2000},
    {5, INSTALL_CANCELED_BY_USER, 500},
    {6, INSTALL_ERROR, 1000},
    {7, INSTALL_REFUSED, 3000},
    {8, INSTALL_REFUSED, 5000},
};

// Its exitCode is never compared: FindRule returns this row only when no table row matches.
const ExitCodeRule kOtherExitCode = {0, INSTALL_OTHER_FAILURE, 1000};
const int kMaxRetryDelayMs = 10000;

const ExitCodeRule& FindRule(int exitCode) {
    for (const ExitCodeRule& rule : kExitCodeRules) {
        if (rule.exitCode == exitCode) return rule;
    }
    return kOtherExitCode;
}

}  // namespace

int GetInstallErrorCategory(int exitCode) {
    return FindRule(exitCode).category;
}

int GetInstallRetryDelay(int exitCode, int attempt) {
    const int base = FindRule(exitCode).retryBaseMs;
    // Computed wide and clamped first: a large attempt number must not overflow
    // into a negative or tiny wait.
    const long long delay = (static_cast<long long>(attempt) + 1) * base;
    // Exit code 8 waits 5000 ms for attempt 0 and 10000 for attempt 1; attempt 2 gives 15000, cut
    // to 10000.
    if (delay > kMaxRetryDelayMs) return kMaxRetryDelayMs;
    return delay < 0 ? 0 : static_cast<int>(delay);
}
