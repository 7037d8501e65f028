#pragma once
// The command lines of the downloaded installers. IxoMgr::BuildInstallPara
// (declared in ixo_mgr.h, defined in install_switches.cpp) gives every task
// its install folder, the path of the product's executable and its switches.
#include <windows.h>

#include <string>

// The longest clipboard parameter handed to the product installer.
constexpr size_t kMaxClipboardParamLength = 256;

// The clipboard parameter is text another program left on the clipboard and
// becomes part of an elevated installer's command line: it is passed on only
// when it is not empty, at most kMaxClipboardParamLength characters long and
// free of blanks, quotes and control characters, so that it stays one
// argument and cannot open or close a quoted switch.
bool IsAcceptableClipboardParam(const std::wstring& text);

// The window handle as the installers read it after "/IXOWIN=": upper-case
// hexadecimal without leading zeros.
std::wstring InstallerWindowText(HWND window);
