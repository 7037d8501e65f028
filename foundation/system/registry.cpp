/*
 * Wraps registry handles and turns Win32 status codes into plain success or failure. A RegKey owns
 * at most one handle and gives it up through Close, which opening, creating and move assignment
 * run first. The value readers and writers borrow a raw handle, usually from RegKey::Get, and
 * leave it open. The two helpers at the end combine these parts: each opens a key for one call,
 * and its destructor closes it on every return path.
 */
#include "foundation/system/registry.h"

#include <vector>

#include "foundation/system/wow64.h"

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    // Without this test a self-move would close the handle and leave the object empty.
    if (this != &other) {
        Close();
        m_key = other.m_key;
        other.m_key = nullptr;
    }
    return *this;
}

bool RegKey::Open(HKEY root, const std::wstring& subKey, REGSAM access)
{
    // The old key goes first, so a failed Open leaves the object empty rather than still holding
    // the previous key.
    Close();
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, access, &key) != ERROR_SUCCESS)
        return false;
    m_key = key;
    return true;
}

bool RegKey::Create(HKEY root, const std::wstring& subKey, REGSAM access)
{
    Close();
    HKEY key = nullptr;
    // The disposition argument is null, so callers cannot tell a new key from an existing one.
    if (RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    m_key = key;
    return true;
}

void RegKey::Close()
{
    if (m_key) {
        RegCloseKey(m_key);
        // Clearing the handle makes a second Close, such as the destructor's, do nothing.
        m_key = nullptr;
    }
}

bool ForEachSubKey(HKEY key, const std::function<bool(const std::wstring& name)>& visit, RegEnumKeyFn enumerate)
{
    const DWORD kNameChars = 256;  // key names hold at most 255 characters
    for (DWORD index = 0;; ++index) {
        wchar_t name[kNameChars];
        // Must be reset each round: the call takes the buffer size in here and hands back the
        // name's length without its terminator.
        DWORD nameChars = kNameChars;
        LONG status = enumerate(key, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            return true;
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return false;
        // Names are fetched by index, so a visit that adds or deletes subkeys shifts the later
        // ones.
        if (!visit(std::wstring(name, nameChars)))
            return true;
    }
}

bool ReadRegStringValue(HKEY key, const wchar_t* valueName, size_t maxChars, std::wstring& text, bool szOnly)
{
    if (!key)
        return false;
    // Room for the longest accepted text and its terminator; longer data fails
    // with ERROR_MORE_DATA and counts as absent.
    std::vector<wchar_t> buffer(maxChars + 1, L'\0');
    DWORD type = REG_NONE;
    // The registry counts bytes: a maxChars of 49 gives 50 characters, or 100 bytes.
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
        ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && (szOnly || type != REG_EXPAND_SZ))
        return false;
    // The division drops an odd last byte: 7 bytes count as 3 characters.
    size_t stored = bytes / sizeof(wchar_t);
    size_t length = 0;
    while (length < stored && buffer[length] != L'\0')
        ++length;
    // Text of maxChars + 1 characters stored without a terminator still fits the buffer, so it is
    // turned down here.
    if (length > maxChars)
        return false;
    text.assign(buffer.data(), length);
    return true;
}

bool ReadRegDwordValue(HKEY key, const wchar_t* valueName, DWORD& value)
{
    if (!key)
        return false;
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD bytes = sizeof(data);
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || bytes != sizeof(data))
        return false;
    // Assigned only after all checks, so the caller's value survives a failure.
    value = data;
    return true;
}

bool WriteRegStringValue(HKEY key, const wchar_t* valueName, const std::wstring& text, DWORD type)
{
    if (!key)
        return false;
    return RegSetValueExW(key, valueName, 0, type, reinterpret_cast<const BYTE*>(text.data()),
                          static_cast<DWORD>(text.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool WriteRegDword(const std::wstring& subKey, const std::wstring& valueName, int value)
{
    RegKey key;
    if (!key.Open(HKEY_CURRENT_USER, subKey, KEY_ALL_ACCESS | OwnRegistryView()))
        return false;
    // The bit pattern is kept: -1 is stored as 0xFFFFFFFF, and ReadRegDword casts it back to -1.
    DWORD data = static_cast<DWORD>(value);
    return RegSetValueExW(key.Get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof(data)) == ERROR_SUCCESS;
}

int ReadRegDword(const std::wstring& subKey, const std::wstring& valueName)
{
    RegKey key;
    // Read access only: a key the user may read but not change must still
    // give its value rather than a silent 0.
    if (!key.Open(HKEY_CURRENT_USER, subKey, KEY_READ | OwnRegistryView()))
        return 0;
    DWORD value = 0;
    if (!ReadRegDwordValue(key.Get(), valueName.c_str(), value))
        return 0;
    return static_cast<int>(value);
}
