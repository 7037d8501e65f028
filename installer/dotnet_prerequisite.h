#pragma once
// The .NET Framework prerequisite: IxoMgr::CheckDotNetFramework and
// IxoMgr::AddDotNetTask (declared in ixo_mgr.h). The embedded check program
// (resource "EXE" 105) and its configuration file (resource "XML" 109) are
// written to the save folder under these names while the check runs.
#include <functional>

// Product id of the .NET task; also its download task id.
constexpr int kDotNetTaskPid = 9876;

constexpr int kDotNetCheckerResourceId = 105;
constexpr int kDotNetCheckerConfigResourceId = 109;
constexpr const wchar_t* kDotNetCheckerName = L"NFWCHK.exe";
constexpr const wchar_t* kDotNetCheckerConfigName = L"NFWCHK.exe.config";

// Tests only: called once the check program's files are written and held,
// right before the last checks before it starts, so that a test can change
// the save folder's road there. Empty (the default) calls nothing.
void SetDotNetCheckerHeldHook(std::function<void()> hook);
