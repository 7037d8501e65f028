/*
 * Sends each request for common-control window classes through one shared function pointer that
 * starts at the system's registration; passing null restores that default, so the pointer is never
 * null when called.
 */
#include "uiframework/controls/control_classes.h"

#include <commctrl.h>

namespace SkinUI {

namespace {

bool SystemRegistrar(DWORD classes) {
    INITCOMMONCONTROLSEX request = {sizeof(request), classes};
    return ::InitCommonControlsEx(&request) != FALSE;
}

ControlClassRegistrar g_registrar = &SystemRegistrar;

}  // namespace

bool RegisterControlClasses(DWORD classes) { return g_registrar(classes); }

ControlClassRegistrar SetControlClassRegistrar(ControlClassRegistrar registrar) {
    const ControlClassRegistrar previous = g_registrar;
    g_registrar = registrar != nullptr ? registrar : &SystemRegistrar;
    return previous;
}

}  // namespace SkinUI
