#pragma once
// The logs' share of the start-up benchmark's figures: how many lines a log
// file holds at a moment, and what one line costs when it is written as the
// framework log writes each of its lines (under a Win32 mutex, with the local
// time, opening, appending to and closing the file).
#include <string>

namespace startupbench {

// Lines (newlines) in the file; -1 when it cannot be read.
long CountLines(const std::wstring& path);

// Milliseconds per line for `lines` lines written so to a scratch file in
// the folder; the file is removed afterwards. 0 when the folder cannot be
// written.
double TimeLineAppends(const std::wstring& folder, int lines);

}  // namespace startupbench
