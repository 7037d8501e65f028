#pragma once
// Points of a headless run at which a test can stop it on purpose: when the
// run folder holds a file "hold.<point>" as the run reaches that point, the
// run logs "[INFO] headless run, held at <point>." and waits while the file
// exists (two minutes at most), so that the test can end the process at a
// moment it could not otherwise catch. Without such files nothing waits.
#include <string>

// The run folder (ending in a backslash) where hold files are looked for;
// set once, before any thread that holds.
void SetHoldFolder(const std::wstring& runFolder);

// Waits at the named point while its hold file exists.
void HoldAt(const char* point);
