/*
 * Writes and deletes per-program compatibility values in the machine hive, where the value's name
 * is the program path and its data is the layer text. Each public call handles the 64-bit registry
 * view, then the 32-bit one, and combines the two results.
 */
#include "foundation/system/appcompat.h"

#include "foundation/system/registry.h"

namespace {

const wchar_t kLayersKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers\\";
const size_t kLayerMaxChars = 50;

bool WriteLayer(REGSAM view, const std::wstring& layer, const std::wstring& programPath)
{
    RegKey key;
    if (!key.Create(HKEY_LOCAL_MACHINE, kLayersKey, KEY_WRITE | view))
        return false;
    return WriteRegStringValue(key.Get(), programPath.c_str(), layer);
}

bool DeleteLayer(REGSAM view, const std::wstring& programPath)
{
    RegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kLayersKey, KEY_SET_VALUE | view)) return true;
    const LONG result = RegDeleteValueW(key.Get(), programPath.c_str());
    // A value that is already absent counts as removed.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

}  // namespace

bool SetAppCompatLayer(const std::wstring& layer, const std::wstring& programPath)
{
    if (layer.size() > kLayerMaxChars || programPath.empty())
        return false;
    // Both writes run before their results are combined, so a failure in one view doesn't stop the
    // other; false can therefore leave one view set.
    const bool wrote64 = WriteLayer(KEY_WOW64_64KEY, layer, programPath);
    const bool wrote32 = WriteLayer(KEY_WOW64_32KEY, layer, programPath);
    return wrote64 && wrote32;
}

bool RemoveAppCompatLayer(const std::wstring& programPath)
{
    if (programPath.empty()) return false;
    const bool removed64 = DeleteLayer(KEY_WOW64_64KEY, programPath);
    const bool removed32 = DeleteLayer(KEY_WOW64_32KEY, programPath);
    return removed64 && removed32;
}
