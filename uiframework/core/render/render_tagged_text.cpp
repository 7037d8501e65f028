// Tagged text: a small inline markup of bold, italic, underline, fonts,
// colours, links, inline images, paragraphs, line breaks and selection, laid
// out line by line. While drawing, each line is laid out once to learn its
// height and width, then drawn from the same starting state.
#include <cwchar>
#include <cwctype>
#include <vector>

#include "uiframework/core/base/clamped_math.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/argb_color.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/render/tagged_text_seams.h"

namespace SkinUI {

namespace {

bool IsOpenBracket(wchar_t ch) {
    return ch == L'<' || ch == L'{';
}

bool IsCloseBracket(wchar_t ch) {
    return ch == L'>' || ch == L'}';
}

struct Tag {
    bool closing = false;
    wchar_t letter = 0;
    CUIString argument;
    const wchar_t* end = nullptr;  // just after the tag
};

// A tag at p: a bracket, an optional slash, one lower-case letter, then (for
// an opening tag) a blank or a closing bracket; the argument runs to the
// closing bracket, or to the end of the text when there is none.
bool ReadTag(const wchar_t* p, Tag& tag) {
    if (!IsOpenBracket(p[0])) return false;
    const wchar_t* q = p + 1;
    tag.closing = *q == L'/';
    if (tag.closing) ++q;
    if (*q < L'a' || *q > L'z') return false;
    tag.letter = *q++;
    if (tag.closing) {
        if (!IsCloseBracket(*q)) return false;
        tag.argument.Empty();
        tag.end = q + 1;
        return true;
    }
    if (*q != L' ' && !IsCloseBracket(*q)) return false;
    while (*q == L' ') ++q;
    const wchar_t* start = q;
    while (*q && !IsCloseBracket(*q)) ++q;
    tag.argument.Assign(start, static_cast<int>(q - start));
    tag.end = *q ? q + 1 : q;
    return true;
}

// "<{>", "<}>", "{<}" and "{>}" print the bracket they enclose.
bool IsEscape(const wchar_t* p) {
    return (p[0] == L'<' && (p[1] == L'{' || p[1] == L'}') && p[2] == L'>') ||
           (p[0] == L'{' && (p[1] == L'<' || p[1] == L'>') && p[2] == L'}');
}

bool IsRawEnd(const wchar_t* p) {
    return IsOpenBracket(p[0]) && p[1] == L'/' && p[2] == L'r' && IsCloseBracket(p[3]);
}

// Where a wrapped line may end: after a blank, other non-letters, or an
// ideograph (scripts that put no blanks between words).
bool IsBreakAfter(wchar_t ch) {
    return ch == L' ' || ch >= 0x2E80 || !iswalnum(ch);
}

int ReadInt(const wchar_t* text) {
    long value = 0;
    ReadNumberList(text, &value, 1);
    return static_cast<int>(value);
}

// The pen's moves and heights that tags set are kept within this bound, so
// that sums with them stay far from the ends of the int range.
const int kPenBound = 1 << 28;

int ReadPenValue(const wchar_t* text) { return ClampToRange(ReadInt(text), -kPenBound, kPenBound); }

// A run of plain characters is laid out in pieces of at most a few lines'
// worth, but never fewer than kMinPiece characters: a run may be the whole
// text, and every line would otherwise scan and measure all the rest of it.
const int kMinPiece = 64;
const int kMaxPiece = 16384;

int LineGap(const TFontData* font) {
    return font->metrics.tmHeight + font->metrics.tmExternalLeading;
}

// What tags push, at most kMaxDepth deep: deeper pushes are only counted,
// so that their closing tags pop nothing that is really there. Every line
// starts from a copy of the stacks, so their size must not follow the text.
template <class T>
class TagStack {
public:
    enum { kMaxDepth = 64 };
    bool Empty() const { return m_items.empty(); }
    const T& Top() const { return m_items.back(); }
    void Push(const T& item) {
        if (m_items.size() < static_cast<size_t>(kMaxDepth) && m_overflow == 0)
            m_items.push_back(item);
        else
            ++m_overflow;
    }
    void Pop() {
        if (m_overflow > 0)
            --m_overflow;
        else if (!m_items.empty())
            m_items.pop_back();
    }

private:
    std::vector<T> m_items;
    int m_overflow = 0;
};

// Everything that a line starts from and that the drawing pass restores.
struct TextState {
    TagStack<TFontData*> fonts;
    TagStack<DWORD> colors;
    TagStack<int> paragraphs;
    bool raw = false;
    bool selected = false;
    bool inLink = false;
    POINT linkStart = {0, 0};
    CUIString linkText;
    int linkIndex = 0;
};

struct LineResult {
    const wchar_t* next = nullptr;
    int height = 0;
    int endX = 0;
    bool stop = false;  // the text was cut with an ellipsis
};

class TaggedText {
public:
    TaggedText(HDC dc, CPaintManagerUI* manager, const RECT& rc, DWORD color, int font, UINT style,
               RECT* linkRects, CUIString* linkTexts, int linkSlots)
        : m_dc(dc),
          m_pm(manager),
          m_rc(rc),
          m_color(color),
          m_baseFont(manager->GetFontData(font)),
          m_style(style),
          m_linkRects(linkRects),
          m_linkTexts(linkTexts),
          m_linkSlots(linkRects && linkTexts ? linkSlots : 0) {
        if (m_linkSlots > 0) {
            // The hovered link of the previous paint, by its text.
            POINT mouse = manager->GetMousePos();
            for (int i = 0; i < m_linkSlots; ++i) {
                if (PtInRect(&m_linkRects[i], mouse)) {
                    m_hoverText = m_linkTexts[i];
                    m_hover = true;
                    break;
                }
            }
        }
    }

