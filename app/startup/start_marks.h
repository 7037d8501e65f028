#pragma once
// Named moments of the start, for whoever measures where its time goes (the
// start-up benchmark's driver). The program itself keeps nothing: until a
// receiver is set a mark costs one load and one comparison.
#include <atomic>

// Called with a constant text on the marking thread; must be quick and safe
// from any thread.
using StartMarkReceiver = void (*)(const char* step);

// Set before RunInstaller; null stops the marks.
void SetStartMarkReceiver(StartMarkReceiver receiver);

// Hands the step's name to the receiver, if any.
void MarkStart(const char* step);
