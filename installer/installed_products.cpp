/*
 * Finds out whether a product, or one that counts as the same, is installed and with which values,
 * by scanning the subkeys of the brand's registry key. A single enumerator opens the key in one
 * view, keeps the subkeys whose PID is among the ids and hands them to a visitor, whose return
 * value decides whether the scan goes on. The lookup visitor stops at the first subkey with an
 * install marker, while the version collector goes through every match. Functions that take a pid
 * first turn it into its related ids, then apply the same ids to the 64-bit view and the 32-bit
 * view.
 */
#include "installer/installed_products.h"

#include <algorithm>

#include "foundation/log/simple_log.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "services/strategy/download_strategy.h"

namespace {

const size_t kMaxSubKeyChars = 260;
const size_t kMaxValueChars = 255;
const wchar_t kMakerName[] = L"Talvenor";

const char* ViewName(RegistryView view) {
    return (view & KEY_WOW64_32KEY) ? "32bit" : "64bit";
}

// The ids that count as pid: the web API's relation list, or pid alone.
std::vector<int> RelationIdsFor(int pid) {
    // A non-empty relation list is used as it is: pid itself then counts only if the list contains
    // it.
    std::vector<int> ids = GetRelationProductIds(pid, UnicodeToUtf8(GetClientSign(kMakerName)));
    if (ids.empty()) ids.push_back(pid);
    return ids;
}

// Leaves text untouched on failure, so a caller's earlier or empty value survives a missing or
// empty entry.
bool ReadNonEmptySz(HKEY key, const wchar_t* name, std::wstring& text) {
    std::wstring value;
    if (!ReadRegStringValue(key, name, kMaxValueChars, value, true) || value.empty()) return false;
    text = value;
    return true;
}

// Calls visit(subkey name, open subkey, matched pid) for every direct subkey of
// HKLM\Software\<brand> in the view whose DWORD PID is one of the ids, until
// visit returns false. False when the brand key cannot be opened.
template <typename Visit>
bool ForEachMatchingSubKey(const std::wstring& brand, RegistryView view, const std::vector<int>& relationIds,
                           Visit visit) {
    RegKey root;
    if (!root.Open(HKEY_LOCAL_MACHINE, L"Software\\" + brand, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | view))
        return false;
    for (DWORD index = 0;; ++index) {
        wchar_t name[kMaxSubKeyChars + 1] = {};
        // RegEnumKeyExW overwrites this with the length of the name it returned, so it must be set
        // to the full buffer size, terminator included, on each pass.
        DWORD nameChars = kMaxSubKeyChars + 1;
        LONG status = RegEnumKeyExW(root.Get(), index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;  // a name too long to be one of ours
        // Running out of subkeys ends the loop here; the function still returns true, since the
        // brand key was opened.
        if (status != ERROR_SUCCESS) break;
        RegKey sub;
        // The view flag is repeated for the subkey so that it is opened in the same registry view
        // as its parent.
        if (!sub.Open(root.Get(), name, KEY_QUERY_VALUE | view)) continue;
        DWORD pid = 0;
        if (!ReadRegDwordValue(sub.Get(), L"PID", pid)) continue;
        if (std::find(relationIds.begin(), relationIds.end(), static_cast<int>(pid)) == relationIds.end()) continue;
        if (!visit(std::wstring(name), sub.Get(), static_cast<int>(pid))) break;
    }
    return true;
}

}  // namespace

bool GetProductInstalledWithKeyEx(const std::wstring& brand, const std::wstring& valueName, std::wstring& text,
                                  RegistryView view, const std::vector<int>& relationIds) {
    bool found = false;
    ForEachMatchingSubKey(brand, view, relationIds, [&](const std::wstring& name, HKEY sub, int pid) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO,
                               "[INFO] GetProductInstalledWithKeyEx, found matched pid=[%d], subkey=[%ls], view=[%s].",
                               pid, name.c_str(), ViewName(view));
        std::wstring marker;
        // A matching PID without a marker is no installation; returning true moves on to the next
        // subkey.
        if (!ReadNonEmptySz(sub, L"InstallInfo", marker) && !ReadNonEmptySz(sub, L"InstallDate", marker)) return true;
        // The result is ignored on purpose of the return value: a marked subkey lacking this value
        // still counts as found, and text stays as the caller passed it.
        ReadNonEmptySz(sub, valueName.c_str(), text);
        found = true;
        return false;
    });
    return found;
}

