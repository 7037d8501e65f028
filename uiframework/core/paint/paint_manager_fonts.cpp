// The paint manager's fonts: registered fonts by id, the default fonts, fonts
// derived while drawing tagged text, and font files of the skin.
#include <cwchar>
#include <string>
#include <vector>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/skin_file_source.h"

namespace SkinUI {

namespace {

// Gives the key under which the font maps hold an id, its plain decimal text, so 7 becomes "7".
// AddFont and the lookup by id both build keys here and so always agree.
CUIString FontKey(int id) {
    CUIString key;
    key.FormatShort(L"%d", id);
    return key;
}

// Deletes each GDI font with its record, then empties the map. The map holds untyped pointers, so
// the records have to be freed through the walk while they can still be reached. The set's
// defaultFont is not in the map and stays.
void FreeFonts(TResourceSet& set) {
    set.fonts.Walk([](const wchar_t*, void* value) {
        TFontData* data = static_cast<TFontData*>(value);
        if (data && data->font) DeleteObject(data->font);
        delete data;
        return false;
    });
    set.fonts.RemoveAll();
    // The index answers lookups over this map, so it must not go on using records that were just
    // deleted.
    set.fontIndex.Invalidate();
}

// Limits the magnitude and keeps the sign, because the sign survives into lfHeight and changes its
// meaning there.
int ClampFontSize(int size) {
    if (size > CPaintManagerUI::kMaxFontSize) return CPaintManagerUI::kMaxFontSize;
    if (size < -CPaintManagerUI::kMaxFontSize) return -CPaintManagerUI::kMaxFontSize;
    return size;
}

// The face a font was made with: the given one (cut to what LOGFONT holds),
// else the stock font's.
CUIString EffectiveFace(const wchar_t* faceName) {
    // LF_FACESIZE is 32 with the terminator, so a 40-character name is recorded by its first 31,
    // the same cut CreateScaledFont makes.
    if (faceName && *faceName) return CUIString(faceName, static_cast<int>(wcsnlen(faceName, LF_FACESIZE - 1)));
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    return CUIString(lf.lfFaceName);
}

// The record of a font just made, under the face it was made with.
TFontData MakeFontData(HFONT font, const wchar_t* faceName, int size, bool bold, bool underline, bool italic) {
    // The size is stored as given, so callers clamp it first; otherwise lookups, which clamp
    // theirs, would not find the record.
    TFontData data;
    data.font = font;
    data.faceName = EffectiveFace(faceName);
    data.size = size;
    data.bold = bold;
    data.underline = underline;
    data.italic = italic;
    return data;
}

TFontData* NewFontData(HFONT font, const wchar_t* faceName, int size, bool bold, bool underline, bool italic) {
    return new TFontData(MakeFontData(font, faceName, size, bold, underline, italic));
}

}  // namespace

// Starts from the stock GUI font, so whatever is not set here, such as the weight of a font that
// is not bold, comes from it. The caller owns the returned handle.
HFONT CPaintManagerUI::CreateScaledFont(const wchar_t* faceName, int size, bool bold, bool underline,
                                        bool italic) {
    size = ClampFontSize(size);
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    if (faceName && *faceName) {
        wcsncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
        // wcsncpy writes no terminator when the name fills the count.
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative lfHeight asks for a character height, a positive one for a cell height. With a
    // scale of 100%, size 12 gives -12.
    lf.lfHeight = -GetDpiScaler()->Scale(size);
    if (bold) lf.lfWeight = FW_BOLD;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfItalic = italic ? TRUE : FALSE;
    return CreateFontIndirectW(&lf);
}

// Fills in the metrics once: a tmHeight other than 0 marks them as done. When no DC can be had
// they stay empty, and the next call tries again.
void CPaintManagerUI::MeasureFont(TFontData* data) {
    if (!data || !data->font || data->metrics.tmHeight != 0) return;
    // Before the window exists a screen-compatible DC measures the same.
    HDC dc = m_hDcPaint;
    HDC memory = nullptr;
    if (!dc) dc = memory = CreateCompatibleDC(nullptr);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, data->font);
    GetTextMetricsW(dc, &data->metrics);
    // The font must not stay selected, since its owner may delete it later and a DC should not
    // hold it then.
    SelectObject(dc, old);
    if (memory) DeleteDC(memory);
}

// Registers a font under an id, replacing the one there. The new font is created first, so a
// failed creation leaves the old one in place. The set owns the returned handle; handles obtained
// earlier for the same id die with the old record.
HFONT CPaintManagerUI::AddFont(int id, const wchar_t* faceName, int size, bool bold, bool underline, bool italic,
                               bool shared) {
    size = ClampFontSize(size);
    HFONT font = CreateScaledFont(faceName, size, bold, underline, italic);
    if (!font) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] AddFont: cannot create font %d [%s]", id,
                            WideToAnsi(faceName).c_str());
        return nullptr;
    }
    TFontData* data = NewFontData(font, faceName, size, bold, underline, italic);
    if (m_hDcPaint) MeasureFont(data);

    TResourceSet& set = StoreSet(shared);
    CStdStringPtrMap& fonts = set.fonts;
    set.fontIndex.Invalidate();
    CUIString key = FontKey(id);
    if (TFontData* old = static_cast<TFontData*>(fonts.Find(key.GetData()))) {
        if (old->font) DeleteObject(old->font);
        delete old;
        fonts.Remove(key.GetData());
    }
    if (!fonts.Insert(key.GetData(), data)) {
        DeleteObject(font);
        delete data;
        return nullptr;
    }
    return font;
}

