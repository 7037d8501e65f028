#pragma once
// How much stack a piece of work takes: it runs on a thread of its own whose
// unused stack is first filled with a pattern; the deepest byte that no
// longer holds the pattern tells the depth reached. Wine gives threads a
// larger stack than a program may ask for, so a test that must stay within a
// small stack asserts on this figure rather than on a small thread.
#include <cstddef>
#include <functional>

namespace skinuitest {

// The bytes of stack that work used below the point where it was called; 0
// when the thread could not be started or the work did not return.
size_t MeasureStackUse(const std::function<void()>& work);

}  // namespace skinuitest
