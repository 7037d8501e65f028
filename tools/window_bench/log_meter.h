#pragma once
// How much of the window benchmark's figures the framework log takes: its
// lines are counted through the log's clock seam (one reading per line), and
// one line's cost is timed by writing probe lines.

namespace windowbench {

// Installs the counting clock; call before the first window is created.
void StartLogCounting();

// Lines the framework log has written since StartLogCounting.
long LogLinesSoFar();

// Milliseconds one framework log line takes here, timed over `lines` probe
// lines (counted as lines too); 0 while no log is open (no skinned window
// was created yet).
double TimeOneLogLine(int lines);

}  // namespace windowbench
