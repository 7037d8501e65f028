#pragma once
// Keeps a headless run inside its run folder: the storage policy sees one
// fixed drive, a folder of the run (or two, the second holding the Windows
// folder, when the run names one), and the shell and the desktop's shell
// open only programs that lie in the run folder (the stand-in product, the
// recording browsers). Any other call, a web address too, is logged and
// refused, so that nothing opens on the machine.
#include <string>

// Installs the seams for the rest of the process.
void ConfineToRunFolder(const std::wstring& runFolder, const std::wstring& drive,
                        const std::wstring& systemDrive = std::wstring());
