#pragma once
// How the install loop treats an installer's exit code: which kind of failure
// it is, and how long to wait before running the installer again.

enum InstallErrorCategory {
    INSTALL_SUCCEEDED = 0,
    INSTALL_CANCELED_BY_USER = 1,   // exit codes 2 and 5
    INSTALL_REFUSED = 2,            // exit codes 7 and 8: the installer refused to proceed
    INSTALL_ERROR = 3,              // exit codes 1, 3, 4 and 6
    INSTALL_OTHER_FAILURE = 4,      // anything else, negative codes included
};

// One of InstallErrorCategory.
int GetInstallErrorCategory(int exitCode);

// Milliseconds to wait before retry number attempt + 1 (attempt counts from
// 0): (attempt + 1) times a base that depends on the exit code, at most
// 10,000 ms.
int GetInstallRetryDelay(int exitCode, int attempt);
