#pragma once
// The start's marks (app/startup/start_marks.h) for the start-up benchmark:
// each kept with the moment it came (QueryPerformanceCounter in
// milliseconds, the clock the benchmark's probe reads in its own process),
// and all written to a file once the run is over, so that the start pays
// for no file access of its own.
#include <string>

// From now on every mark is kept; "process loaded" (the moment of the first
// static constructor after the library search's) and "wmain" come first.
void KeepStartMarks();

// Writes "<milliseconds> <step>" lines, in the order the marks came; false
// when the file cannot be written.
bool WriteStartMarks(const std::wstring& path);
