// The headers that nearly every source of the program reads, compiled once
// per build (cmake/precompiled_headers.cmake). Only system and C++ library
// headers belong here: they behave the same whichever source comes first.
#pragma once
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>
