#pragma once
// CStdStringPtrMap: the framework's hash map from texts to untyped pointers
// (not owned). Buckets are doubly linked chains; a new node goes to the head of
// its chain, and a found node moves there, so repeated lookups of one key stop
// at the first node. Its walk order (GetAt) decides the order in which the
// framework frees fonts and finds controls. Every lookup is written to the
// framework log.
//
// Each map has a lock of its own that every operation holds: a lookup moves
// the found node and so writes to the map, and the shared resource set and
// the resource registry are looked up from the UI thread and from dialogs on
// worker threads alike. A key or value handed out stays valid only as long
// as no other thread removes that entry.
#include <functional>
#include <mutex>

#include "uiframework/core/base/ui_string.h"

namespace SkinUI {

// h = h * 33 + character, from the last character to the first (32-bit,
// wrapping). A key's bucket is the hash modulo the bucket count.
unsigned HashStringKey(const wchar_t* key);

class CStdStringPtrMap {
public:
    // The bucket count is raised to at least 16; the framework asks for 83.
    explicit CStdStringPtrMap(int buckets = 83);
    ~CStdStringPtrMap();
    CStdStringPtrMap(const CStdStringPtrMap&) = delete;
    CStdStringPtrMap& operator=(const CStdStringPtrMap&) = delete;

    // Frees every node and makes `buckets` empty buckets (none below 0; no
    // minimum here).
    void Resize(int buckets = 83);
    // The value stored under the key (exact, case-sensitive), or null. With
    // moveToFront the found node becomes the head of its chain.
    void* Find(const wchar_t* key, bool moveToFront = true) const;
    // Find where there is something to find: an empty map gives null without
    // a lookup, and so without the lookup's log line, which would only say
    // that an empty map was searched. The resource and attribute lookups of
    // a skin build search maps that stay empty for most skins (styles,
    // default attributes, the other set of a two-set lookup) hundreds of
    // times per window.
    void* FindIfAny(const wchar_t* key, bool moveToFront = true) const;
    // False when there are no buckets or the key is already present.
    bool Insert(const wchar_t* key, void* value);
    // Replaces and returns the old value of an existing key; otherwise inserts
    // and returns null. With no buckets it stores nothing and returns value.
    void* Set(const wchar_t* key, void* value);
    bool Remove(const wchar_t* key);
    void RemoveAll();
    int GetSize() const;
    int GetBucketCount() const;
    // The key of the n-th node counting from the last bucket to the first and
    // along each chain from its head; null past the end.
    const wchar_t* GetAt(int index) const;
    // Visits the nodes in GetAt's order until visit(key, value) returns true
    // and gives that node's value (null when none did). A walk is no lookup:
    // it writes no log line and moves no node, and it costs one pass where
    // GetAt and Find per entry cost a pass and a logged lookup each. The map's
    // lock is held throughout: visit must not use this map.
    template <class Visit>
    void* Walk(Visit visit) const {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_aT) return nullptr;
        for (int bucket = m_nBuckets - 1; bucket >= 0; --bucket) {
            for (const TITEM* item = m_aT[bucket]; item; item = item->pNext) {
                if (visit(item->Key.GetData(), item->Data)) return item->Data;
            }
        }
        return nullptr;
    }

private:
    struct TITEM {
        CUIString Key;
        void* Data;
        TITEM* pPrev;
        TITEM* pNext;
    };

    // The helpers below expect the caller to hold m_lock (or, in the
    // destructor, to be the map's last user).
    TITEM* FindItem(const wchar_t* key, bool moveToFront) const;
    // Links a new node for a key known to be absent at the head of its chain.
    void LinkNewItem(const wchar_t* key, void* value);
    void ResizeBuckets(int buckets);
    void FreeAll();

    TITEM** m_aT;
    int m_nBuckets;
    int m_nCount;
    mutable std::mutex m_lock;
};

}  // namespace SkinUI
