#pragma once
// The shell's folder picker ("#32770" with a tree of folders) as a person
// answers it: the folder selected in the tree, then OK. The picker is real
// under Wine; it runs its own modal loop, so it is answered from another
// thread of the process.
#include <windows.h>

#include <string>

namespace windowkit {

// The tree of folders of the dialog; null when the dialog is no folder picker.
HWND FolderPickerTree(HWND dialog);

// Asks the picker to select the folder (a trailing backslash is allowed);
// true once its tree shows that folder selected. The picker may still be
// filling its tree when it shows: ask again until it answers true.
bool SelectPickerFolder(HWND picker, const std::wstring& folder);

}  // namespace windowkit
