// Entry point of the installer: everything happens in RunInstaller, which
// the window test driver shares.
#include <windows.h>

#include "app/startup/dll_search.h"
#include "app/startup/run_installer.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // Done already before the static constructors (dll_search_at_start.cpp);
    // a runtime that ran constructors in another order still gets it before
    // the installer starts.
    RestrictDllSearch();
    return RunInstaller(instance, showCommand);
}
