#pragma once
// The shell door of the bridge tests: for the whole test program every call
// is written down and answered with a number the test chooses; nothing is
// ever handed to the real shell.
#include <string>
#include <vector>

namespace bridgetest {

struct ShellCall {
    std::wstring verb;
    std::wstring file;
    bool hasParams;
    bool hasDirectory;
    int show;
};

// The calls since the last Reset, and the answer for the next ones (42, a
// success, after Reset).
std::vector<ShellCall>& ShellCalls();
void SetShellAnswer(int answer);
void ResetShell();

}  // namespace bridgetest
