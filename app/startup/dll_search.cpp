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
// Loaded before the program's other constructors: what system code may
// load by name on the way to the first paint (the window, its theme and
// images, COM, the shell, the program's own folders and its client sign,
// whose crypto provider is found by name) and what the crash filter needs
// in a process that has just faulted.
const wchar_t* const kPreloadedAtStart[] = {
    L"uxtheme.dll",  L"dwmapi.dll",   L"userenv.dll",  L"propsys.dll",  L"version.dll", L"cryptbase.dll",
    L"cryptsp.dll",  L"rsaenh.dll",   L"profapi.dll",  L"apphelp.dll",  L"oleacc.dll",  L"winmm.dll",
    L"msimg32.dll",  L"windowscodecs.dll", L"ntmarta.dll", L"edputil.dll",  L"textinputframework.dll",
    L"wldp.dll",     L"crypt32.dll",  L"bcrypt.dll",
    // The crash filter writes its dump with it: loaded now, not in a process
    // that has just faulted.
    L"dbghelp.dll",
};

// Loaded on a thread of their own while the start goes on (about 60 to 80 ms
// under Wine, a third of it the security packages), and all loaded before
// the window's message loop runs anything: only the program's secure
// connections, web pages and dialogs bring them in, and none of those runs
// before the loop (WaitForSystemLibraries).
const wchar_t* const kPreloadedBeside[] = {
    // Secure connections: the security packages, name lookups, the
    // certificate chain's revocation check (and what fetches a revocation
    // list or a missing issuer).
    L"secur32.dll",  L"sspicli.dll",  L"dnsapi.dll",   L"iphlpapi.dll", L"cryptnet.dll", L"wininet.dll",
    // Delay-loaded by the system's own libraries on paths a run may reach
    // (wininet's certificate prompts and network settings, the shell's and
    // shlwapi's dialogs, URL and code-page helpers, printing from a dialog).
    L"cryptui.dll",  L"dhcpcsvc.dll", L"comdlg32.dll", L"shdocvw.dll",  L"urlmon.dll",  L"mlang.dll",
    L"winspool.drv",
};

}  // namespace

const std::vector<const wchar_t*>& SystemLibrariesLoadedAtStart() {
    static const std::vector<const wchar_t*> names = [] {
        std::vector<const wchar_t*> all(std::begin(kPreloadedAtStart), std::end(kPreloadedAtStart));
        all.insert(all.end(), std::begin(kPreloadedBeside), std::end(kPreloadedBeside));
        return all;
    }();
    return names;
}

namespace {

// Plain values, set by the first constructor: static data with a
// constructor of its own would be initialised again after it.
bool g_restricted = false;
wchar_t g_system[MAX_PATH] = {};  // the system folder, for loads by full path; "" when unknown
// The thread that loads kPreloadedBeside; null before StartOnce and when it
// could not be started (the libraries were then loaded at once).
HANDLE g_besideThread = nullptr;

template <size_t N>
void LoadFromSystemFolder(const wchar_t* const (&names)[N]) {
    for (const wchar_t* name : names) {
        // A library missing from this Windows is simply not there to plant for.
        if (g_restricted) {
            LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        } else if (g_system[0] != 0) {
            // By full path, and its own imports looked up beside it first.
            const std::wstring path = std::wstring(g_system) + L"\\" + name;
            LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
    }
}

DWORD WINAPI LoadBeside(void*) {
    LoadFromSystemFolder(kPreloadedBeside);
    return 0;
}

bool RestrictOnce() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                                         GetProcAddress(kernel, "SetDefaultDllDirectories")))
                                   : nullptr;
    g_restricted = setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without it the current folder at least leaves the search.
    if (!g_restricted) SetDllDirectoryW(L"");
    const UINT length = GetSystemDirectoryW(g_system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) g_system[0] = 0;
    LoadFromSystemFolder(kPreloadedAtStart);
    return g_restricted;
}

// Started by the start's entry rather than by the first constructor: the
// other constructors would wait for its loads (every library call of theirs
// takes the loader's lock, which a library's initialisation holds).
bool StartOnce() {
    RestrictDllSearch();
    g_besideThread = CreateThread(nullptr, 0, &LoadBeside, nullptr, 0, nullptr);
    if (!g_besideThread) LoadFromSystemFolder(kPreloadedBeside);
    return true;
}

}  // namespace

bool RestrictDllSearch() {
    static const bool restricted = RestrictOnce();
    return restricted;
}

void StartLoadingSystemLibraries() {
    static const bool started = StartOnce();
    (void)started;
}

bool WaitForSystemLibraries(DWORD timeoutMs) {
    // Nothing is started here: the crash filter calls it, and a thread start
    // takes the loader's lock, which a crash may hold. The handle stays open:
    // a crash may wait for it from any thread.
    return !g_besideThread || WaitForSingleObject(g_besideThread, timeoutMs) == WAIT_OBJECT_0;
}
