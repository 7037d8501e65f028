#pragma once
// The doors through which the installer core hands a file, a program or a web
// address to the shell, or starts a judged program itself, without waiting
// for it: the product start, the companion start and the pages. Tests put a
// guard in front of them, so that nothing outside the test's own folders is
// opened.
//
// Every call names the working folder of what it starts: a full folder path
// that only administrators change. A call without one, or with a relative
// one, is refused rather than left to inherit the installer's own folder.
#include <windows.h>

#include "foundation/system/desktop_shell_start.h"

// ShellExecuteW with a null owner window; the shell's result as a number (a
// value above 32 means success). A null or empty verb is the default verb.
using ShellExecuteFn = int (*)(const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                               const wchar_t* directory, int show);

// SE_ERR_ACCESSDENIED without a shell call when directory is not a full
// folder path (IsFullFolderPath).
int ShellExecuteCall(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                     int show);

// Replaces the shell for every later call; null restores the real one.
void SetShellExecuteFn(ShellExecuteFn fn);

// The real shell call, for a replacement that lets some calls through.
int RealShellExecute(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                     int show);

// The desktop's shell starting a program as the desktop's user with the
// default verb (StartThroughDesktopShell), or, when file is a web address,
// opening it with its handler as the desktop's user (params unused;
// OpenAddressThroughDesktopShell).
using DesktopShellExecuteFn = DesktopShellStart (*)(const wchar_t* file, const wchar_t* params,
                                                    const wchar_t* directory, int show);

// Failed without a shell call when directory is not a full folder path.
DesktopShellStart DesktopShellExecuteCall(const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                                          int show);

// Replaces the desktop's shell for every later call; null restores the real
// one.
void SetDesktopShellExecuteFn(DesktopShellExecuteFn fn);

// The real desktop shell call, for a replacement that lets some calls through.
DesktopShellStart RealDesktopShellExecute(const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                                          int show);

// The result the shell's convention reports for a program that the installer
// created itself (any value above 32 means started).
constexpr int kStartedByInstaller = 43;

// The installer itself starting a judged program with no association in
// between: CreateProcessW with file as the application name and commandLine
// as the whole command line (StartShownProcess), in directory, shown as show.
// kStartedByInstaller when a process was created, else the system's error
// when it is a number up to 32 (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED),
// ERROR_INVALID_FUNCTION for any other.
using ProcessStartFn = int (*)(const wchar_t* file, const wchar_t* commandLine, const wchar_t* directory,
                               int show);

// SE_ERR_ACCESSDENIED without a call when directory is not a full folder path.
int ProcessStartCall(const wchar_t* file, const wchar_t* commandLine, const wchar_t* directory, int show);

// Replaces the process start for every later call; null restores the real
// one.
void SetProcessStartFn(ProcessStartFn fn);

// The real process start, for a replacement that lets some calls through.
int RealProcessStart(const wchar_t* file, const wchar_t* commandLine, const wchar_t* directory, int show);
