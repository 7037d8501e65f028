/*
 * Reads an XML resource by id, looking first in a process-wide table of overrides and then in the
 * running module. The override functions and the reader share one mutex, so a replacement can be
 * set while another thread reads. Each override lasts until it is restored or overwritten.
 */
#include "installer/xml_resource.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <optional>

namespace {

std::mutex g_overrideLock;
// id -> replacement text; nullopt = hidden.
std::map<int, std::optional<std::string>>& Overrides()
{
    // Built on first use; callers must hold g_overrideLock while they touch the map.
    static std::map<int, std::optional<std::string>> overrides;
    return overrides;
}

XmlResourceStatus ReadModuleResource(int id, std::string& text)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"XML");
    if (!found) return XmlResourceStatus::NotFound;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return XmlResourceStatus::NotFound;
    const DWORD size = SizeofResource(module, found);
    const void* data = LockResource(loaded);
    if (!data || size == 0) return XmlResourceStatus::Empty;
    // The length is passed because resource data carries no promise of a terminating zero. The
    // copy also frees the caller from the module's memory, which needs no release.
    text.assign(static_cast<const char*>(data), size);
    return XmlResourceStatus::Found;
}

} // namespace

XmlResourceStatus ReadXmlResource(int id, std::string& text)
{
    {
        std::lock_guard<std::mutex> guard(g_overrideLock);
        auto it = Overrides().find(id);
        if (it != Overrides().end()) {
            // An entry without text means hidden, which differs from no entry at all: that one
            // falls through to the module.
            if (!it->second) return XmlResourceStatus::NotFound;
            if (it->second->empty()) return XmlResourceStatus::Empty;
            text = *it->second;
            return XmlResourceStatus::Found;
        }
    }
    return ReadModuleResource(id, text);
}

void ReplaceXmlResource(int id, const std::string& text)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    Overrides()[id] = text;
}

void HideXmlResource(int id)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    Overrides()[id] = std::nullopt;
}

void RestoreXmlResource(int id)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    Overrides().erase(id);
}
