#pragma once
// CUIPtrArray: the framework's growable array of untyped pointers. It never
// owns what its items point to; emptying or destroying it frees only its block.
// Not locked.

namespace SkinUI {

class CUIPtrArray {
public:
    explicit CUIPtrArray(int preallocSize = 0);  // no block when 0
    CUIPtrArray(const CUIPtrArray& src);          // adds every item of src in order
    CUIPtrArray& operator=(const CUIPtrArray& src);
    ~CUIPtrArray();

    void Empty();              // frees the block: count and capacity 0
    void Resize(int size);     // discards the items and makes size null items
    bool IsEmpty() const { return m_nCount == 0; }
    int Find(void* item) const;  // first index holding this pointer, or -1
    // Appends; false, array unchanged, when memory runs out.
    bool Add(void* item);
    bool SetAt(int index, void* item);     // false outside 0..count-1
    bool InsertAt(int index, void* item);  // appends at count; false outside 0..count
    bool Remove(int index);                // shifts the rest down; false outside 0..count-1
    int GetSize() const { return m_nCount; }
    int GetCapacity() const { return m_nAllocated; }
    void* GetAt(int index) const;  // null outside 0..count-1
    // Unchecked: the index must lie in 0..count-1.
    void* operator[](int index) const { return m_ppVoid[index]; }

private:
    // Makes room for a new count; the block doubles (11 items the first time)
    // whenever the count reaches the capacity, so one free slot stays after an
    // addition.
    bool GrowFor(int newCount);

    void** m_ppVoid;
    int m_nCount;
    int m_nAllocated;
};

}  // namespace SkinUI
