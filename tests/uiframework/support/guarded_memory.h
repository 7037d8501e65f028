#pragma once
// A copy of some bytes that ends exactly where an inaccessible page begins, so
// that a reader going one byte past the end crashes instead of passing.
#include <cstddef>
#include <string>

namespace skinuitest {

class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes);
    GuardedBytes(const void* data, size_t size);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // False when the pages could not be set up.
    bool IsValid() const { return m_base != nullptr; }

private:
    void* m_base = nullptr;
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

// The same for a wide text with its terminator, which is the last character
// before the inaccessible page.
class GuardedWideText {
public:
    explicit GuardedWideText(const std::wstring& text);
    const wchar_t* Text() const { return reinterpret_cast<const wchar_t*>(m_bytes.Data()); }

private:
    GuardedBytes m_bytes;
};

// An allocator whose every block ends where an inaccessible page begins (the
// markup parser's text allocator in tests). Null when the pages cannot be had.
void* GuardedAllocate(size_t bytes);
void GuardedRelease(void* block);

}  // namespace skinuitest
