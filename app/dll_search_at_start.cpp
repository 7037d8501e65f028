// The library search is limited before any other code of the executable
// runs, static constructors included (startup/dll_search.h): this one runs
// first. Linked into the shipped program and into the window test driver,
// which loads libraries as the program does.
#include "app/startup/dll_search.h"

namespace {

struct DllSearchAtStart {
    DllSearchAtStart() { RestrictDllSearch(); }
};
const DllSearchAtStart g_dllSearchAtStart __attribute__((init_priority(101)));

}  // namespace
