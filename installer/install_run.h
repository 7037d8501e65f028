#pragma once
// Running the downloaded installers. IxoMgr::InstallTask and
// IxoMgr::DeleteInstalledPackages (declared in ixo_mgr.h) live in
// install_run.cpp; these are the rules they decide by.
#include <cstdint>
#include <string>

// InstallTask's result: the low 32 bits are 1 when every task of the type is
// done, the high 32 bits the number of tasks of that type.
constexpr uint64_t MakeInstallResult(bool allDone, uint32_t taskCount)
{
    return (static_cast<uint64_t>(taskCount) << 32) | (allDone ? 1u : 0u);
}
constexpr bool InstallResultAllDone(uint64_t result) { return static_cast<uint32_t>(result) == 1; }
constexpr uint32_t InstallResultTaskCount(uint64_t result) { return static_cast<uint32_t>(result >> 32); }

// Whether an installed version is the target version: the same text, or the
// target followed by further parts ("12.1.2.3456" for "12.1.2"). A version
// that merely contains the target ("12.1.0.5" for "2.1.0") is another one.
// An empty target matches nothing.
bool InstalledVersionMatches(const std::wstring& installed, const std::wstring& target);

// Called with the package's path each time InstallTask has just held a
// package, before its folder's road is judged again: the moment at which
// another program could still change that road. Tests change it there; the
// program sets none. Null removes it.
using PackageHeldHook = void (*)(const std::wstring& packagePath);
void SetPackageHeldHook(PackageHeldHook hook);
