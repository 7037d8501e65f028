#pragma once
// The class id of an ActiveX control as the skin names it: a class id text in
// braces ("{8856F961-340A-11D0-A96B-00C04FD705A2}") or a programmatic id
// ("Shell.Explorer.2", at most 99 characters are looked up).
#include <windows.h>

namespace SkinUI {

// The class id of the text; GUID_NULL (false) when the text is null, empty,
// not a class id or not a registered programmatic id.
bool ParseClassId(const wchar_t* text, CLSID* clsid);

}  // namespace SkinUI
