/*
 * Keeps a malloc block of pointers with a count and a capacity, and every change goes through
 * bounds checks. Additions ask GrowFor for room before they write, so a failed allocation leaves
 * the items as they were. Copying adds the source's pointers one by one, so both arrays then point
 * at the same objects.
 */
#include "uiframework/core/base/ui_ptr_array.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace SkinUI {

CUIPtrArray::CUIPtrArray(int preallocSize) : m_ppVoid(nullptr), m_nCount(0), m_nAllocated(0) {
    if (preallocSize > 0) {
        m_ppVoid = static_cast<void**>(malloc(static_cast<size_t>(preallocSize) * sizeof(void*)));
        if (m_ppVoid) m_nAllocated = preallocSize;
    }
}

CUIPtrArray::CUIPtrArray(const CUIPtrArray& src) : m_ppVoid(nullptr), m_nCount(0), m_nAllocated(0) {
    for (int i = 0; i < src.GetSize(); ++i) Add(src.GetAt(i));
}

CUIPtrArray& CUIPtrArray::operator=(const CUIPtrArray& src) {
    // Emptying first would destroy the source of a self-assignment.
    if (this != &src) {
        Empty();
        for (int i = 0; i < src.GetSize(); ++i) Add(src.GetAt(i));
    }
    return *this;
}

CUIPtrArray::~CUIPtrArray() {
    free(m_ppVoid);
}

void CUIPtrArray::Empty() {
    free(m_ppVoid);
    m_ppVoid = nullptr;
    m_nCount = 0;
    m_nAllocated = 0;
}

void CUIPtrArray::Resize(int size) {
    Empty();
    if (size <= 0) return;
    m_ppVoid = static_cast<void**>(calloc(static_cast<size_t>(size), sizeof(void*)));
    // On failure the array stays empty, since Empty has already dropped the old items.
    if (!m_ppVoid) return;
    m_nCount = size;
    m_nAllocated = size;
}

int CUIPtrArray::Find(void* item) const {
    for (int i = 0; i < m_nCount; ++i) {
        if (m_ppVoid[i] == item) return i;
    }
    return -1;
}

bool CUIPtrArray::GrowFor(int newCount) {
    // Strictly less, so one slot stays spare: with capacity 11, the eleventh item asks for 11 and
    // the block grows to 22.
    if (newCount < m_nAllocated) return true;
    int capacity = m_nAllocated > 0 ? m_nAllocated : 11;
    if (m_nAllocated > 0) {
        if (capacity > INT_MAX / 2) return false;
        capacity *= 2;
    }
    if (static_cast<size_t>(capacity) > SIZE_MAX / sizeof(void*)) return false;
    void** block = static_cast<void**>(realloc(m_ppVoid, static_cast<size_t>(capacity) * sizeof(void*)));
    // A failed realloc keeps the old block, so pointer and capacity must stay untouched here.
    if (!block) return false;
    m_ppVoid = block;
    m_nAllocated = capacity;
    return true;
}

bool CUIPtrArray::Add(void* item) {
    if (m_nCount == INT_MAX || !GrowFor(m_nCount + 1)) return false;
    m_ppVoid[m_nCount++] = item;
    return true;
}

bool CUIPtrArray::SetAt(int index, void* item) {
    if (index < 0 || index >= m_nCount) return false;
    m_ppVoid[index] = item;
    return true;
}

bool CUIPtrArray::InsertAt(int index, void* item) {
    if (index == m_nCount) return Add(item);
    if (index < 0 || index > m_nCount) return false;
    if (!GrowFor(m_nCount + 1)) return false;
    // The ranges overlap, hence memmove.
    memmove(&m_ppVoid[index + 1], &m_ppVoid[index], static_cast<size_t>(m_nCount - index) * sizeof(void*));
    m_ppVoid[index] = item;
    ++m_nCount;
    return true;
}

bool CUIPtrArray::Remove(int index) {
    if (index < 0 || index >= m_nCount) return false;
    --m_nCount;
    // The count is already lowered: removing index 1 of 4 moves the two pointers behind it.
    memmove(&m_ppVoid[index], &m_ppVoid[index + 1], static_cast<size_t>(m_nCount - index) * sizeof(void*));
    return true;
}

void* CUIPtrArray::GetAt(int index) const {
    if (index < 0 || index >= m_nCount) return nullptr;
    return m_ppVoid[index];
}

}  // namespace SkinUI
