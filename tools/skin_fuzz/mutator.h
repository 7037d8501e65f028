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
    // An element of a skin ("<Name ...>" ... "</Name>") or a tag of a text
    // ("{x ...}" ... "{/x}"): where its start tag begins and ends, and where
    // its end tag begins and ends.
    struct Element {
        size_t start = 0, startEnd = 0, end = 0, endEnd = 0;
    };
    // One of the first elements that start at or after from and have an end;
    // false when none.
    static bool FindElement(const std::string& input, size_t from, char open, char close, Element& element);
    // Grammar-aware changes of skins and texts; false when the input has no
    // element (tag) to work on.
    bool PickElement(const std::string& input, Element& element);
    bool NestElement(std::string& input);
    bool RepeatElement(std::string& input);
    size_t Boundary(const std::string& input);  // a place between elements

    Target m_target;
    uint64_t m_state;
    std::vector<std::string> m_words;
};

}  // namespace skinfuzz
