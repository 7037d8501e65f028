#pragma once
// The end-of-run track report: every statistic of the run as one flat JSON
// object, posted to the platform host and kept as a copy in the temporary
// folder. Called by the closing sequence and by the crash filter. Reports run
// one at a time, and none holds a statistic's lock while it waits for the
// server: setters on other threads go on meanwhile.

// Sends nothing unless the user has joined the experience programme and a
// client sign is stored. privacyMode hides the machine's details. With
// g_isBindReport set, one report per bound product (none without any).
void ReportTrack(bool privacyMode);

// As ReportTrack, for the crash filter: waits at most waitMs for a report in
// progress on another thread and for each statistics lock, and sends nothing
// (false) when one of them cannot be had.
bool TryReportTrack(bool privacyMode, unsigned long waitMs);
