#pragma once
// CUIString: the framework's wide text. Texts of up to 62 characters live in
// an inline buffer of 64, so control names, attribute keys and most labels
// never touch the heap; longer texts get a heap block of their exact length.
// Not locked: one thread at a time (the UI thread for framework objects).
#include <cstdarg>

namespace SkinUI {

class CUIString {
public:
    enum { kInlineMaxLength = 62 };  // longest text kept in the inline buffer

    CUIString();
    CUIString(wchar_t ch);
    // length -1: up to the terminator. A null text is the empty text.
    CUIString(const wchar_t* text, int length = -1);
    CUIString(const CUIString& src);
    ~CUIString();

    void Assign(const wchar_t* text, int length = -1);
    void Append(const wchar_t* text);  // a null text is ignored
    void Empty();

    bool IsEmpty() const { return m_pstr[0] == 0; }
    int GetLength() const;
    const wchar_t* GetData() const { return m_pstr; }
    // Unchecked: the index must lie in 0..length.
    wchar_t GetAt(int index) const { return m_pstr[index]; }

    CUIString& operator=(const CUIString& src);
    CUIString& operator=(const wchar_t* text);
    CUIString& operator=(wchar_t ch);
    CUIString& operator+=(const CUIString& src);
    CUIString& operator+=(const wchar_t* text);
    CUIString& operator+=(wchar_t ch);
    CUIString operator+(const CUIString& src) const;
    CUIString operator+(const wchar_t* text) const;

    // Ordinal comparison of wide characters; the no-case form uses the
    // runtime's case-insensitive comparison. A null text compares as empty.
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;
    bool operator==(const wchar_t* text) const { return Compare(text) == 0; }
    bool operator!=(const wchar_t* text) const { return Compare(text) != 0; }
    bool operator==(const CUIString& other) const { return Compare(other.m_pstr) == 0; }
    bool operator!=(const CUIString& other) const { return Compare(other.m_pstr) != 0; }
    bool operator<(const CUIString& other) const { return Compare(other.m_pstr) < 0; }

    void MakeLower();

    CUIString Left(int count) const;
    CUIString Right(int count) const;
    // count -1 (or any negative count): to the end.
    CUIString Mid(int start, int count = -1) const;

    // Index of the first (last) occurrence counted from the beginning, -1
    // when absent or when start lies outside the text.
    int Find(const wchar_t* text, int start = 0) const;
    int Find(wchar_t ch, int start = 0) const;
    int ReverseFind(wchar_t ch) const;

    // Replaces every occurrence (the inserted text is never searched again);
    // returns the number replaced. An empty search text replaces nothing.
    int Replace(const wchar_t* from, const wchar_t* to);

    // Printf-style formatting with the Windows meaning of "%s" (a wide text,
    // see wide_format.h). Format has no length limit; FormatShort keeps at
    // most 63 characters and serves short number texts. Both return the
    // length of the whole formatted result (negative for a bad format, which
    // empties the string).
    int Format(const wchar_t* format, ...);
    int FormatV(const wchar_t* format, va_list args);
    int FormatShort(const wchar_t* format, ...);

private:
    bool IsInline() const { return m_pstr == m_szBuffer; }

    wchar_t* m_pstr;  // never null; points at a terminated text
    wchar_t m_szBuffer[kInlineMaxLength + 2];
};

}  // namespace SkinUI
