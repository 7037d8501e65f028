#pragma once
// The logs' share of the start-up benchmark's figures: how many lines a log
// file holds at a moment, and what one line costs when every line opens,
// appends to and closes its file, as both of the installer's logs write.
#include <string>

namespace startupbench {

// Lines (newlines) in the file; -1 when it cannot be read.
long CountLines(const std::wstring& path);

// Milliseconds per line for `lines` lines written to a scratch file in the
// folder, each opening, appending to and closing the file; the file is
// removed afterwards. 0 when the folder cannot be written.
double TimeLineAppends(const std::wstring& folder, int lines);

}  // namespace startupbench
