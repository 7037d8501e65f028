/*
 * Starts files, programs and web addresses through three entry points that work alike. Each
 * ...Call function first checks the working folder, then hands the call to the replacement set for
 * it, or to its Real... function when there is none. The check comes first, so a replacement never
 * sees a refused call. The Real... functions don't repeat it, so code that calls them directly
 * must bring a full folder path itself.
 */
#include "installer/shell_execute.h"

#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/log/simple_log.h"
#include "foundation/system/process_launch.h"
#include "foundation/system/text_convert.h"

namespace {

// Atomic, so that a replacement can be set on one thread while another starts something. Null
// stands for the real function.
std::atomic<ShellExecuteFn> g_shellExecute{nullptr};
std::atomic<DesktopShellExecuteFn> g_desktopShellExecute{nullptr};
std::atomic<ProcessStartFn> g_processStart{nullptr};

// Building a std::wstring from a null pointer is undefined, so null becomes empty text here.
std::wstring Text(const wchar_t* text)
{
    return text ? text : L"";
}

// Logs a call that names no full working folder.
bool HasFullWorkingFolder(const wchar_t* file, const wchar_t* directory)
{
    if (IsFullFolderPath(Text(directory))) return true;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] shell start refused, working folder is not a full path! file=[%s], "
                                      "folder=[%s].",
                           UnicodeToAnsi(Text(file)).c_str(), UnicodeToAnsi(Text(directory)).c_str());
    return false;
}

}  // namespace

int RealShellExecute(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                     int show)
{
    // An empty verb, parameter text or folder is passed as null, the form in which ShellExecuteW
    // takes "not given". file goes through unchanged.
    const wchar_t* shellVerb = verb && *verb ? verb : nullptr;
    const wchar_t* shellParams = params && *params ? params : nullptr;
    const wchar_t* shellDirectory = directory && *directory ? directory : nullptr;
    HINSTANCE result = ShellExecuteW(nullptr, shellVerb, file, shellParams, shellDirectory, show);
    // The result is an error number dressed as a handle; it always fits an int.
    return static_cast<int>(reinterpret_cast<intptr_t>(result));
}

int ShellExecuteCall(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                     int show)
{
    // The refusal code is below 33, so a caller that tests for a value above 32 sees a failed
    // start.
    if (!HasFullWorkingFolder(file, directory)) return SE_ERR_ACCESSDENIED;
    // Loaded once into a local, so the null test and the call use the same pointer even if it is
    // replaced in between.
    ShellExecuteFn fn = g_shellExecute.load();
    return fn ? fn(verb, file, params, directory, show) : RealShellExecute(verb, file, params, directory, show);
}

void SetShellExecuteFn(ShellExecuteFn fn)
{
    g_shellExecute.store(fn);
}

DesktopShellStart RealDesktopShellExecute(const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                                          int show)
{
    const std::wstring target = Text(file);
    // The address branch passes no params on; whatever the caller gave there is dropped.
    if (IsDesktopShellWebAddress(target)) return OpenAddressThroughDesktopShell(target, Text(directory), show);
    return StartThroughDesktopShell(target, Text(params), Text(directory), show);
}

DesktopShellStart DesktopShellExecuteCall(const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                                          int show)
{
    if (!HasFullWorkingFolder(file, directory)) return DesktopShellStart::Failed;
    DesktopShellExecuteFn fn = g_desktopShellExecute.load();
    return fn ? fn(file, params, directory, show) : RealDesktopShellExecute(file, params, directory, show);
}

void SetDesktopShellExecuteFn(DesktopShellExecuteFn fn)
{
    g_desktopShellExecute.store(fn);
}

int RealProcessStart(const wchar_t* file, const wchar_t* commandLine, const wchar_t* directory, int show)
{
    if (StartShownProcess(Text(file), Text(commandLine), Text(directory), show)) return kStartedByInstaller;
    // Read before the logging, whose own system calls may overwrite the error.
    const DWORD error = GetLastError();
    if (g_simpleLog)
        g_simpleLog->Write(LOG_ERROR, "[ERROR] process start failed, err=[%d], program=[%s].", static_cast<int>(error),
                           UnicodeToAnsi(Text(file)).c_str());
    // Keeps a failure out of the range above 32 that means started. Error 2 is returned as 2, but
    // 740 would look like success and becomes ERROR_INVALID_FUNCTION, which is 1; an error of 0
    // does too.
    return error > 0 && error <= 32 ? static_cast<int>(error) : ERROR_INVALID_FUNCTION;
}

int ProcessStartCall(const wchar_t* file, const wchar_t* commandLine, const wchar_t* directory, int show)
{
    if (!HasFullWorkingFolder(file, directory)) return SE_ERR_ACCESSDENIED;
    ProcessStartFn fn = g_processStart.load();
    return fn ? fn(file, commandLine, directory, show) : RealProcessStart(file, commandLine, directory, show);
}

void SetProcessStartFn(ProcessStartFn fn)
{
    // A call that has already loaded the earlier pointer still finishes with it, so the earlier
    // function must stay callable until then.
    g_processStart.store(fn);
}
