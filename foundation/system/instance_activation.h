#pragma once
// Bringing an already running instance of the installer to the front.
#include <string>

// Finds the top-level window of class "IXO" with the title; when there is one,
// restores it when minimised (shows it otherwise) and brings its last active
// pop-up to the foreground. Does nothing when there is no such window.
void ActivatePreviousInstance(const std::wstring& windowTitle);