    // Lays out (and unless measuring, draws) the whole text; returns the
    // links found.
    int Run(const wchar_t* text, bool measureOnly, RECT& extent);

private:
    TFontData* Font(const TextState& st) const { return st.fonts.Empty() ? m_baseFont : st.fonts.Top(); }
    DWORD Color(const TextState& st) const { return st.colors.Empty() ? m_color : st.colors.Top(); }
    int Paragraph(const TextState& st) const { return st.paragraphs.Empty() ? 0 : st.paragraphs.Top(); }
    bool SingleLine() const { return (m_style & DT_SINGLELINE) != 0; }

    // Selecting a font costs more than a tag (Wine looks its settings up
    // anew), and tags often leave the font as it was.
    void Select(const TFontData* font) {
        if (font->font == m_selected) return;
        GetTaggedTextSeams().select(m_dc, font->font);
        m_selected = font->font;
    }

    void Apply(const TextState& st) {
        Select(Font(st));
        SetTextColor(m_dc, ArgbToColorRef(Color(st)));
        SetBkMode(m_dc, st.selected ? OPAQUE : TRANSPARENT);
    }

    TFontData* Variant(const TFontData* font, bool bold, bool underline, bool italic) {
        return m_pm->GetDerivedFont(font->faceName.GetData(), font->size, bold, underline, italic);
    }

    // The measuring pass lets a line grow to the paragraph gap plus the font's line gap.
    void GrowLine(const TextState& st, const TFontData* font, int& lineHeight, bool fixed) const {
        if (!fixed && Paragraph(st) + LineGap(font) > lineHeight) lineHeight = Paragraph(st) + LineGap(font);
    }

    // A font that cannot be had is the current one again, so that the
    // closing tag still pairs with its push. A push past the stack's depth
    // is only counted and changes no font: the text goes on in the font
    // on top, with nothing to select.
    void PushFont(TextState& st, TFontData* font, int& lineHeight, bool fixed) {
        if (!font) font = Font(st);
        st.fonts.Push(font);
        Select(Font(st));
        GrowLine(st, Font(st), lineHeight, fixed);
    }

