#pragma once
// Every wait of the download engine that a rule fixes (retry waits, MD5
// re-checks, rename tries) goes through EngineSleep, so that tests can check
// the rule without spending the time.
#include <cstdint>

namespace ns_FYR {

// Waits the given milliseconds on the calling thread.
void EngineSleep(uint32_t milliseconds);

// Test hook: receives every wait in place of sleeping; null restores sleeping.
using SleepHandler = void (*)(uint32_t milliseconds);
void SetEngineSleepHandler(SleepHandler handler);

} // namespace ns_FYR
