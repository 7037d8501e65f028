/*
 * Keeps fonts under string keys and, when full, evicts the one with the oldest use stamp, taken
 * from a clock that Find and Add advance. A font leaving the table goes through Retire, which
 * deletes it at once or, between Hold and the last Release, parks it. Each Hold needs its Release,
 * or parked fonts stay.
 */
#include "uiframework/core/paint/derived_fonts.h"

namespace SkinUI {

CDerivedFonts::~CDerivedFonts() {
    // With no holds left, Clear deletes the fonts instead of parking them.
    m_holds = 0;
    Clear();
}

void CDerivedFonts::Delete(TFontData* font) {
    if (font == nullptr) return;
    if (font->font != nullptr) ::DeleteObject(font->font);
    delete font;
}

void CDerivedFonts::Retire(TFontData* font) {
    if (m_holds == 0)
        Delete(font);
    else
        m_retired.push_back(font);
}

TFontData* CDerivedFonts::Find(const std::wstring& key) {
    auto found = m_kept.find(key);
    if (found == m_kept.end()) return nullptr;
    found->second.lastUse = ++m_clock;
    return found->second.font;
}

TFontData* CDerivedFonts::FindByHandle(HFONT font) const {
    for (const auto& kept : m_kept) {
        if (kept.second.font->font == font) return kept.second.font;
    }
    for (TFontData* retired : m_retired) {
        if (retired->font == font) return retired;
    }
    return nullptr;
}

TFontData* CDerivedFonts::Add(const std::wstring& key, TFontData* font) {
    if (font == nullptr) return nullptr;
    if (m_kept.size() >= static_cast<size_t>(kMaxKept)) {
        // Checked before evicting, since the evicted font would need a place among the retired
        // ones.
        if (m_holds > 0 && m_retired.size() >= static_cast<size_t>(kMaxRetired)) {
            Delete(font);
            ++m_refused;
            return nullptr;
        }
        auto oldest = m_kept.begin();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        Retire(oldest->second.font);
        m_kept.erase(oldest);
    }
    auto placed = m_kept.emplace(key, Entry{font, ++m_clock});
    // The font passed in is gone after this, so callers must go on with the returned pointer.
    if (!placed.second) {  // the key was there: keep the older font
        Delete(font);
        placed.first->second.lastUse = m_clock;
    }
    return placed.first->second.font;
}

void CDerivedFonts::Hold() { ++m_holds; }

void CDerivedFonts::Release() {
    if (m_holds > 0) --m_holds;
    if (m_holds > 0) return;
    for (TFontData* retired : m_retired) Delete(retired);
    m_retired.clear();
    m_refused = 0;
}

void CDerivedFonts::Clear() {
    for (auto& kept : m_kept) Retire(kept.second.font);
    m_kept.clear();
    if (m_holds == 0) {
        for (TFontData* retired : m_retired) Delete(retired);
        m_retired.clear();
    }
}

}  // namespace SkinUI
