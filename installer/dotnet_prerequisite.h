#pragma once
// The .NET Framework prerequisite: IxoMgr::CheckDotNetFramework and
// IxoMgr::AddDotNetTask (declared in ixo_mgr.h). The embedded check program
// (resource "EXE" 105) and its configuration file (resource "XML" 109) are
// written to the save folder under these names while the check runs.

// Product id of the .NET task; also its download task id.
constexpr int kDotNetTaskPid = 9876;

constexpr int kDotNetCheckerResourceId = 105;
constexpr int kDotNetCheckerConfigResourceId = 109;
constexpr const wchar_t* kDotNetCheckerName = L"NFWCHK.exe";
constexpr const wchar_t* kDotNetCheckerConfigName = L"NFWCHK.exe.config";
