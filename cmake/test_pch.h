// The headers that every test program reads, compiled once per build
// (cmake/precompiled_headers.cmake): the program's own and GoogleTest.
#pragma once
#include "cmake/product_pch.h"

#include <gtest/gtest.h>
