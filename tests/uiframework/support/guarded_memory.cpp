/*
 * Lays out memory so that a block's last byte touches a page with no access, which turns an
 * overrun of one byte into an access violation. One helper does the layout for the class and for
 * the free functions. The class keeps the reservation's base for its destructor, while
 * GuardedRelease gets only the block and has to look the base up.
 */
#include "tests/uiframework/support/guarded_memory.h"

#include <windows.h>

#include <cstring>

namespace skinuitest {

namespace {

// Reserves whole pages for size bytes plus one inaccessible page; returns the
// address where the bytes start so that they end at the inaccessible page.
unsigned char* AllocateAgainstGuard(size_t size, void** base) {
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    size_t page = info.dwPageSize;
    size_t dataPages = (size + page - 1) / page;
    if (dataPages == 0) dataPages = 1;
    *base = VirtualAlloc(nullptr, (dataPages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!*base) return nullptr;
    unsigned char* guard = static_cast<unsigned char*>(*base) + dataPages * page;
    DWORD old = 0;
    if (!VirtualProtect(guard, page, PAGE_NOACCESS, &old)) {
        VirtualFree(*base, 0, MEM_RELEASE);
        *base = nullptr;
        return nullptr;
    }
    // With 4096-byte pages, 5000 bytes take two data pages and start at base + 3192, so the start
    // is only as aligned as size makes it.
    return guard - size;
}

}  // namespace

void* GuardedAllocate(size_t bytes) {
    void* base = nullptr;
    return AllocateAgainstGuard(bytes, &base);
}

void GuardedRelease(void* block) {
    if (!block) return;
    MEMORY_BASIC_INFORMATION info = {};
    // MEM_RELEASE accepts only the base of the reservation, and block usually lies somewhere
    // inside it.
    if (VirtualQuery(block, &info, sizeof(info))) VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
}

GuardedBytes::GuardedBytes(const std::string& bytes) : GuardedBytes(bytes.data(), bytes.size()) {}

GuardedBytes::GuardedBytes(const void* data, size_t size) {
    m_data = AllocateAgainstGuard(size, &m_base);
    if (!m_data) return;
    m_size = size;
    if (size) memcpy(m_data, data, size);
}

GuardedBytes::~GuardedBytes() {
    if (m_base) VirtualFree(m_base, 0, MEM_RELEASE);
}

GuardedWideText::GuardedWideText(const std::wstring& text)
    : m_bytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t)) {}

}  // namespace skinuitest
