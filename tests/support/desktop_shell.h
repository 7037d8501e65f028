#pragma once
// The desktop's shell of the test prefix, which starts the installed product
// and opens the pages of a run as the desktop's user.
#include <string>

namespace testsupport {

// Makes sure the desktop's shell runs and waits (up to 60 seconds) until it
// answers for its desktop window, as a shell that runs does; true when it
// does; otherwise lastFailure tells the last call's result. The calling
// thread joins the desktop: while this process runs, the desktop stays open
// with its shell between the programs it starts, as a user's desktop does.
bool WaitForDesktopShell(std::string* lastFailure);

}  // namespace testsupport
