#pragma once
// Compatibility layers for programs the installer starts (for example to run
// an old installer as administrator).
#include <string>

// Sets the value named by the program path under HKEY_LOCAL_MACHINE
// "...\AppCompatFlags\Layers\" to the layer text, first in the 64-bit and then
// in the 32-bit registry view, creating the key when missing. A layer text of
// more than 50 characters is refused and nothing is written. True when both
// views were written.
bool SetAppCompatLayer(const std::wstring& layer, const std::wstring& programPath);

// Removes the program path's value from both views (a program that ran from
// a folder made for its run leaves no layer behind). True when neither view
// holds it afterwards.
bool RemoveAppCompatLayer(const std::wstring& programPath);