// The window's own fonts hide shared ones with the same id. A negative id finds nothing, so
// GetFont(-1) gives the default font.
TFontData* CPaintManagerUI::FindFontData(int id) {
    if (id < 0) return nullptr;
    const CUIString key = FontKey(id);
    TFontData* data = static_cast<TFontData*>(m_ResInfo.fonts.FindIfAny(key.GetData()));
    return data ? data : static_cast<TFontData*>(GetSharedResources().fonts.FindIfAny(key.GetData()));
}

HFONT CPaintManagerUI::GetFont(int id) {
    if (TFontData* data = FindFontData(id)) return data->font;
    return GetDefaultFontData()->font;
}

// Looks in the window's fonts, then the shared ones, then those derived while drawing, so a
// registered font is preferred to a derived one with the same attributes.
TFontData* CPaintManagerUI::FindFontData(const wchar_t* faceName, int size, bool bold, bool underline,
                                         bool italic) {
    // Fonts are kept under the face they were made with: an empty face asks
    // for the stock one, a long face for its first 31 characters.
    const CUIString face = EffectiveFace(faceName);
    const std::wstring key = CFontIndex::Key(face.GetData(), ClampFontSize(size), bold, underline, italic);
    TFontData* data = m_ResInfo.fontIndex.FindByAttributes(m_ResInfo.fonts, key);
    if (!data) data = GetSharedResources().fontIndex.FindByAttributes(GetSharedResources().fonts, key);
    return data ? data : m_derivedFonts.Find(key);
}

TFontData* CPaintManagerUI::FindFontData(HFONT font) {
    TFontData* data = m_ResInfo.fontIndex.FindByHandle(m_ResInfo.fonts, font);
    if (!data) data = GetSharedResources().fontIndex.FindByHandle(GetSharedResources().fonts, font);
    return data ? data : m_derivedFonts.FindByHandle(font);
}

// Unlike GetFont, returns null when nothing matches instead of falling back to the default font.
HFONT CPaintManagerUI::FindFont(const wchar_t* faceName, int size, bool bold, bool underline, bool italic) {
    TFontData* data = FindFontData(faceName, size, bold, underline, italic);
    return data ? data->font : nullptr;
}

TFontData* CPaintManagerUI::GetFontData(int id) {
    TFontData* data = FindFontData(id);
    if (!data) return GetDefaultFontData();
    MeasureFont(data);
    return data;
}