bool GetProductInstalledWithKey(const std::wstring& brand, int pid, const std::wstring& valueName,
                                std::wstring& text) {
    std::vector<int> ids = RelationIdsFor(pid);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] GetProductInstalledWithKey, try 64-bit registry view first, product_id=[%d]",
                           pid);
    // A hit here ends the search even when the value was missing, so the 32-bit view is consulted
    // only if the 64-bit one has no marked installation.
    if (GetProductInstalledWithKeyEx(brand, valueName, text, KEY_WOW64_64KEY, ids)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] GetProductInstalledWithKey, found in 64-bit view, product_id=[%d]", pid);
        return true;
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] GetProductInstalledWithKey, try 32-bit registry view, product_id=[%d]", pid);
    if (GetProductInstalledWithKeyEx(brand, valueName, text, KEY_WOW64_32KEY, ids)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] GetProductInstalledWithKey, found in 32-bit view, product_id=[%d]", pid);
        return true;
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] GetProductInstalledWithKey, not found in both views, product_id=[%d]", pid);
    return false;
}

// The version is read only because the lookup needs a value name; an installation with no version
// still gives true.
bool IsProductInstalled(const std::wstring& brand, int pid) {
    std::wstring version;
    return GetProductInstalledWithKey(brand, pid, L"Version", version);
}

std::wstring GetInstalledProductVersion(const std::wstring& brand, int pid) {
    std::wstring version;
    GetProductInstalledWithKey(brand, pid, L"Version", version);
    return version;
}

std::wstring GetInstalledProductName(const std::wstring& brand, int pid) {
    std::wstring name;
    GetProductInstalledWithKey(brand, pid, L"InstallName", name);
    return name;
}

std::wstring GetInstalledProductPath(const std::wstring& brand, int pid) {
    std::wstring path;
    GetProductInstalledWithKey(brand, pid, L"InstallPath", path);
    return path;
}

// Needs no install marker, unlike the lookup, so versions of subkeys without one are collected
// too. New entries go behind whatever versions already holds.
void CollectProductVersionsEx(const std::wstring& brand, std::vector<std::wstring>& versions, RegistryView view,
                              const std::vector<int>& relationIds) {
    ForEachMatchingSubKey(brand, view, relationIds, [&](const std::wstring& name, HKEY sub, int) {
        std::wstring version;
        if (ReadNonEmptySz(sub, L"Version", version)) {
            versions.push_back(version);
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO,
                                   "[INFO] CollectProductVersionsEx, found version=[%ls] in subkey=[%ls], view=[%s].",
                                   version.c_str(), name.c_str(), ViewName(view));
        }
        return true;
    });
}

int GetAllProductInstalledVersions(const std::wstring& brand, int pid, std::vector<std::wstring>& versions) {
    std::vector<int> ids = RelationIdsFor(pid);
    CollectProductVersionsEx(brand, versions, KEY_WOW64_64KEY, ids);
    CollectProductVersionsEx(brand, versions, KEY_WOW64_32KEY, ids);
    std::sort(versions.begin(), versions.end());
    // std::unique drops only neighbouring duplicates, hence the sort before it. With "12.1" and
    // "11.0" from one view and "12.1" from the other, the sorted list is "11.0", "12.1", "12.1"
    // and the count returned is 2. The order is that of text, so "10.0" comes before "9.0", and
    // entries the caller passed in are sorted and counted as well.
    versions.erase(std::unique(versions.begin(), versions.end()), versions.end());
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] GetAllProductInstalledVersions, product_id=[%d], found [%d] unique version(s).",
                           pid, static_cast<int>(versions.size()));
    return static_cast<int>(versions.size());
}
