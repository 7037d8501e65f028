#pragma once
// Turns corpus inputs into new ones: byte changes (bits, interesting bytes
// and 32-bit values, inserted, deleted, copied and repeated ranges), numbers
// swapped for ones at the edges of their range, words of the target's
// grammar inserted, and ranges of other corpus inputs spliced in. Repeating
// a range many times is what makes nesting, counts and long runs deep.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/skin_fuzz/fuzz_targets.h"

namespace skinfuzz {

class Mutator {
public:
    Mutator(Target target, uint64_t seed);

    // A new input from the corpus (not empty), at most maxSize bytes.
    std::string Next(const std::vector<std::string>& corpus, size_t maxSize);

private:
    uint64_t Random();
    size_t Below(size_t bound);  // 0 when bound is 0
    void MutateOnce(std::string& input, const std::vector<std::string>& corpus);
    // Grammar-aware changes of skins and texts; false when the input has no
    // element (tag) to work on.
    bool NestElement(std::string& input);
    bool RepeatElement(std::string& input);
    size_t Boundary(const std::string& input);  // a place between elements

    Target m_target;
    uint64_t m_state;
    std::vector<std::string> m_words;
};

}  // namespace skinfuzz
