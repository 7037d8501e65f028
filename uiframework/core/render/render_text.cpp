// Plain text: DrawTextW, or GDI+ for layered windows and managers that ask
// for it (falling back to GDI when GDI+ cannot use the font), measuring, and
// text over a background colour.
#include <cwchar>
#include <vector>

#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/argb_color.h"
#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Selects a font into a DC for the life of the object.
class FontSelection {
public:
    FontSelection(HDC dc, HFONT font) : m_dc(dc), m_old(font ? SelectObject(dc, font) : nullptr) {}
    ~FontSelection() {
        if (m_old) SelectObject(m_dc, m_old);
    }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

int HexDigit(wchar_t ch) {
    if (ch >= L'0' && ch <= L'9') return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    return -1;
}

// The character named by "&#x" and up to four hexadecimal digits; a blank or
// ";" ends the code, and so does the end of the text. False without digits.
bool ReadCharacterReference(const wchar_t* reference, wchar_t& ch) {
    const wchar_t* p = reference + 3;
    unsigned code = 0;
    int digits = 0;
    for (; digits < 4 && p[digits] && p[digits] != L' ' && p[digits] != L';'; ++digits) {
        int value = HexDigit(p[digits]);
        if (value < 0) break;
        code = code * 16 + static_cast<unsigned>(value);
    }
    if (digits == 0) return false;
    ch = static_cast<wchar_t>(code);
    return true;
}

// The GDI+ text path. False when GDI+ cannot make a font of the DC's font
// (a face only GDI knows, such as a memory font): the caller then uses GDI.
bool DrawGdiplusText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const wchar_t* text, DWORD color, UINT style) {
    Gdiplus::Font font(hDC);  // the font selected into the DC
    if (font.GetLastStatus() != Gdiplus::Ok || !font.IsAvailable()) return false;
    Gdiplus::Graphics graphics(hDC);
    if (graphics.GetLastStatus() != Gdiplus::Ok) return false;
    int hint = manager->GetTextRenderingHint();
    graphics.SetTextRenderingHint(
        static_cast<Gdiplus::TextRenderingHint>(hint >= 1 && hint <= 5 ? hint : 0));
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);

    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    if (style & DT_END_ELLIPSIS) format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    int flags = format.GetFormatFlags();
    if (style & DT_NOCLIP) flags |= Gdiplus::StringFormatFlagsNoClip;
    if (style & DT_SINGLELINE) flags |= Gdiplus::StringFormatFlagsNoWrap;
    format.SetFormatFlags(flags);
    format.SetAlignment((style & DT_CENTER)  ? Gdiplus::StringAlignmentCenter
                        : (style & DT_RIGHT) ? Gdiplus::StringAlignmentFar
                                             : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment((style & DT_VCENTER)  ? Gdiplus::StringAlignmentCenter
                            : (style & DT_BOTTOM) ? Gdiplus::StringAlignmentFar
                                                  : Gdiplus::StringAlignmentNear);

    Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.top),
                          static_cast<Gdiplus::REAL>(rc.right - rc.left),
                          static_cast<Gdiplus::REAL>(rc.bottom - rc.top));
    if (style & DT_CALCRECT) {
        Gdiplus::RectF bounds;
        if (graphics.MeasureString(text, -1, &font, layout, &format, &bounds) != Gdiplus::Ok) return false;
        rc.right = rc.left + static_cast<LONG>(bounds.Width) + 1;
        rc.bottom = rc.top + static_cast<LONG>(bounds.Height) + 1;
        return true;
    }
    Gdiplus::SolidBrush brush(Gdiplus::Color(254, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
    return graphics.DrawString(text, -1, &font, layout, &format, &brush) == Gdiplus::Ok;
}

// One plain line in an underlined font, every glyph at the advance the font
// measures. Wine sets glyphs by their own hinted advances but draws the
// underline over the measured width, so a line that DrawTextW draws is
// underlined past its last letter or stops short of it; placed by the
// measured advances (ExtTextOutW with them), letters and line agree. Lines
// with anything DrawTextW must lay out itself (prefixes, tabs, ellipses,
// wrapping, measuring) are left to it: false.
bool DrawUnderlinedLine(HDC hDC, const RECT& rc, const wchar_t* text, UINT style) {
    const UINT laidOutByDrawText =
        DT_CALCRECT | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS | DT_EXPANDTABS | DT_WORDBREAK;
    if ((style & DT_SINGLELINE) == 0 || (style & laidOutByDrawText) != 0) return false;
    const size_t length = wcslen(text);
    if (length == 0 || length > 4096 || wcschr(text, L'\t') != nullptr) return false;
    if ((style & DT_NOPREFIX) == 0 && wcschr(text, L'&') != nullptr) return false;
    std::vector<int> ends(length);
    SIZE size = {0, 0};
    if (!GetTextExtentExPointW(hDC, text, static_cast<int>(length), 0, nullptr, ends.data(), &size)) return false;
    std::vector<int> advances(length);
    for (size_t i = 0; i < length; ++i) advances[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
    int x = rc.left;
    if (style & DT_CENTER) {
        x = rc.left + (rc.right - rc.left - size.cx) / 2;
    } else if (style & DT_RIGHT) {
        x = rc.right - size.cx;
    }
    int y = rc.top;
    if (style & DT_VCENTER) {
        y = rc.top + (rc.bottom - rc.top - size.cy) / 2;
    } else if (style & DT_BOTTOM) {
        y = rc.bottom - size.cy;
    }
    const UINT oldAlign = SetTextAlign(hDC, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const BOOL drawn = ExtTextOutW(hDC, x, y, (style & DT_NOCLIP) ? 0 : ETO_CLIPPED, &rc, text,
                                   static_cast<UINT>(length), advances.data());
    SetTextAlign(hDC, oldAlign);
    return drawn != FALSE;
}

}  // namespace

void CRenderEngine::DrawPlainText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const wchar_t* text, DWORD color,
                                  int font, UINT style) {
    if (!hDC || !manager || !text) return;
    FontSelection selection(hDC, manager->GetFont(font));
    // The text is the caller's and read-only.
    style &= ~static_cast<UINT>(DT_MODIFYSTRING);

    if ((manager->IsLayered() || manager->IsUseGdiplusText()) &&
        DrawGdiplusText(hDC, manager, rc, text, color, style))
        return;

    int oldMode = SetBkMode(hDC, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hDC, ArgbToColorRef(color));
    if (const wchar_t* reference = wcsstr(text, L"&#x")) {
        wchar_t ch = 0;
        if (ReadCharacterReference(reference, ch)) DrawTextW(hDC, &ch, 1, &rc, style);
    } else {
        const TFontData* data = manager->GetFontData(font);
        if (data == nullptr || !data->underline || !DrawUnderlinedLine(hDC, rc, text, style))
            DrawTextW(hDC, text, -1, &rc, style);
    }
    SetTextColor(hDC, oldColor);
    SetBkMode(hDC, oldMode);
}

void CRenderEngine::DrawTextWithBkColor(HDC hDC, CPaintManagerUI* manager, RECT& rc, const wchar_t* text,
                                        DWORD textColor, int font, UINT style, DWORD bkColor) {
    DrawColor(hDC, rc, bkColor);
    DrawPlainText(hDC, manager, rc, text, textColor, font, style);
}

SIZE CRenderEngine::MeasureText(HDC hDC, CPaintManagerUI* manager, const wchar_t* text, int font) {
    SIZE size = {0, 0};
    if (!manager || !text) return size;
    HDC dc = hDC ? hDC : manager->GetPaintDC();
    HDC memory = nullptr;
    if (!dc) dc = memory = CreateCompatibleDC(nullptr);
    if (!dc) return size;
    {
        FontSelection selection(dc, manager->GetFont(font));
        GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
    }
    if (memory) DeleteDC(memory);
    return size;
}

}  // namespace SkinUI
