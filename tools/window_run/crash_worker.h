#pragma once
// A crash on a worker thread of the installer's process, for the tests of the
// crash filter in the whole program: a thread of the driver that waits until
// the main window is up and its preparation has ended (so that the run has a
// task, analytics and a track report to send), then faults. Modes:
//   worker                     it faults holding nothing
//   worker-holding-track-lock  it faults holding the track statistics' CDN
//                              counter lock, as an engine callback may
#include <string>

// Whether the mode is one of the above.
bool IsCrashMode(const std::wstring& mode);
// Starts the thread; false when it cannot be started.
bool StartCrashWorker(const std::wstring& mode);
