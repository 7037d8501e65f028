#include "app/startup/dll_search.h"

#include <windows.h>

#include <iterator>
#include <string>

namespace {

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

// Libraries that shell, common-control, COM, crypto and secure-connection
// code loads by bare name while the program runs, and that are not among the
// system's known libraries on every Windows the program supports. Loaded
// once from the system folder, they are found by name from then on: a system
// library's own later loads do not all follow the search limited here (under
// Wine, the delay-loaded imports of its libraries are looked up in the
// process's default path, which begins with the program's folder; the first
// secure connection loads schannel, whose crypt32 and bcrypt come that way).
// A constant array, not a container: it is read before the dynamic
// initialisers run (dll_search_at_start.cpp), when a container would still
// be empty.
const wchar_t* const kPreloaded[] = {
    L"uxtheme.dll",  L"dwmapi.dll",   L"userenv.dll",  L"propsys.dll",  L"version.dll", L"cryptbase.dll",
    L"cryptsp.dll",  L"rsaenh.dll",   L"profapi.dll",  L"apphelp.dll",  L"oleacc.dll",  L"winmm.dll",
    L"msimg32.dll",  L"windowscodecs.dll", L"secur32.dll", L"sspicli.dll", L"ntmarta.dll",
    L"dnsapi.dll",   L"iphlpapi.dll", L"edputil.dll",  L"textinputframework.dll", L"wldp.dll",
    // Secure connections: the certificate chain, its revocation check (and
    // what fetches a revocation list or a missing issuer) and the random
    // numbers.
    L"crypt32.dll",  L"bcrypt.dll",   L"cryptnet.dll", L"wininet.dll",
    // The crash filter writes its dump with it: loaded now, not in a process
    // that has just faulted.
    L"dbghelp.dll",
    // Delay-loaded by the system's own libraries on paths a run may reach
    // (wininet's certificate prompts and network settings, the shell's and
    // shlwapi's dialogs, URL and code-page helpers, printing from a dialog).
    L"cryptui.dll",  L"dhcpcsvc.dll", L"comdlg32.dll", L"shdocvw.dll",  L"urlmon.dll",  L"mlang.dll",
    L"winspool.drv",
};

}  // namespace

const std::vector<const wchar_t*>& SystemLibrariesLoadedAtStart() {
    static const std::vector<const wchar_t*> names(std::begin(kPreloaded), std::end(kPreloaded));
    return names;
}

namespace {

bool RestrictOnce() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                                         GetProcAddress(kernel, "SetDefaultDllDirectories")))
                                   : nullptr;
    const bool restricted = setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without it the current folder at least leaves the search.
    if (!restricted) SetDllDirectoryW(L"");
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    for (const wchar_t* name : kPreloaded) {
        // A library missing from this Windows is simply not there to plant for.
        if (restricted) {
            LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        } else if (length > 0 && length < MAX_PATH) {
            // By full path, and its own imports looked up beside it first.
            const std::wstring path = std::wstring(system, length) + L"\\" + name;
            LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
    }
    return restricted;
}

}  // namespace

bool RestrictDllSearch() {
    static const bool restricted = RestrictOnce();
    return restricted;
}
