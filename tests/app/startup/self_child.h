#pragma once
// This test program started again as a child process, to run what a test
// cannot do in its own process (crash, read its own command line): the child
// runs one test, selected by filter, which acts only when the variable
// IXO_STARTUP_CHILD names its mode and is skipped otherwise.
#include <windows.h>

#include <string>

namespace startuptest {

struct ChildRun {
    bool started = false;
    bool ended = false;  // within the limit; a child still running is ended
    DWORD exitCode = 0;
};

// arguments follow the program path and the gtest filter on the command line.
ChildRun RunChild(const std::wstring& mode, const std::wstring& filter, const std::wstring& arguments,
                  DWORD limitMs);

// The mode this process was started in, empty when it is no child.
std::wstring ChildMode();

// This program's path.
std::wstring SelfPath();

}  // namespace startuptest
