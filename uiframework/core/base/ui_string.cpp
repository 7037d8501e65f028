/*
 * Stores, edits, searches and formats a wide text whose pointer leads either to the inline buffer
 * or to a heap block the object owns. Assign decides between the two, and constructors,
 * assignments, Replace and formatting all end in it, while Append handles growth itself. The
 * length is not stored but counted up to the terminator each time. When an allocation fails,
 * Assign and Append leave the old text in place. Comparing the pointer with the inline buffer is
 * what tells whether there is a block to free.
 */
#include "uiframework/core/base/ui_string.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include "uiframework/core/base/wide_format.h"

namespace SkinUI {

namespace {

const wchar_t kEmptyText[] = L"";

wchar_t* AllocateText(int length) {
    return static_cast<wchar_t*>(malloc((static_cast<size_t>(length) + 1) * sizeof(wchar_t)));
}

}  // namespace

CUIString::CUIString() : m_pstr(m_szBuffer) {
    m_szBuffer[0] = 0;
}

CUIString::CUIString(wchar_t ch) : m_pstr(m_szBuffer) {
    m_szBuffer[0] = ch;
    m_szBuffer[1] = 0;
}

CUIString::CUIString(const wchar_t* text, int length) : m_pstr(m_szBuffer) {
    // Assign reads the present state and may return early when memory runs out, so the object must
    // already be a valid empty text.
    m_szBuffer[0] = 0;
    Assign(text, length);
}

CUIString::CUIString(const CUIString& src) : m_pstr(m_szBuffer) {
    m_szBuffer[0] = 0;
    Assign(src.m_pstr);
}

CUIString::~CUIString() {
    if (!IsInline()) free(m_pstr);
}

int CUIString::GetLength() const {
    return static_cast<int>(wcslen(m_pstr));
}

void CUIString::Assign(const wchar_t* text, int length) {
    if (!text) text = kEmptyText;
    if (length < 0) length = static_cast<int>(wcslen(text));
    // The source may lie inside this string's own text, so an old heap block
    // is freed only after the copy.
    wchar_t* target = m_szBuffer;
    wchar_t* oldBlock = nullptr;
    if (length > kInlineMaxLength) {
        // The block's size is not recorded, so only the present text length is known to fit. A
        // heap text of 100 characters replaced by one of 80 keeps its block; a following one of 90
        // gets a new block, because the length now reads 80.
        if (IsInline() || GetLength() < length) {
            target = AllocateText(length);
            if (!target) return;
            if (!IsInline()) oldBlock = m_pstr;
        } else {
            target = m_pstr;
        }
    } else if (!IsInline()) {
        oldBlock = m_pstr;
    }
    // The count stops at a terminator, so a length beyond the text reads nothing behind it.
    // Assigning "abc" with length 5 copies three characters and zeroes two, and GetLength then
    // gives 3.
    size_t copied = wcsnlen(text, static_cast<size_t>(length));
    // The source may overlap the target when it is part of this string, which wmemmove allows.
    wmemmove(target, text, copied);
    wmemset(target + copied, 0, static_cast<size_t>(length) - copied);
    target[length] = 0;
    m_pstr = target;
    // Null when there was no block to give up, and free ignores null.
    free(oldBlock);
}

void CUIString::Append(const wchar_t* text) {
    if (!text) return;
    int currentLength = GetLength();
    int addedLength = static_cast<int>(wcslen(text));
    int newLength = currentLength + addedLength;
    if (newLength > kInlineMaxLength) {
        // A new exact-size block; the appended text may come from this string.
        wchar_t* block = AllocateText(newLength);
        if (!block) return;
        wmemcpy(block, m_pstr, currentLength);
        wmemcpy(block + currentLength, text, addedLength);
        block[newLength] = 0;
        if (!IsInline()) free(m_pstr);
        m_pstr = block;
    } else {
        // There is room in both cases, as a heap block made here holds at least 63 characters and
        // the terminator. The lengths were taken before the move, so appending the string to
        // itself works although its terminator is overwritten.
        wmemmove(m_pstr + currentLength, text, addedLength);
        m_pstr[newLength] = 0;
    }
}

void CUIString::Empty() {
    if (!IsInline()) free(m_pstr);
    // The pointer must leave the freed block, or the destructor would free it again.
    m_pstr = m_szBuffer;
    m_szBuffer[0] = 0;
}

CUIString& CUIString::operator=(const CUIString& src) {
    if (this != &src) Assign(src.m_pstr);
    return *this;
}

CUIString& CUIString::operator=(const wchar_t* text) {
    Assign(text);
    return *this;
}

CUIString& CUIString::operator=(wchar_t ch) {
    // A zero character makes this the empty text.
    wchar_t text[2] = {ch, 0};
    Assign(text);
    return *this;
}

CUIString& CUIString::operator+=(const CUIString& src) {
    Append(src.m_pstr);
    return *this;
}

CUIString& CUIString::operator+=(const wchar_t* text) {
    Append(text);
    return *this;
}

CUIString& CUIString::operator+=(wchar_t ch) {
    wchar_t text[2] = {ch, 0};
    Append(text);
    return *this;
}

CUIString CUIString::operator+(const CUIString& src) const {
    CUIString result(*this);
    result.Append(src.m_pstr);
    return result;
}

CUIString CUIString::operator+(const wchar_t* text) const {
    CUIString result(*this);
    result.Append(text);
    return result;
}

int CUIString::Compare(const wchar_t* text) const {
    return wcscmp(m_pstr, text ? text : kEmptyText);
}

int CUIString::CompareNoCase(const wchar_t* text) const {
    return _wcsicmp(m_pstr, text ? text : kEmptyText);
}

void CUIString::MakeLower() {
    _wcslwr(m_pstr);
}

CUIString CUIString::Left(int count) const {
    int length = GetLength();
    if (count < 0) count = 0;
    if (count > length) count = length;
    return CUIString(m_pstr, count);
}

CUIString CUIString::Right(int count) const {
    int length = GetLength();
    if (count < 0) count = 0;
    if (count > length) count = length;
    // The last count characters: for "abcdef" and 2 the copy starts at index 4.
    return CUIString(m_pstr + length - count, count);
}

CUIString CUIString::Mid(int start, int count) const {
    int length = GetLength();
    if (start < 0) start = 0;
    if (start >= length) return CUIString();
    int rest = length - start;
    // With length 6, start 4 and count 10 only the remaining 2 characters are taken.
    if (count < 0 || count > rest) count = rest;
    return CUIString(m_pstr + start, count);
}

int CUIString::Find(const wchar_t* text, int start) const {
    if (!text) return -1;
    // A start of 0 needs no length count. A start equal to the length is accepted, so an empty
    // search text is found at the very end.
    if (start != 0 && (start < 0 || start > GetLength())) return -1;
    if (!*text) return start;
    const wchar_t* found = wcsstr(m_pstr + start, text);
    return found ? static_cast<int>(found - m_pstr) : -1;
}

int CUIString::Find(wchar_t ch, int start) const {
    // The terminator is not part of the text.
    if (ch == 0) return -1;
    // The last character is the furthest start here, one less than for a text search. An empty
    // string passes with start 0 and simply finds nothing.
    if (start != 0 && (start < 0 || start > GetLength() - 1)) return -1;
    const wchar_t* found = wcschr(m_pstr + start, ch);
    return found ? static_cast<int>(found - m_pstr) : -1;
}

int CUIString::ReverseFind(wchar_t ch) const {
    if (ch == 0) return -1;
    const wchar_t* found = wcsrchr(m_pstr, ch);
    return found ? static_cast<int>(found - m_pstr) : -1;
}

int CUIString::Replace(const wchar_t* from, const wchar_t* to) {
    if (!from || !*from) return 0;
    if (!to) to = kEmptyText;
    // One pass into a new text: a long text may hold the search text tens of
    // thousands of times, and rebuilding it per hit would cost the square.
    // Both texts are copied before this string changes (either may lie in it).
    const std::wstring search(from);
    const std::wstring replacement(to);
    std::wstring result;
    int count = 0;
    const wchar_t* rest = m_pstr;
    for (const wchar_t* hit = wcsstr(rest, search.c_str()); hit; hit = wcsstr(rest, search.c_str())) {
        result.append(rest, static_cast<size_t>(hit - rest));
        result.append(replacement);
        // The search resumes behind the hit, so overlapping hits count once: replacing "aa" by "b"
        // in "aaa" gives "ba" and returns 1.
        rest = hit + search.size();
        ++count;
    }
    // Without a hit the string is not rebuilt.
    if (count == 0) return 0;
    result.append(rest);
    Assign(result.c_str(), static_cast<int>(result.size()));
    return count;
}

int CUIString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int length = FormatV(format, args);
    va_end(args);
    return length;
}

