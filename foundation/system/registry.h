#pragma once
// Registry access shared by the system helpers: an owning key handle, bounded
// string reads that always give terminated text, and the program's HKCU DWORD
// settings. Failures are reported through results only, never logged.
#include <windows.h>
#include <functional>
#include <string>

// Owns one open registry key; closes it when it goes out of scope.
class RegKey {
public:
    RegKey() = default;
    ~RegKey() { Close(); }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&& other) noexcept : m_key(other.m_key) { other.m_key = nullptr; }
    RegKey& operator=(RegKey&& other) noexcept;

    // Opens an existing key; never creates one.
    bool Open(HKEY root, const std::wstring& subKey, REGSAM access);
    // Opens the key, creating it (and missing parents) when needed.
    bool Create(HKEY root, const std::wstring& subKey, REGSAM access);
    void Close();

    HKEY Get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }

private:
    HKEY m_key = nullptr;
};

// Calls visit with each subkey name of the key, in enumeration order, until
// visit returns false or the names run out (then true). A name that does not
// fit the 255-character buffer is skipped; any other failure (the key was
// deleted or lost its access meanwhile) ends the walk with false, since every
// later index would fail the same way. enumerate stands in for RegEnumKeyExW.
using RegEnumKeyFn = LONG(WINAPI*)(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPWSTR, LPDWORD, PFILETIME);
bool ForEachSubKey(HKEY key, const std::function<bool(const std::wstring& name)>& visit,
                   RegEnumKeyFn enumerate = RegEnumKeyExW);

// Reads a string value of at most maxChars characters. The text ends at the
// first NUL or at the end of the data, so data stored without a terminator, or
// filling the whole buffer, never reads past what was stored. Accepts REG_SZ
// and REG_EXPAND_SZ (unexpanded), or REG_SZ only when szOnly is set. False when
// the value is missing, of another type, or longer than maxChars.
bool ReadRegStringValue(HKEY key, const wchar_t* valueName, size_t maxChars, std::wstring& text,
                        bool szOnly = false);

// Reads a REG_DWORD value; false when missing or of another type.
bool ReadRegDwordValue(HKEY key, const wchar_t* valueName, DWORD& value);

// Writes the text's characters without a terminator, with the given type.
bool WriteRegStringValue(HKEY key, const wchar_t* valueName, const std::wstring& text,
                         DWORD type = REG_SZ);

// Writes a REG_DWORD under HKEY_CURRENT_USER\subKey; the key must exist.
bool WriteRegDword(const std::wstring& subKey, const std::wstring& valueName, int value);
// The REG_DWORD under HKEY_CURRENT_USER\subKey; 0 when the key or value is missing.
int ReadRegDword(const std::wstring& subKey, const std::wstring& valueName);
