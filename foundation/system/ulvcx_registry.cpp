/*
 * Stores and reads short texts under one machine-wide registry key. Each call fetches the current
 * path through KeyPath and opens the key anew, so a path set by SetUlvCXKeyPath takes effect from
 * the next call. The mutex guards only the path, not the registry work, which is made of several
 * separate steps.
 */
#include "foundation/system/ulvcx_registry.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/system/registry.h"
#include "foundation/system/wow64.h"

namespace {

const wchar_t kUlvCXKey[] = L"Software\\UlvCX\\";
const size_t kDefaultMaxChars = 49;

std::mutex g_keyPathMutex;
std::wstring g_keyPath;  // empty: kUlvCXKey

std::wstring KeyPath()
{
    std::lock_guard<std::mutex> lock(g_keyPathMutex);
    // Returns a copy made under the lock, so the caller can use it after another thread changes
    // the path.
    return g_keyPath.empty() ? std::wstring(kUlvCXKey) : g_keyPath;
}

// The type to write the text with: REG_SZ, or the type of a different,
// non-empty value of another type that is already stored under the name.
DWORD TypeToWrite(HKEY key, const wchar_t* name, const std::wstring& text)
{
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    // With no data buffer this asks only for type and size; a missing or empty value ends here as
    // REG_SZ.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type == REG_SZ ||
        bytes == 0)
        return REG_SZ;
    std::vector<BYTE> data(bytes);
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &bytes) != ERROR_SUCCESS)
        return REG_SZ;
    const size_t textBytes = text.size() * sizeof(wchar_t);
    // Bytes are compared without a terminator: "ab" is 4 bytes, so a stored "ab" with its
    // terminator has 6 and counts as different.
    const bool same = bytes == textBytes && std::memcmp(data.data(), text.data(), textBytes) == 0;
    return same ? REG_SZ : type;
}

}  // namespace

bool WriteUlvCXValue(const std::wstring& fallbackName, const std::wstring& valueName, const std::wstring& text)
{
    RegKey key;
    if (!key.Create(HKEY_LOCAL_MACHINE, KeyPath(), KEY_ALL_ACCESS | Registry32ViewOn64BitWindows()))
        return false;
    DWORD type = REG_NONE;
    // A null name means the default value. Only its presence counts, whatever its type, and the
    // result of writing it does not affect the return value.
    if (RegQueryValueExW(key.Get(), nullptr, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        WriteRegStringValue(key.Get(), nullptr, text);
    const std::wstring& name = valueName.empty() ? fallbackName : valueName;
    // The type is worked out before the write, while the old data is still there to compare.
    return WriteRegStringValue(key.Get(), name.c_str(), text, TypeToWrite(key.Get(), name.c_str(), text));
}

std::wstring ReadUlvCXDefault()
{
    RegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, KeyPath(), KEY_READ | Registry32ViewOn64BitWindows()))
        return std::wstring();
    std::wstring text;
    if (!ReadRegStringValue(key.Get(), nullptr, kDefaultMaxChars, text))
        return std::wstring();
    return text;
}

void SetUlvCXKeyPath(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(g_keyPathMutex);
    g_keyPath = path;
}
