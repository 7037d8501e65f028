#pragma once
// The installer's shortcut on the user's desktop.
#include <string>

// Creates "<desktop>\<fileName>.lnk" pointing at folder\fileName, working in
// folder. False when COM cannot be initialised on this thread or any step fails.
bool CreateDesktopShortcut(const std::wstring& fileName, const std::wstring& folder);

// Deletes "<desktop>\<running program's file name>.lnk". False when the
// shortcut could not be deleted through the shell (a direct delete is tried
// then), a missing shortcut included; true when there is no desktop folder.
bool DeleteDesktopShortcut();
