#pragma once
// The logs' share of the start-up benchmark's figures: how many lines a log
// file holds at a moment, and what one line costs the framework log (its own
// writer on a scratch file: the lock, the clock, one write to the file it
// keeps open).
#include <string>

namespace startupbench {

// Lines (newlines) in the file; -1 when it cannot be read.
long CountLines(const std::wstring& path);

// Milliseconds per line for `lines` lines written so to a scratch file in
// the folder; the file and its archive are removed afterwards. 0 when not
// every line reached the file.
double TimeLineAppends(const std::wstring& folder, int lines);

}  // namespace startupbench
