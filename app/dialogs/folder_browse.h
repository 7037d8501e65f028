#pragma once
// The folder dialog the installer's dialogs open from their browse buttons:
// the shell's folder picker owned by the dialog, without a title, showing
// file-system folders only, in the new dialog style. It runs a modal loop of
// its own on the calling thread, which may be a worker thread.
#include <windows.h>

#include <string>

// The chosen folder with a final "\"; empty when cancelled or when the choice
// has no file-system path.
std::wstring BrowseDialogFolder(HWND owner);
