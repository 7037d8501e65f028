// Entry point of the installer: everything happens in RunInstaller, which
// the window test driver shares.
#include <windows.h>

#include "app/startup/run_installer.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    return RunInstaller(instance, showCommand);
}
