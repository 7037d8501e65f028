/*
 * Answers font lookups by attributes or GDI handle from two hash tables built from the resource
 * map. Invalidate only marks them stale, and the next lookup rebuilds both under the lock; without
 * that call after a change to the map, lookups keep returning the old pointers.
 */
#include "uiframework/core/paint/font_index.h"

namespace SkinUI {

// Size 12, bold, face Arial gives 12b--Arial; the fixed three flag places keep size and face
// apart.
std::wstring CFontIndex::Key(const wchar_t* faceName, int size, bool bold, bool underline, bool italic) {
    std::wstring key = std::to_wstring(size);
    key += bold ? L'b' : L'-';
    key += underline ? L'u' : L'-';
    key += italic ? L'i' : L'-';
    if (faceName != nullptr) key += faceName;
    return key;
}

void CFontIndex::Invalidate() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stale = true;
}

void CFontIndex::RebuildIfStale(const CStdStringPtrMap& fonts) {
    if (!m_stale) return;
    m_byAttributes.clear();
    m_byHandle.clear();
    fonts.Walk([this](const wchar_t*, void* value) {
        TFontData* data = static_cast<TFontData*>(value);
        if (data == nullptr) return false;
        // When two fonts share their attributes, the first one walked wins, as emplace leaves an
        // existing key alone.
        m_byAttributes.emplace(Key(data->faceName.GetData(), data->size, data->bold, data->underline, data->italic),
                               data);
        if (data->font != nullptr) m_byHandle.emplace(data->font, data);
        return false;
    });
    m_stale = false;
}

TFontData* CFontIndex::FindByAttributes(const CStdStringPtrMap& fonts, const std::wstring& key) {
    std::lock_guard<std::mutex> guard(m_lock);
    RebuildIfStale(fonts);
    auto found = m_byAttributes.find(key);
    return found != m_byAttributes.end() ? found->second : nullptr;
}

TFontData* CFontIndex::FindByHandle(const CStdStringPtrMap& fonts, HFONT font) {
    std::lock_guard<std::mutex> guard(m_lock);
    RebuildIfStale(fonts);
    auto found = m_byHandle.find(font);
    return found != m_byHandle.end() ? found->second : nullptr;
}

}  // namespace SkinUI