    void PopFont(TextState& st, int& x, int& lineHeight, bool fixed) {
        TFontData* popped = Font(st);
        st.fonts.Pop();
        TFontData* now = Font(st);
        if (popped->italic && !now->italic) {
            // The italic overhang of the last glyph.
            ABC abc = {};
            if (GetCharABCWidthsW(m_dc, L' ', L' ', &abc)) x += abc.abcC / 2;
        }
        Select(now);
        GrowLine(st, now, lineHeight, fixed);
    }

    // How many characters of a run are laid out at once from x.
    int PieceLength(const TextState& st, int x) const {
        const long long room = static_cast<long long>(m_rc.right) - x;
        const long long average = Font(st)->metrics.tmAveCharWidth > 0 ? Font(st)->metrics.tmAveCharWidth : 1;
        return ClampToRange(kMinPiece + 4 * (room > 0 ? room : 0) / average, kMinPiece, kMaxPiece);
    }

    TFontData* ParseFont(const CUIString& argument);
    TImageData* ParseImage(const CUIString& argument, int& count, int& index);
    LineResult RunLine(TextState& st, const wchar_t* p, int y, int lineHeight, int xOffset, bool draw,
                       bool firstPass);
    // A run of characters: how many fit from x; false when the line ends
    // after it. Draws them when drawing.
    bool PlaceRun(TextState& st, const wchar_t* run, int length, int& consumed, int& x, int y, int lineHeight,
                  int xOffset, bool draw, bool& stop);

