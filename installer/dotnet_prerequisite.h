#pragma once
// The .NET Framework prerequisite: IxoMgr::CheckDotNetFramework and
// IxoMgr::AddDotNetTask (declared in ixo_mgr.h). The embedded check program
// (resource "EXE" 105) and its configuration file (resource "XML" 109) are
// written under these names to a run folder of their own (admin_run_folder.h)
// while the check runs.
#include <functional>
#include <string>

// Product id of the .NET task; also its download task id.
constexpr int kDotNetTaskPid = 9876;

constexpr int kDotNetCheckerResourceId = 105;
constexpr int kDotNetCheckerConfigResourceId = 109;
constexpr const wchar_t* kDotNetCheckerName = L"NFWCHK.exe";
constexpr const wchar_t* kDotNetCheckerConfigName = L"NFWCHK.exe.config";

// Tests only: called with the run folder (ending with "\") once the check
// program and its configuration are written there and held, right before the
// program starts. Empty (the default) calls nothing.
void SetDotNetCheckerHeldHook(std::function<void(const std::wstring&)> hook);
