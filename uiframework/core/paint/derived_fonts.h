#pragma once
// CDerivedFonts: the fonts a window's tagged text derives (the bold, italic
// and underlined variants of a font, faces no font id names), owned by its
// paint manager. Found by their attributes in constant time; at most
// kMaxKept are kept, the least recently used going first. A font may still
// be selected or on the renderer's font stack while a drawing is under way
// (Hold): one that goes then is retired and deleted when the last drawing
// ends; with kMaxRetired retired fonts no further font is made until then.
// UI thread of the window.
#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "uiframework/core/paint/font_data.h"

namespace SkinUI {

class CDerivedFonts {
public:
    enum { kMaxKept = 64, kMaxRetired = 64 };

    CDerivedFonts() = default;
    ~CDerivedFonts();
    CDerivedFonts(const CDerivedFonts&) = delete;
    CDerivedFonts& operator=(const CDerivedFonts&) = delete;

    TFontData* Find(const std::wstring& key);
    TFontData* FindByHandle(HFONT font) const;
    // Keeps a new font under its key (it owns it from now on); null, with the
    // font deleted, when no room can be made before the drawings end.
    TFontData* Add(const std::wstring& key, TFontData* font);
    // A drawing that may hold derived fonts begins or ends.
    void Hold();
    void Release();
    // Deletes every font (retired, when a drawing holds them).
    void Clear();
    // Kept and retired fonts alive.
    size_t GetCount() const { return m_kept.size() + m_retired.size(); }
    // Fonts refused since the drawings began (the first is worth a log line).
    int GetRefusedCount() const { return m_refused; }

private:
    struct Entry {
        TFontData* font;
        unsigned long long lastUse;
    };
    void Retire(TFontData* font);
    static void Delete(TFontData* font);

    std::unordered_map<std::wstring, Entry> m_kept;
    std::vector<TFontData*> m_retired;
    unsigned long long m_clock = 0;
    int m_holds = 0;
    int m_refused = 0;
};

}  // namespace SkinUI
