/*
 * Answers from HKEY_LOCAL_MACHINE whether .NET is present, and runs a check program with the error
 * dialogs suppressed. RunDotNetChecker asks IsDotNet20Installed first, so without that runtime
 * nothing is started and nothing is written. IsDotNetInstalled works on its own: it walks the NDP
 * subkeys and compares each installed version with the wanted one. Each key opened by path goes
 * through OwnRegistryView, so that the checks and the write agree on the registry view.
 */
#include "foundation/system/dotnet_detect.h"

#include <windows.h>

#include <cwchar>

#include "foundation/system/process_launch.h"
#include "foundation/system/registry.h"
#include "foundation/system/wow64.h"

namespace {

const wchar_t kFrameworkKey[] = L"SOFTWARE\\Microsoft\\.NETFramework\\";
const wchar_t kNdpKey[] = L"Software\\Microsoft\\NET Framework Setup\\NDP";

bool KeyExists(const wchar_t* subKey)
{
    RegKey key;
    return key.Open(HKEY_LOCAL_MACHINE, subKey, KEY_READ | OwnRegistryView());
}

// The text between the first and the second "." of a version, as a number.
int MinorOf(const std::wstring& version)
{
    size_t dot = version.find(L'.');
    if (dot == std::wstring::npos)
        return 0;
    // wcstol stops at the second dot, so "4.5.2" gives 5; with no digits after the dot the result
    // is 0.
    return static_cast<int>(std::wcstol(version.c_str() + dot + 1, nullptr, 10));
}

// "Install" equal to 1, stored as REG_DWORD or REG_DWORD_BIG_ENDIAN.
bool IsInstallFlagSet(HKEY key)
{
    DWORD type = REG_NONE;
    BYTE data[4] = {};
    DWORD bytes = sizeof(data);
    if (RegQueryValueExW(key, L"Install", nullptr, &type, data, &bytes) != ERROR_SUCCESS || bytes != sizeof(data))
        return false;
    // The number is built byte by byte: 01 00 00 00 here and 00 00 00 01 in the big-endian case
    // both read as 1. The top byte is widened first because shifting it by 24 as an int could
    // reach the sign bit.
    if (type == REG_DWORD)
        return (data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24) == 1;
    if (type == REG_DWORD_BIG_ENDIAN)
        return (data[3] | data[2] << 8 | data[1] << 16 | static_cast<DWORD>(data[0]) << 24) == 1;
    return false;
}

}  // namespace

bool IsDotNet20Installed()
{
    const size_t kInstallRootMaxChars = 129;
    if (!KeyExists(L"SOFTWARE\\Microsoft\\.NETFramework\\policy\\v2.0") &&
        !KeyExists(L"SOFTWARE\\Microsoft\\.NETFramework\\policy\\v2.0.50727"))
        return false;
    RegKey framework;
    if (!framework.Open(HKEY_LOCAL_MACHINE, kFrameworkKey, KEY_READ | OwnRegistryView()))
        return false;
    std::wstring installRoot;
    return ReadRegStringValue(framework.Get(), L"InstallRoot", kInstallRootMaxChars, installRoot, true) &&
           !installRoot.empty();
}

bool RunDotNetChecker(const std::wstring& commandLine, const std::wstring& workingFolder)
{
    if (commandLine.empty() || !IsDotNet20Installed())
        return false;

    // The shim shows its own dialog when the check program needs a runtime
    // that is missing; the installer wants a silent failure instead.
    RegKey framework;
    bool setNoGui = false;
    // When the key cannot be opened for writing, the check program still runs, just without this
    // switch.
    if (framework.Open(HKEY_LOCAL_MACHINE, kFrameworkKey, KEY_QUERY_VALUE | KEY_SET_VALUE | OwnRegistryView())) {
        DWORD noGui = 0;
        if (!ReadRegDwordValue(framework.Get(), L"NoGuiFromShim", noGui) || noGui == 0) {
            DWORD one = 1;
            // Remembers only a successful write made here, so the removal below cannot delete a 1
            // that was there before.
            setNoGui = RegSetValueExW(framework.Get(), L"NoGuiFromShim", 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&one), sizeof(one)) == ERROR_SUCCESS;
        }
    }

    // The error mode belongs to the whole process and a child inherits it by default, so it is set
    // before the launch and put back after the wait.
    UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    bool result = RunProcessAndWait(commandLine, workingFolder);
    SetErrorMode(previousMode);

    if (setNoGui)
        RegDeleteValueW(framework.Get(), L"NoGuiFromShim");
    return result;
}

bool IsDotNetInstalled(const std::wstring& minimumVersion)
{
    // Parsing stops at the dot: "3.5" gives major 3 and minor 5. Empty text gives major 0, which
    // the range check refuses.
    const int wantMajor = static_cast<int>(std::wcstol(minimumVersion.c_str(), nullptr, 10));
    const int wantMinor = MinorOf(minimumVersion);
    if (wantMajor < 2 || wantMajor > 4)
        return false;

    RegKey ndp;
    if (!ndp.Open(HKEY_LOCAL_MACHINE, kNdpKey, KEY_READ | OwnRegistryView()))
        return false;
    const size_t kVersionMaxChars = 255;
    bool accepted = false;
    ForEachSubKey(ndp.Get(), [&](const std::wstring& subKey) {
        // Subkeys are a letter and a version ("v2.0.50727", "v3.5", "v4"); the
        // text up to the first "." names the major version.
        if (subKey.size() < 2)
            return true;
        const size_t dot = subKey.find(L'.');
        // Skips the leading letter: in "v2.0.50727" the dot is at 2, so one character, "2", is
        // taken. The whole text is compared, which keeps a name like "v10.0" out.
        const std::wstring major = subKey.substr(1, dot == std::wstring::npos ? std::wstring::npos : dot - 1);
        if (major != L"2" && major != L"3" && major != L"4")
            return true;
        const int installedMajor = major[0] - L'0';
        std::wstring path = std::wstring(kNdpKey) + L"\\" + subKey;
        if (installedMajor == 4)
            path += L"\\Full";

        RegKey version;
        if (!version.Open(HKEY_LOCAL_MACHINE, path, KEY_READ | OwnRegistryView()) || !IsInstallFlagSet(version.Get()))
            return true;
        std::wstring versionText;
        if (!ReadRegStringValue(version.Get(), L"Version", kVersionMaxChars, versionText, true))
            return true;
        // Taken from the value, not the subkey's name, because a name such as "v4" carries no
        // minor.
        const int installedMinor = MinorOf(versionText);

        // A minimum of 3.5 refuses an installed 3.0 (0 < 5), while a minimum of 2.0 takes it for
        // its higher major. The result is overwritten for each subkey, so a match returns false to
        // end the walk.
        accepted = installedMajor == 4
                       ? wantMajor == 4 && installedMinor >= wantMinor
                       : wantMajor < installedMajor || (wantMajor == installedMajor && installedMinor >= wantMinor);
        return !accepted;
    });
    return accepted;
}
