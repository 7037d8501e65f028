#pragma once
// Where a windowless rich edit's text services come from: the library
// "Msftedit.dll" and its "CreateTextServices" entry point. The name is a
// seam: tests name a library that does not exist to take the path where no
// text services can be had.
#include <windows.h>
#include <richedit.h>
#include <textserv.h>

namespace SkinUI {

// The library the text services are loaded from ("Msftedit.dll" until
// replaced; a name without a folder is looked for in the system folder
// only); SetTextServicesLibraryName(nullptr) puts the default back.
const wchar_t* GetTextServicesLibraryName();
void SetTextServicesLibraryName(const wchar_t* name);

// Loads the library and creates text services for the host, asking the new
// object for ITextServices. On success the caller holds one reference of the
// interface and one of the module (FreeLibrary once the services are
// released). On failure (no library, no entry point, no object, no interface)
// nothing is held, the reason is logged and false returned.
bool CreateTextServicesFor(ITextHost* host, HMODULE* module, ITextServices** services);

}  // namespace SkinUI