    HDC m_dc;
    CPaintManagerUI* m_pm;
    RECT m_rc;
    DWORD m_color;
    TFontData* m_baseFont;
    UINT m_style;
    RECT* m_linkRects;
    CUIString* m_linkTexts;
    int m_linkSlots;
    CUIString m_hoverText;
    bool m_hover = false;
    bool m_lastLine = false;  // no further line fits below the present one
    HFONT m_selected = nullptr;  // the font the DC holds
};

TFontData* TaggedText::ParseFont(const CUIString& argument) {
    const wchar_t* p = argument.GetData();
    if (*p >= L'0' && *p <= L'9') return m_pm->GetFontData(ReadInt(p));
    const wchar_t* faceEnd = p;
    while (*faceEnd && *faceEnd != L' ') ++faceEnd;
    CUIString face(p, static_cast<int>(faceEnd - p));
    int size = 10;
    bool bold = false, underline = false, italic = false;
    p = faceEnd;
    while (*p) {
        while (*p == L' ') ++p;
        const wchar_t* wordEnd = p;
        while (*wordEnd && *wordEnd != L' ') ++wordEnd;
        CUIString word(p, static_cast<int>(wordEnd - p));
        if (!word.IsEmpty() && word.GetAt(0) >= L'0' && word.GetAt(0) <= L'9') {
            size = ReadInt(word.GetData());
        } else if (word.CompareNoCase(L"bold") == 0) {
            bold = true;
        } else if (word.CompareNoCase(L"underline") == 0) {
            underline = true;
        } else if (word.CompareNoCase(L"italic") == 0) {
            italic = true;
        }
        p = wordEnd;
    }
    return m_pm->GetDerivedFont(face.GetData(), size, bold, underline, italic);
}

TImageData* TaggedText::ParseImage(const CUIString& argument, int& count, int& index) {
    CUIString name;
    CUIString type;
    const wchar_t* p = argument.GetData();
    if (argument.Find(L"file='") >= 0 || argument.Find(L"res='") >= 0) {
        // key='value' pairs, then the numbers.
        for (;;) {
            while (*p == L' ') ++p;
            const wchar_t* keyEnd = p;
            while (*keyEnd && *keyEnd != L'=' && *keyEnd != L' ') ++keyEnd;
            if (keyEnd[0] != L'=' || keyEnd[1] != L'\'') break;
            const wchar_t* value = keyEnd + 2;
            const wchar_t* valueEnd = value;
            while (*valueEnd && *valueEnd != L'\'') ++valueEnd;
            if (!*valueEnd) break;
            CUIString key(p, static_cast<int>(keyEnd - p));
            CUIString text(value, static_cast<int>(valueEnd - value));
            if (key == L"file" || key == L"res") name = text;
            if (key == L"restype") type = text;
            p = valueEnd + 1;
        }
    } else {
        const wchar_t* nameEnd = p;
        while (*nameEnd && *nameEnd != L' ') ++nameEnd;
        name.Assign(p, static_cast<int>(nameEnd - p));
        p = nameEnd;
    }
    while (*p == L' ') ++p;
    long numbers[2];
    ReadNumberList(p, numbers, 2);
    count = numbers[0] >= 1 ? static_cast<int>(numbers[0]) : 1;
    index = numbers[1] >= 0 && numbers[1] < count ? static_cast<int>(numbers[1]) : 0;
    if (name.IsEmpty()) return nullptr;
    return m_pm->GetOrLoadImage(name.GetData(), type.IsEmpty() ? nullptr : type.GetData(), 0);
}

bool TaggedText::PlaceRun(TextState& st, const wchar_t* run, int length, int& consumed, int& x, int y,
                          int lineHeight, int xOffset, bool draw, bool& stop) {
    const bool lineStart = x == m_rc.left;
    const int room = m_rc.right - x;
    int fit = 0;
    SIZE size = {};
    const auto measure = GetTaggedTextSeams().measure;
    measure(m_dc, run, length, room > 0 ? room : 0, &fit, nullptr, &size);
    if (fit > length) fit = length;
    bool lineEnds = false;
    bool skipBlank = false;
    int n = length;
    SIZE dots = {};  // the width of "..." once the run is cut with it
    if (fit < length) {
        lineEnds = true;
        const bool lastLine = SingleLine() || !(m_style & DT_WORDBREAK) || m_lastLine;
        if ((m_style & DT_END_ELLIPSIS) && lastLine) {
            // Cut the run so that "..." fits after it, and stop there.
            GetTextExtentPoint32W(m_dc, L"...", 3, &dots);
            n = 0;
            measure(m_dc, run, length, room - dots.cx > 0 ? room - dots.cx : 0, &n, nullptr, &size);
            if (n > length) n = length;
            stop = true;
        } else if ((m_style & DT_WORDBREAK) && run[fit] == L' ') {
            // The line ends at a blank: it is taken along but takes no room.
            n = fit;
            skipBlank = true;
        } else if (m_style & DT_WORDBREAK) {
            n = 0;
            for (int i = fit - 1; i >= 0; --i) {
                if (IsBreakAfter(run[i])) {
                    n = i + 1;
                    break;
                }
            }
            if (n == 0 && lineStart) n = fit > 0 ? fit : 1;
        } else {
            n = fit;
            if (n == 0 && lineStart) n = 1;
        }
    }
    SIZE extent = {};
    if (n > 0) measure(m_dc, run, n, 0, nullptr, nullptr, &extent);
    const TFontData* font = Font(st);
    const int top = y + lineHeight - LineGap(font);
    if (draw && n > 0) TextOutW(m_dc, x + xOffset, top, run, n);
    x += extent.cx;
    if (stop) {
        if (draw) TextOutW(m_dc, x + xOffset, top, L"...", 3);
        x += dots.cx;
    }
    consumed = n + (skipBlank ? 1 : 0);
    return lineEnds;
}

LineResult TaggedText::RunLine(TextState& st, const wchar_t* p, int y, int lineHeight, int xOffset, bool draw,
                               bool firstPass) {
    // The drawing pass keeps the height the measuring pass found.
    const bool fixed = draw;
    int x = m_rc.left;
    LineResult result;
    Tag tag;
    while (*p && !result.stop) {
        if (*p == L'\n') {
            ++p;
            break;
        }
        if (st.raw && IsRawEnd(p)) {
            st.raw = false;
            p += 4;
            continue;
        }
        if (!st.raw && IsEscape(p)) {
            int consumed = 0;
            bool ends = PlaceRun(st, p + 1, 1, consumed, x, y, lineHeight, xOffset, draw, result.stop);
            if (consumed) p += 3;
            if (ends) break;
            continue;
        }
        if (!st.raw && ReadTag(p, tag)) {
            bool endLine = false;
            bool consume = true;
            if (!tag.closing) {
                switch (tag.letter) {
                case L'a': {
                    if (firstPass && st.linkIndex < m_linkSlots) m_linkTexts[st.linkIndex] = tag.argument;
                    DWORD color = m_color ? m_color : m_pm->GetDefaultLinkFontColor();
                    if (m_hover && m_hoverText == tag.argument) color = m_pm->GetDefaultLinkHoverFontColor();
                    st.colors.Push(color);
                    SetTextColor(m_dc, ArgbToColorRef(color));
                    TFontData* font = Font(st);
                    if (!font->underline) PushFont(st, Variant(font, font->bold, true, font->italic), lineHeight, fixed);
                    st.inLink = true;
                    st.linkStart.x = x;
                    st.linkStart.y = y;
                    st.linkText = tag.argument;
                    break;
                }
                case L'b': {
                    TFontData* font = Font(st);
                    if (!font->bold) PushFont(st, Variant(font, true, font->underline, font->italic), lineHeight, fixed);
                    break;
                }
                case L'c':
                    st.colors.Push(ReadColorValue(tag.argument.GetData()));
                    SetTextColor(m_dc, ArgbToColorRef(Color(st)));
                    break;
                case L'f':
                    PushFont(st, ParseFont(tag.argument), lineHeight, fixed);
                    break;
                case L'i': {
                    if (tag.argument.IsEmpty()) {
                        TFontData* font = Font(st);
                        if (!font->italic) PushFont(st, Variant(font, font->bold, font->underline, true), lineHeight, fixed);
                        break;
                    }
                    int count = 1, index = 0;
                    TImageData* image = ParseImage(tag.argument, count, index);
                    if (!image) break;
                    const int width = image->width / count;
                    const int height = image->height;
                    if (x + width > m_rc.right && x != m_rc.left && !SingleLine()) {
                        consume = false;
                        endLine = true;
                        break;
                    }
                    if (draw) {
                        RECT dest;
                        dest.left = x + xOffset;
                        dest.right = dest.left + width;
                        dest.top = height < lineHeight ? y + (lineHeight - height) / 2 : y + lineHeight - height;
                        dest.bottom = dest.top + height;
                        RECT source = {index * width, 0, index * width + width, height};
                        RECT corners = {0, 0, 0, 0};
                        CRenderEngine::DrawImage(m_dc, image->bitmap, dest, m_rc, source, corners, image->alpha);
                    }
                    x += width;
                    if (!fixed && height > lineHeight) lineHeight = height;
                    break;
                }
                case L'n':
                    if (!SingleLine()) endLine = true;
                    break;
                case L'p':
                    if (x != m_rc.left) {
                        consume = false;
                        endLine = true;
                        break;
                    }
                    st.paragraphs.Push(ReadPenValue(tag.argument.GetData()));
                    GrowLine(st, Font(st), lineHeight, fixed);
                    break;
                case L'r':
                    st.raw = true;
                    break;
                case L's':
                    st.selected = !st.selected;
                    SetBkMode(m_dc, st.selected ? OPAQUE : TRANSPARENT);
                    break;
                case L'u': {
                    TFontData* font = Font(st);
                    if (!font->underline) PushFont(st, Variant(font, font->bold, true, font->italic), lineHeight, fixed);
                    break;
                }
                case L'x':
                    x = ClampToRange(static_cast<long long>(x) + ReadPenValue(tag.argument.GetData()), -kPenBound,
                                     kPenBound);
                    break;
                case L'y':
                    if (!fixed) lineHeight = ReadPenValue(tag.argument.GetData());
                    break;
                default:  // unknown letters ("l" around links) are skipped
                    break;
                }
            } else {
                switch (tag.letter) {
                case L'a':
                    if (st.inLink) {
                        if (firstPass && st.linkIndex < m_linkSlots) {
                            RECT& link = m_linkRects[st.linkIndex];
                            link.left = st.linkStart.x;
                            link.top = st.linkStart.y;
                            link.right = x;
                            link.bottom = st.linkStart.y + LineGap(Font(st));
                        }
                        ++st.linkIndex;
                        st.inLink = false;
                    }
                    st.colors.Pop();
                    SetTextColor(m_dc, ArgbToColorRef(Color(st)));
                    PopFont(st, x, lineHeight, fixed);
                    break;
                case L'b':
                case L'f':
                case L'i':
                case L'u':
                    PopFont(st, x, lineHeight, fixed);
                    break;
                case L'c':
                    st.colors.Pop();
                    SetTextColor(m_dc, ArgbToColorRef(Color(st)));
                    break;
                case L'p':
                    st.paragraphs.Pop();
                    GrowLine(st, Font(st), lineHeight, fixed);
                    if (x != m_rc.left) endLine = true;
                    break;
                case L's':
                    st.selected = !st.selected;
                    SetBkMode(m_dc, st.selected ? OPAQUE : TRANSPARENT);
                    break;
                default:
                    break;
                }
            }
            if (consume) p = tag.end;
            if (endLine) break;
            continue;
        }
        // A run of plain characters up to the next tag, escape or line feed
        // (in raw mode: up to the end of raw mode or the line feed), one piece
        // at a time. A piece cut short ends after its last break, so that
        // wrapping finds the same breaks as in the whole run.
        const int piece = PieceLength(st, x);
        const wchar_t* end = p;
        Tag probe;
        bool cut = true;
        while (end - p < piece) {
            if (!*end || *end == L'\n' || (st.raw ? IsRawEnd(end) : (IsEscape(end) || ReadTag(end, probe)))) {
                cut = false;
                break;
            }
            ++end;
        }
        if (cut) {
            const wchar_t* last = end;
            while (last > p + piece / 2 && !IsBreakAfter(last[-1])) --last;
            if (last > p + piece / 2) end = last;
        }
        int consumed = 0;
        bool ends = PlaceRun(st, p, static_cast<int>(end - p), consumed, x, y, lineHeight, xOffset, draw, result.stop);
        p += consumed;
        if (ends) break;
    }
    result.next = p;
    result.height = lineHeight;
    result.endX = x;
    return result;
}

int TaggedText::Run(const wchar_t* text, bool measureOnly, RECT& extent) {
    TextState st;
    Apply(st);
    const wchar_t* p = text;
    int y = m_rc.top;
    int maxX = m_rc.left;
    int bottom = m_rc.top;
    while (*p && y < m_rc.bottom) {
        const TextState lineStartState = st;
        const wchar_t* lineStart = p;
        const int firstLink = st.linkIndex;
        const int startHeight = Paragraph(st) + LineGap(Font(st));
        // Decided once per line, so that both passes cut it alike.
        m_lastLine = y + 2 * startHeight > m_rc.bottom;
        LineResult line = RunLine(st, p, y, startHeight, 0, false, true);
        int offset = 0;
        if (!measureOnly) {
            if (!SingleLine() && line.endX < m_rc.right) {
                if (m_style & DT_CENTER) offset = (m_rc.right - line.endX) / 2;
                else if (m_style & DT_RIGHT) offset = m_rc.right - line.endX;
            }
            st = lineStartState;
            Apply(st);
            RunLine(st, p, y, line.height, offset, true, false);
        }
        const int lineBottom = y + line.height;
        const bool more = !line.stop && !SingleLine() && line.next != lineStart && *line.next &&
                          lineBottom < m_rc.bottom;
        // A link still open at the line end gets an entry up to there, and
        // goes on as a further entry with the same text on the next line.
        if (st.inLink) {
            if (st.linkIndex < m_linkSlots) {
                RECT& link = m_linkRects[st.linkIndex];
                link.left = st.linkStart.x;
                link.top = st.linkStart.y;
                link.right = line.endX;
                link.bottom = lineBottom;
            }
            ++st.linkIndex;
            if (more && st.linkIndex < m_linkSlots) m_linkTexts[st.linkIndex] = st.linkText;
            st.linkStart.x = m_rc.left;
            st.linkStart.y = lineBottom;
            st.inLink = more;
        }
        // Links of this line reach down to its bottom and move with it.
        const int lastLink = st.linkIndex < m_linkSlots ? st.linkIndex : m_linkSlots;
        for (int i = firstLink; i < lastLink; ++i) {
            m_linkRects[i].bottom = lineBottom;
            OffsetRect(&m_linkRects[i], offset, 0);
        }
        if (line.endX > maxX) maxX = line.endX;
        bottom = lineBottom;
        y = lineBottom;
        p = line.next;
        if (!more) break;
    }
    extent.left = m_rc.left;
    extent.top = m_rc.top;
    extent.right = maxX;
    extent.bottom = bottom;
    return st.linkIndex < m_linkSlots ? st.linkIndex : m_linkSlots;
}

}  // namespace

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const wchar_t* text, DWORD color,
                                 RECT* linkRects, CUIString* linkTexts, int& linkCount, int font, UINT style) {
    const int slots = linkCount > 0 ? linkCount : 0;
    linkCount = 0;
    if (!hDC || !manager || !text || IsRectEmpty(&rc)) return;
    const bool measureOnly = (style & DT_CALCRECT) != 0;

    RECT area = rc;
    if (!measureOnly && (style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM))) {
        // Place the measured text inside the rectangle.
        const int width = rc.right - rc.left;
        const int height = rc.bottom - rc.top;
        RECT measured = {0, 0, (style & DT_SINGLELINE) ? 9999 : width, 9999};
        int none = 0;
        DrawHtmlText(hDC, manager, measured, text, color, nullptr, nullptr, none, font, style | DT_CALCRECT);
        const int textWidth = measured.right - measured.left;
        const int textHeight = measured.bottom - measured.top;
        if ((style & DT_SINGLELINE) && textWidth < width) {
            if (style & DT_CENTER) {
                area.left += (width - textWidth) / 2;
                area.right = area.left + textWidth;
            } else if (style & DT_RIGHT) {
                area.left = area.right - textWidth;
            }
        }
        if (textHeight < height) {
            if (style & DT_VCENTER) {
                area.top += (height - textHeight) / 2;
                area.bottom = area.top + textHeight;
            } else if (style & DT_BOTTOM) {
                area.top = area.bottom - textHeight;
            }
        }
    }

    // Fonts the text derives stay alive until it is drawn and the DC lets
    // go of them.
    manager->HoldDerivedFonts();
    HGDIOBJ oldFont = GetCurrentObject(hDC, OBJ_FONT);
    COLORREF oldColor = GetTextColor(hDC);
    COLORREF oldBkColor = SetBkColor(hDC, ArgbToColorRef(manager->GetDefaultSelectedBkColor()));
    int oldMode = GetBkMode(hDC);
    RECT extent = {};
    {
        CClipScope clip;
        if (!measureOnly) ClipToRect(hDC, area, clip);
        TaggedText layout(hDC, manager, area, color, font, style, linkRects, linkTexts, slots);
        linkCount = layout.Run(text, measureOnly, extent);
    }
    SelectObject(hDC, oldFont);
    SetTextColor(hDC, oldColor);
    SetBkColor(hDC, oldBkColor);
    SetBkMode(hDC, oldMode);
    manager->ReleaseDerivedFonts();

    if (measureOnly) {
        if (extent.right < rc.right) rc.right = extent.right;
        rc.bottom = extent.bottom;
    }
}

}  // namespace SkinUI
