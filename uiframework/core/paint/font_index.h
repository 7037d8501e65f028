#pragma once
// CFontIndex: finds the fonts of one resource set's font map by what they
// were made with (face, size, bold, underline, italic) and by handle in
// constant time. The index is rebuilt in one pass over the map when the map
// has changed since (AddFont and RemoveAllFonts say so); the first font of a
// kind in map order is the one found, as a walk of the map would find it.
// The shared set is read from any thread that builds a window: the index
// has a lock of its own.
#include <windows.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "uiframework/core/base/string_ptr_map.h"
#include "uiframework/core/paint/font_data.h"

namespace SkinUI {

class CFontIndex {
public:
    // The key of a font's attributes.
    static std::wstring Key(const wchar_t* faceName, int size, bool bold, bool underline, bool italic);

    void Invalidate();
    TFontData* FindByAttributes(const CStdStringPtrMap& fonts, const std::wstring& key);
    TFontData* FindByHandle(const CStdStringPtrMap& fonts, HFONT font);

private:
    void RebuildIfStale(const CStdStringPtrMap& fonts);

    std::mutex m_lock;
    bool m_stale = true;
    std::unordered_map<std::wstring, TFontData*> m_byAttributes;
    std::unordered_map<HFONT, TFontData*> m_byHandle;
};

}  // namespace SkinUI
