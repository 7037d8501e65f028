#include "foundation/system/wow64.h"

#include <vector>

namespace {

bool ReadEnvironment(const wchar_t* name, std::wstring& value)
{
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return false;
    std::vector<wchar_t> buffer(size);
    DWORD length = GetEnvironmentVariableW(name, buffer.data(), size);
    if (length == 0 || length >= size)
        return false;
    value.assign(buffer.data(), length);
    return true;
}

}  // namespace

#if defined(_WIN64)

// A 64-bit process runs only on 64-bit Windows, where the 32-bit program is
// always a WOW64 process.
bool IsWow64()
{
    return true;
}

// The 32-bit program sees the native architecture in "PROCESSOR_ARCHITEW6432";
// a native 64-bit process has it in "PROCESSOR_ARCHITECTURE" (an emulated one
// still has "PROCESSOR_ARCHITEW6432").
bool GetArchitectureW6432(std::wstring& value)
{
    return ReadEnvironment(L"PROCESSOR_ARCHITEW6432", value) ||
           ReadEnvironment(L"PROCESSOR_ARCHITECTURE", value);
}

#else

bool IsWow64()
{
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    if (!kernel)
        return false;
    auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
    if (!isWow64Process)
        return false;
    BOOL wow64 = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &wow64))
        return false;
    return wow64 != FALSE;
}

bool GetArchitectureW6432(std::wstring& value)
{
    return ReadEnvironment(L"PROCESSOR_ARCHITEW6432", value);
}

#endif

REGSAM OwnRegistryView()
{
    return KEY_WOW64_32KEY;
}

REGSAM Registry32ViewOn64BitWindows()
{
    return IsWow64() ? KEY_WOW64_32KEY : 0;
}
