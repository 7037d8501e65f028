#pragma once
// How much private memory this process has committed now: the sum of its
// committed private regions (VirtualQuery). Wine keeps the process memory
// counters of PSAPI at their first values, while its regions are exact, and
// a walk over a few hundred regions takes well under a millisecond.
#include <cstddef>

namespace skinfuzz {

size_t CommittedPrivateBytes();

}  // namespace skinfuzz
