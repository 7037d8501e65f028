// Entry point of the installer: everything happens in RunInstaller, which
// the window test driver shares.
#include <windows.h>

#include "app/startup/dll_search.h"
#include "app/startup/run_installer.h"

namespace {

// The library search is limited before any other code of the program runs,
// static constructors included: this one runs first.
struct DllSearchAtStart {
    DllSearchAtStart() { RestrictDllSearch(); }
};
const DllSearchAtStart g_dllSearchAtStart __attribute__((init_priority(101)));

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // Done already by the constructor above; a runtime that ran constructors
    // in another order still gets it before the installer starts.
    RestrictDllSearch();
    return RunInstaller(instance, showCommand);
}
