#pragma once
// The user's Windows locale, which preselects the installer's language. One
// function here, so that tests can stand in any locale without changing the
// prefix's settings.
#include <cstdint>

// GetUserDefaultLCID, or the test source when one is set.
uint32_t GetUserLcid();

// Test hook: replaces the source of the user locale; null restores the system's.
using UserLcidSource = uint32_t (*)();
void SetUserLcidSource(UserLcidSource source);
