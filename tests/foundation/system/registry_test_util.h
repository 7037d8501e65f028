#pragma once
// Registry seeding for the system tests. Every test works in the throwaway
// Wine prefix or under keys it owns, and names the view it writes explicitly.
#include <windows.h>

#include <string>
#include <vector>

namespace regtest {

inline bool KeyExists(HKEY root, const std::wstring& subKey, REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

inline void DeleteTree(HKEY root, const std::wstring& subKey, REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
        RegDeleteTreeW(key, nullptr);
        RegCloseKey(key);
    }
    RegDeleteKeyExW(root, subKey.c_str(), view, 0);
}

// Writes raw data, creating the key; the bytes are stored exactly as given.
inline bool SetRaw(HKEY root, const std::wstring& subKey, REGSAM view, const wchar_t* name, DWORD type,
                   const void* data, DWORD bytes)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LONG status = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// A string value stored with its terminator, the usual way.
inline bool SetString(HKEY root, const std::wstring& subKey, REGSAM view, const wchar_t* name,
                      const std::wstring& text, DWORD type = REG_SZ)
{
    return SetRaw(root, subKey, view, name, type, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

inline bool SetDword(HKEY root, const std::wstring& subKey, REGSAM view, const wchar_t* name, DWORD value,
                     DWORD type = REG_DWORD)
{
    return SetRaw(root, subKey, view, name, type, &value, sizeof(value));
}

struct RawValue {
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

inline RawValue GetRaw(HKEY root, const std::wstring& subKey, REGSAM view, const wchar_t* name)
{
    RawValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return value;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &bytes) == ERROR_SUCCESS) {
        value.data.resize(bytes);
        value.present = RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &bytes) ==
                        ERROR_SUCCESS;
        value.data.resize(bytes);
    }
    RegCloseKey(key);
    return value;
}

// The stored characters up to the first NUL.
inline std::wstring AsText(const RawValue& value)
{
    std::wstring text(reinterpret_cast<const wchar_t*>(value.data.data()), value.data.size() / sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
}

// A name no other test run uses, so concurrent or earlier runs never collide.
inline std::wstring UniqueName(const wchar_t* prefix)
{
    static LONG counter = 0;
    return std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(InterlockedIncrement(&counter));
}

// Moves a key of the prefix aside for the test and puts it back afterwards,
// so that a test can seed it from nothing.
class SavedKey {
public:
    SavedKey(HKEY root, std::wstring subKey, REGSAM view)
        : m_root(root), m_subKey(std::move(subKey)), m_view(view), m_backup(UniqueName(L"Software\\IxoTestBackup\\k"))
    {
        m_existed = KeyExists(root, m_subKey, view);
        if (m_existed)
            Copy(m_root, m_subKey, m_backup);
        DeleteTree(m_root, m_subKey, m_view);
    }
    ~SavedKey()
    {
        DeleteTree(m_root, m_subKey, m_view);
        if (m_existed)
            Copy(m_root, m_backup, m_subKey);
        DeleteTree(m_root, m_backup, m_view);
    }
    SavedKey(const SavedKey&) = delete;
    SavedKey& operator=(const SavedKey&) = delete;

private:
    void Copy(HKEY root, const std::wstring& from, const std::wstring& to)
    {
        HKEY source = nullptr;
        HKEY target = nullptr;
        if (RegOpenKeyExW(root, from.c_str(), 0, KEY_READ | m_view, &source) == ERROR_SUCCESS &&
            RegCreateKeyExW(root, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | m_view, nullptr, &target, nullptr) ==
                ERROR_SUCCESS)
            RegCopyTreeW(source, nullptr, target);
        if (source)
            RegCloseKey(source);
        if (target)
            RegCloseKey(target);
    }

    HKEY m_root;
    std::wstring m_subKey;
    REGSAM m_view;
    std::wstring m_backup;
    bool m_existed = false;
};

}  // namespace regtest
