#pragma once
// The common controls' window classes that the native windows of the fields
// need (the date-time picker's, the IP address control's). The system
// registers a group only when asked for it; the field asks before each
// window it makes. Tests put a recorder in place of the system's call.
#include <windows.h>

namespace SkinUI {

typedef bool (*ControlClassRegistrar)(DWORD classes);

// Registers the ICC_* groups; false when the system refuses.
bool RegisterControlClasses(DWORD classes);
// Replaces the registration (null: the system's own); returns the one it
// replaced.
ControlClassRegistrar SetControlClassRegistrar(ControlClassRegistrar registrar);

}  // namespace SkinUI
