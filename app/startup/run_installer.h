#pragma once
// The installer program from its first step to its last: the one entry that
// the shipped program's WinMain calls, and that the project's window test
// driver calls after pointing the process at its local substitutes. It reads
// the process's command line itself (wide text).
#include <windows.h>

// 0 after a normal run; -1 after a refusal (no administrator, configuration
// or strings unreadable, another instance running, COM or the window failing).
// The window shows whatever the show command says, unless this process is the
// hidden companion instance.
int RunInstaller(HINSTANCE instance, int showCommand);
