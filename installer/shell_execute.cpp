#include "installer/shell_execute.h"

#include <shellapi.h>

#include <atomic>
#include <cstdint>

namespace {

std::atomic<ShellExecuteFn> g_shellExecute{nullptr};

}  // namespace

int RealShellExecute(const wchar_t* verb, const wchar_t* file, const wchar_t* params, const wchar_t* directory,
                     int show)
{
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
    ShellExecuteFn fn = g_shellExecute.load();
    return fn ? fn(verb, file, params, directory, show) : RealShellExecute(verb, file, params, directory, show);
}

void SetShellExecuteFn(ShellExecuteFn fn)
{
    g_shellExecute.store(fn);
}