int CUIString::FormatV(const wchar_t* format, va_list args) {
    // Formatting uses up a va_list, so the measuring pass runs on a copy and leaves args for the
    // second pass.
    va_list measureArgs;
    va_copy(measureArgs, args);
    int length = FormatWideV(nullptr, 0, format, measureArgs);
    va_end(measureArgs);
    if (length < 0) {
        Empty();
        return length;
    }
    // The measured length leaves out the terminator, hence one more. The result is built in a
    // separate block because an argument may point at this string's own text, which must stay
    // intact until the formatting is done.
    wchar_t* block = static_cast<wchar_t*>(calloc(static_cast<size_t>(length) + 1, sizeof(wchar_t)));
    if (!block) {
        Empty();
        return -1;
    }
    FormatWideV(block, static_cast<size_t>(length) + 1, format, args);
    Assign(block, length);
    free(block);
    return length;
}

int CUIString::FormatShort(const wchar_t* format, ...) {
    wchar_t buffer[64];
    va_list args;
    va_start(args, format);
    int length = FormatWideV(buffer, sizeof(buffer) / sizeof(buffer[0]), format, args);
    va_end(args);
    // The buffer is terminated even after a cut or a failure. A result of 70 characters is stored
    // as its first 63 while 70 is returned; a bad format stores the empty text.
    Assign(buffer);
    return length;
}

}  // namespace SkinUI
