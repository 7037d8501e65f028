#pragma once
// The machine's architecture as the installer chooses packages by it.

// True when kernel32's "IsWow64Process2", looked up at run time, reports the
// native machine ARM64 (0xAA64); false when the function is missing.
bool IsArm64Machine();
