/*
 * Writes one product record to the registry: the key is created or opened first, then the values
 * go in one after another, PID first. A single status runs through all the writes, so the first
 * failure skips the rest and its code ends up in the error text. Values written before a failure
 * stay in place.
 */
#include "tools/fake_installer/product_record.h"

#include <windows.h>

namespace {

// Owns one key handle and closes it on every return path. Copying is barred because two owners
// would close the same handle twice.
class ScopedKey {
public:
    ScopedKey() = default;
    ~ScopedKey() {
        if (m_key) RegCloseKey(m_key);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

LONG SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
    // The size is in bytes and includes the terminating null: "12.1" gives (4 + 1) * 2 = 10.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

bool WriteProductRecord(const ProductRecord& record, std::wstring& error) {
    // Any view other than 64 falls back to the 32-bit one.
    REGSAM view = record.view == 64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    std::wstring path = L"Software\\" + record.brand + L"\\" + record.subkey;
    ScopedKey key;
    LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE | view, nullptr, key.Out(), nullptr);
    if (status != ERROR_SUCCESS) {
        error = L"cannot create HKLM\\" + path + L", error " + std::to_wstring(status);
        return false;
    }
    DWORD pid = record.pid;
    status = RegSetValueExW(key.Get(), L"PID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pid), sizeof(pid));
    if (status == ERROR_SUCCESS && !record.marker.empty() && record.marker != L"none") {
        SYSTEMTIME now;
        GetLocalTime(&now);
        wchar_t date[16];
        // Year, month and day take 4 + 2 + 2 digits, nine characters with the terminator.
        swprintf(date, 16, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
        status = SetText(key.Get(), record.marker.c_str(), date);
    }
    if (status == ERROR_SUCCESS) status = SetText(key.Get(), L"Version", record.version);
    if (status == ERROR_SUCCESS) status = SetText(key.Get(), L"InstallName", record.installName);
    if (status == ERROR_SUCCESS) status = SetText(key.Get(), L"InstallPath", record.installPath);
    if (status != ERROR_SUCCESS) {
        error = L"cannot write the values of HKLM\\" + path + L", error " + std::to_wstring(status);
        return false;
    }
    return true;
}
