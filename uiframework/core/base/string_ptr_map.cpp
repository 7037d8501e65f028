/*
 * Implements the map as an array of bucket heads with a doubly linked chain behind each. The
 * public methods take the lock once and then call private helpers that do not lock, because
 * std::mutex must not be locked twice by one thread. Lookup, insertion, replacement and removal
 * share one search, which also reorders the chain, so even a const lookup can change the order
 * GetAt reports. Changing the bucket count discards the entries instead of rehashing them.
 */
#include "uiframework/core/base/string_ptr_map.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"

namespace SkinUI {

unsigned HashStringKey(const wchar_t* key) {
    unsigned hash = 0;
    if (!key) return hash;
    // For "ab" the hash starts with b (98) and ends as 98 * 33 + 97 = 3331; with 83 buckets that
    // is slot 11.
    for (size_t i = wcslen(key); i > 0; --i) hash = hash * 33 + static_cast<unsigned>(key[i - 1]);
    return hash;
}

CStdStringPtrMap::CStdStringPtrMap(int buckets) : m_aT(nullptr), m_nBuckets(0), m_nCount(0) {
    ResizeBuckets(buckets < 16 ? 16 : buckets);
}

CStdStringPtrMap::~CStdStringPtrMap() {
    FreeAll();
}

void CStdStringPtrMap::FreeAll() {
    if (m_aT) {
        for (int bucket = m_nBuckets - 1; bucket >= 0; --bucket) {
            TITEM* item = m_aT[bucket];
            while (item) {
                // The link is read before the node that holds it is deleted.
                TITEM* next = item->pNext;
                delete item;
                item = next;
            }
        }
        free(m_aT);
    }
    m_aT = nullptr;
    m_nBuckets = 0;
    m_nCount = 0;
}

void CStdStringPtrMap::ResizeBuckets(int buckets) {
    FreeAll();
    if (buckets <= 0) return;
    m_aT = static_cast<TITEM**>(calloc(static_cast<size_t>(buckets), sizeof(TITEM*)));
    // The count is set only once the array exists; after a failed allocation it stays 0, which the
    // other methods take as a map without buckets.
    if (m_aT) m_nBuckets = buckets;
}

void CStdStringPtrMap::Resize(int buckets) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResizeBuckets(buckets);
}

void CStdStringPtrMap::RemoveAll() {
    std::lock_guard<std::mutex> lock(m_lock);
    // The count goes in by value, so it survives FreeAll setting the member to 0, and the emptied
    // map keeps its size.
    ResizeBuckets(m_nBuckets);
}

int CStdStringPtrMap::GetSize() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nCount;
}

int CStdStringPtrMap::GetBucketCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nBuckets;
}

CStdStringPtrMap::TITEM* CStdStringPtrMap::FindItem(const wchar_t* key, bool moveToFront) const {
    FrameworkLog::Write(g_frameworkLog, 3, "[INFO] %d - CStdStringPtrMap::Find_: %d, %d",
                        static_cast<int>(GetCurrentThreadId()), m_nBuckets, m_nCount);
    // This also keeps the modulo below from dividing by zero.
    if (!key || m_nBuckets == 0 || m_nCount == 0) return nullptr;
    unsigned slot = HashStringKey(key) % static_cast<unsigned>(m_nBuckets);
    for (TITEM* item = m_aT[slot]; item; item = item->pNext) {
        // The node's key, then the key searched for: both narrow texts.
        if (g_frameworkLog) {
            FrameworkLog::Write(g_frameworkLog, 3, "[INFO] %d - CStdStringPtrMap::Find: %s, %s",
                                static_cast<int>(GetCurrentThreadId()), WideToOem(item->Key.GetData()).c_str(),
                                WideToOem(key).c_str());
        }
        if (item->Key != key) continue;
        if (moveToFront && item != m_aT[slot]) {
            // The node is not the head, so it is first unhooked from its neighbours and then put
            // before the old head. In a chain A, B, C, finding C gives C, A, B.
            if (item->pPrev) item->pPrev->pNext = item->pNext;
            if (item->pNext) item->pNext->pPrev = item->pPrev;
            item->pPrev = nullptr;
            item->pNext = m_aT[slot];
            m_aT[slot]->pPrev = item;
            m_aT[slot] = item;
        }
        return item;
    }
    return nullptr;
}

void* CStdStringPtrMap::Find(const wchar_t* key, bool moveToFront) const {
    std::lock_guard<std::mutex> lock(m_lock);
    TITEM* item = FindItem(key, moveToFront);
    return item ? item->Data : nullptr;
}

void* CStdStringPtrMap::FindIfAny(const wchar_t* key, bool moveToFront) const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_nCount == 0) return nullptr;
    TITEM* item = FindItem(key, moveToFront);
    return item ? item->Data : nullptr;
}

bool CStdStringPtrMap::Insert(const wchar_t* key, void* value) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!key || m_nBuckets == 0) return false;
    // A refused insert still moves the existing node to the front of its chain.
    if (FindItem(key, true)) return false;
    LinkNewItem(key, value);
    return true;
}

void CStdStringPtrMap::LinkNewItem(const wchar_t* key, void* value) {
    unsigned slot = HashStringKey(key) % static_cast<unsigned>(m_nBuckets);
    TITEM* item = new TITEM;
    item->Key = key;
    item->Data = value;
    item->pPrev = nullptr;
    item->pNext = m_aT[slot];
    // The old head needs its back link, since unhooking a node relies on pPrev.
    if (item->pNext) item->pNext->pPrev = item;
    m_aT[slot] = item;
    ++m_nCount;
}

void* CStdStringPtrMap::Set(const wchar_t* key, void* value) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Returning the caller's own value tells this case apart from an insert, which returns null.
    if (m_nBuckets == 0) return value;
    TITEM* item = FindItem(key, true);
    if (item) {
        void* old = item->Data;
        item->Data = value;
        return old;
    }
    // The lookup above has just shown the key absent.
    if (key) LinkNewItem(key, value);
    return nullptr;
}

bool CStdStringPtrMap::Remove(const wchar_t* key) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The search has moved the node to the head of its chain, so the slot itself normally gets the
    // new first node.
    TITEM* item = FindItem(key, true);
    if (!item) return false;
    unsigned slot = HashStringKey(key) % static_cast<unsigned>(m_nBuckets);
    if (item->pPrev) {
        item->pPrev->pNext = item->pNext;
    } else {
        m_aT[slot] = item->pNext;
    }
    if (item->pNext) item->pNext->pPrev = item->pPrev;
    delete item;
    --m_nCount;
    return true;
}

const wchar_t* CStdStringPtrMap::GetAt(int index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_aT || index < 0 || m_nCount == 0) return nullptr;
    int position = 0;
    for (int bucket = m_nBuckets - 1; bucket >= 0; --bucket) {
        for (TITEM* item = m_aT[bucket]; item; item = item->pNext) {
            // The pointer is into the node's own key, so removing the entry or resizing the map
            // ends its life.
            if (position == index) return item->Key.GetData();
            ++position;
        }
    }
    return nullptr;
}

}  // namespace SkinUI
