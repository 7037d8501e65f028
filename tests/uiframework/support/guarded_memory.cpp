#include "tests/uiframework/support/guarded_memory.h"

#include <windows.h>

#include <cstring>

namespace skinuitest {

GuardedBytes::GuardedBytes(const std::string& bytes) : GuardedBytes(bytes.data(), bytes.size()) {}

GuardedBytes::GuardedBytes(const void* data, size_t size) {
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    size_t page = info.dwPageSize;
    size_t dataPages = (size + page - 1) / page;
    if (dataPages == 0) dataPages = 1;
    size_t total = (dataPages + 1) * page;
    m_base = VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!m_base) return;
    unsigned char* guard = static_cast<unsigned char*>(m_base) + dataPages * page;
    DWORD old = 0;
    if (!VirtualProtect(guard, page, PAGE_NOACCESS, &old)) {
        VirtualFree(m_base, 0, MEM_RELEASE);
        m_base = nullptr;
        return;
    }
    m_data = guard - size;
    m_size = size;
    if (size) memcpy(m_data, data, size);
}

GuardedBytes::~GuardedBytes() {
    if (m_base) VirtualFree(m_base, 0, MEM_RELEASE);
}

GuardedWideText::GuardedWideText(const std::wstring& text)
    : m_bytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t)) {}

}  // namespace skinuitest
