#pragma once
// The shell doors of the bridge tests: for the whole test program every call
// to the shell or to the desktop's shell is written down and answered with a
// number the test chooses (for the desktop's shell: started when above 32,
// else failed); nothing is ever handed to a real shell.
#include <string>
#include <vector>

namespace bridgetest {

struct ShellCall {
    bool desktop;  // to the desktop's shell (no verb)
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
