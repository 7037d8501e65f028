/*
 * Asks Windows for the machine's own architecture, not the process's, so a process emulated on
 * ARM64 still gets true.
 */
#include "installer/machine_arch.h"

#include <windows.h>

bool IsArm64Machine()
{
    using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (!kernel32) return false;
    // Looked up by name so the program also starts where kernel32 lacks it.
    auto isWow64Process2 =
        reinterpret_cast<IsWow64Process2Fn>(reinterpret_cast<void*>(GetProcAddress(kernel32, "IsWow64Process2")));
    if (!isWow64Process2) return false;
    USHORT processMachine = 0;
    USHORT nativeMachine = 0;
    if (!isWow64Process2(GetCurrentProcess(), &processMachine, &nativeMachine)) return false;
    return nativeMachine == 0xAA64;
}
