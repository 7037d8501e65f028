#pragma once
// Numbers in the installer's window texts.
#include <string>

// The unsigned 32-bit value in decimal, as "%lu" writes it.
std::wstring FormatULong(unsigned long value);
