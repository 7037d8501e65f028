#pragma once
// The one door through which the installer core hands a file, a program or a
// web address to the shell without waiting for it: the product start, the
// companion start and the pages. Tests put a guard in front of it, so that
// nothing outside the test's own folders is opened.
#include <windows.h>

// ShellExecuteW with a null owner window; the shell's result as a number (a
// value above 32 means success). A null or empty verb is the default verb.
using ShellExecuteFn = int (*)(const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                               const wchar_t* directory, int show);

int ShellExecuteCall(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                     int show);

// Replaces the shell for every later call; null restores the real one.
void SetShellExecuteFn(ShellExecuteFn fn);

// The real shell call, for a replacement that lets some calls through.
int RealShellExecute(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                     int show);
