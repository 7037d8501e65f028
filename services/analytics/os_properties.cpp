/*
 * Answers separate questions about the machine from Windows calls and the registry. The functions
 * share no state and need no call order. A failed version or language query is not reported as an
 * error but ends in a fixed fallback text.
 */
#include "services/analytics/os_properties.h"

#include <windows.h>

#include <cstdio>

std::string GetNtVersionText() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // Success gives the length without the terminator and a short buffer gives the size needed, so
    // both ends of this test mean that there is no usable path.
    if (length == 0 || length >= MAX_PATH) {
        return "0.0";
    }
    const std::wstring path = std::wstring(folder) + L"\\ntdll.dll";
    HMODULE ntdll = LoadLibraryW(path.c_str());
    if (!ntdll) {
        return "0.0";
    }
    DWORD major = 0, minor = 0, build = 0;
    typedef void(WINAPI * GetNumbersFn)(DWORD*, DWORD*, DWORD*);
    auto getNumbers = reinterpret_cast<GetNumbersFn>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetNtVersionNumbers")));
    if (getNumbers) {
        getNumbers(&major, &minor, &build);
    } else {
        OSVERSIONINFOW info = {};
        info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        if (GetVersionExW(&info)) {
            major = info.dwMajorVersion;
            minor = info.dwMinorVersion;
        }
#pragma GCC diagnostic pop
    }
    FreeLibrary(ntdll);
    char text[32];
    snprintf(text, sizeof(text), "%d.%d", static_cast<int>(major), static_cast<int>(minor));
    return text;
}

std::wstring GetMachineUiLanguage() {
    wchar_t value[32] = {};  // 64 bytes
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop\\MuiCached",
                                        L"MachinePreferredUILanguages", RRF_RT_REG_MULTI_SZ | RRF_RT_REG_SZ, nullptr,
                                        value, &size);
    if (status != ERROR_SUCCESS) {
        return L"";
    }
    value[31] = L'\0';
    // The constructor stops at the first null, so the list "en-US", "de-DE" gives "en-US"; the
    // null forced into the last element keeps it inside the buffer.
    std::wstring language(value);  // the first string of the list
    const size_t dash = language.find(L'-');
    return dash == std::wstring::npos ? language : language.substr(0, dash);
}

int GetNativeOsBits() {
    SYSTEM_INFO info = {};
    // The native call looks past WOW64: a 32-bit process on AMD64 Windows still gets 64.
    GetNativeSystemInfo(&info);
    const WORD arch = info.wProcessorArchitecture;
    return (arch == PROCESSOR_ARCHITECTURE_AMD64 || arch == PROCESSOR_ARCHITECTURE_IA64) ? 64 : 32;
}

int GetTimeZoneHours() {
    TIME_ZONE_INFORMATION zone = {};
    GetTimeZoneInformation(&zone);
    // Bias is UTC minus local time in minutes, hence the negative divisor: -330 / -60 gives 5 and
    // 210 / -60 gives -3. Daylight saving is not added.
    return static_cast<int>(zone.Bias) / -60;
}
