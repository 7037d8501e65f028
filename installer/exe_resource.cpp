/*
 * Reads embedded programs from the running module, after looking in a process-wide table of
 * overrides keyed by resource id. An entry there decides the answer alone; the module is read only
 * when the id has none. One mutex guards the table.
 */
#include "installer/exe_resource.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <optional>

namespace {

std::mutex g_overrideLock;
// id -> replacement bytes; nullopt = hidden.
std::map<int, std::optional<std::string>>& Overrides()
{
    // Callers hold g_overrideLock for as long as they use the returned reference.
    static std::map<int, std::optional<std::string>> overrides;
    return overrides;
}

bool ReadModuleResource(int id, std::string& bytes)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"EXE");
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return false;
    const DWORD size = SizeofResource(module, found);
    const void* data = LockResource(loaded);
    if (!data || size == 0) return false;
    // The explicit size keeps zero bytes, which a program image contains.
    bytes.assign(static_cast<const char*>(data), size);
    return true;
}

} // namespace

bool ReadExeResource(int id, std::string& bytes)
{
    {
        std::lock_guard<std::mutex> guard(g_overrideLock);
        auto it = Overrides().find(id);
        if (it != Overrides().end()) {
            if (!it->second || it->second->empty()) return false;
            bytes = *it->second;
            return true;
        }
    }
    return ReadModuleResource(id, bytes);
}

void ReplaceExeResource(int id, const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    Overrides()[id] = bytes;
}

void HideExeResource(int id)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    // The entry stays, holding no value: erasing it would bring the module's own resource back.
    Overrides()[id] = std::nullopt;
}

void RestoreExeResource(int id)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    Overrides().erase(id);
}