TFontData* CPaintManagerUI::GetFontData(HFONT font) {
    TFontData* data = FindFontData(font);
    if (!data) return GetDefaultFontData();
    MeasureFont(data);
    return data;
}

TFontData* CPaintManagerUI::GetDefaultFontData() {
    // An empty face name means the window has no default of its own. SetDefaultFont never leaves
    // it empty for an empty argument, as it records the stock font's name then.
    TFontData* data = m_ResInfo.defaultFont.faceName.IsEmpty() ? &GetSharedResources().defaultFont
                                                               : &m_ResInfo.defaultFont;
    MeasureFont(data);
    return data;
}

void CPaintManagerUI::SetDefaultFont(const wchar_t* faceName, int size, bool bold, bool underline, bool italic,
                                     bool shared) {
    size = ClampFontSize(size);
    HFONT font = CreateScaledFont(faceName, size, bold, underline, italic);
    if (!font) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] SetDefaultFont: cannot create font [%s]",
                            WideToAnsi(faceName).c_str());
        return;
    }
    TFontData& data = shared ? GetSharedResources().defaultFont : m_ResInfo.defaultFont;
    if (data.font) DeleteObject(data.font);
    // The whole record is replaced, metrics included, so the old font's measurements are not kept
    // for the new one.
    data = MakeFontData(font, faceName, size, bold, underline, italic);
    if (m_hDcPaint) MeasureFont(&data);
}

// Reuses any font with these attributes before making one, and returns it measured. Null means
// that the font could not be created or that m_derivedFonts refused it, so callers need a
// fallback.
TFontData* CPaintManagerUI::GetDerivedFont(const wchar_t* faceName, int size, bool bold, bool underline,
                                           bool italic) {
    size = ClampFontSize(size);
    if (TFontData* found = FindFontData(faceName, size, bold, underline, italic)) {
        MeasureFont(found);
        return found;
    }
    HFONT font = CreateScaledFont(faceName, size, bold, underline, italic);
    if (!font) return nullptr;
    TFontData* data = NewFontData(font, faceName, size, bold, underline, italic);
    // The key uses the recorded face, not the argument, because FindFontData searches by that
    // form; an empty or overlong name would otherwise be missed next time.
    data = m_derivedFonts.Add(CFontIndex::Key(data->faceName.GetData(), size, bold, underline, italic), data);
    if (!data) {
        // Only the first refusal is logged, so a text with many fonts doesn't flood the log.
        if (m_derivedFonts.GetRefusedCount() == 1)
            FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] GetDerivedFont: more than %d fonts in one drawing [%s]",
                                static_cast<int>(CDerivedFonts::kMaxKept + CDerivedFonts::kMaxRetired),
                                WideToAnsi(faceName).c_str());
        return nullptr;
    }
    MeasureFont(data);
    return data;
}

bool CPaintManagerUI::LoadFontFile(const wchar_t* path) {
    std::vector<unsigned char> bytes;
    SkinFileStatus status = CSkinFileSource::ReadSkinFileOrPath(path, 0, bytes);
    if (status != SKINFILE_OK) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] LoadFontFile: cannot read [%s], status=[%d]",
                            WideToAnsi(path).c_str(), static_cast<int>(status));
        return false;
    }
    DWORD count = 0;
    // The system copies the font data, so the buffer may go when this method returns. The handle
    // is kept because it is what removes the fonts again.
    HANDLE handle = AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &count);
    if (!handle) {
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] LoadFontFile: no font in [%s]", WideToAnsi(path).c_str());
        return false;
    }
    m_aFonts.Add(handle);
    return true;
}

// Clearing the window's fonts drops the derived ones too; clearing the shared set leaves both
// alone. Default fonts and loaded font files stay in either case.
void CPaintManagerUI::RemoveAllFonts(bool shared) {
    if (shared) {
        FreeFonts(GetSharedResources());
        return;
    }
    FreeFonts(m_ResInfo);
    m_derivedFonts.Clear();
}

}  // namespace SkinUI
