#pragma once
// GDI+'s C++ wrappers, with the COM declarations they need (the build
// leaves them out of windows.h).
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>
