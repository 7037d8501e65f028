/*
 * Splits a range of document text into nodes, and a start tag into attributes, as offsets into the
 * text instead of copies. ParseNode picks the kind from up to three characters after "<", finds
 * where the node ends and moves m_next there, so repeated calls walk the range until
 * XML_NODE_NONE. NextAttribute advances the same m_next, so one scanner serves either nodes or the
 * attributes of one tag. A search that fails yields m_end, which for markup means an unterminated
 * node.
 */
#include "foundation/xml/xml_token.h"

#include <cwctype>

namespace {

wchar_t Fold(wchar_t c, int docFlags)
{
    return (docFlags & kXmlIgnoreCase) ? static_cast<wchar_t>(std::towlower(c)) : c;
}

// A character that may not follow "<" as the first of a tag name.
bool IsBadNameStart(wchar_t c)
{
    // Both characters lie inside the ranges refused below, so they must be let through first. The
    // L'\0' that At gives past the range is refused, which makes a "<" at the very end text.
    if (c == L':' || c == L'_')
        return false;
    return c <= 0x40 || (c >= 0x5B && c <= 0x60);
}

std::wstring AtOffset(const wchar_t* what, uint32_t offset)
{
    return std::wstring(what) + L" at offset " + std::to_wstring(offset);
}

void Report(std::wstring& error, const std::wstring& message)
{
    if (error.empty())
        error = message;
}

}  // namespace

bool IsXmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsXmlNameEnd(wchar_t c)
{
    // A colon is not listed, so a prefixed name such as "ns:item" stays in one piece.
    switch (c) {
    case L' ': case L'\t': case L'\r': case L'\n':
    case L'<': case L'>': case L'=': case L'\\': case L'/': case L'?': case L'!':
    case L'\0':
        return true;
    default:
        return false;
    }
}

bool XmlNamesEqual(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength, int docFlags)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i) {
        if (Fold(a[i], docFlags) != Fold(b[i], docFlags))
            return false;
    }
    return true;
}

// For the tag "item" the given name "item[2]" matches, as "[" follows the four letters, while
// "items" and "ite" do not.
bool XmlTagMatches(const wchar_t* tag, size_t tagLength, const wchar_t* given, int docFlags)
{
    if (!given || !*given)
        return true;
    for (size_t i = 0; i < tagLength; ++i) {
        // The end of given is tested first, so neither this loop nor the look at given[tagLength]
        // reads past its terminator.
        if (!given[i] || Fold(given[i], docFlags) != Fold(tag[i], docFlags))
            return false;
    }
    switch (given[tagLength]) {
    case L'\0': case L' ': case L'=': case L'/': case L'[': case L']':
        return true;
    default:
        return false;
    }
}

// Keeps the pointer, not a copy, so the text must outlive the scanner. Offsets count from text,
// not from begin.
XmlTokenPos::XmlTokenPos(const wchar_t* text, uint32_t begin, uint32_t end, int docFlags)
    : m_text(text), m_end(end), m_next(begin), m_docFlags(docFlags)
{
}

// A pattern cut off by m_end does not match. A match starts below m_end, so that value can stand
// for "absent".
uint32_t XmlTokenPos::Find(uint32_t from, const wchar_t* pattern) const
{
    for (uint32_t i = from; i < m_end; ++i) {
        uint32_t k = 0;
        while (pattern[k] && i + k < m_end && m_text[i + k] == pattern[k])
            ++k;
        if (!pattern[k])
            return i;
    }
    return m_end;
}

uint32_t XmlTokenPos::NameEnd(uint32_t from) const
{
    uint32_t i = from;
    while (i < m_end && !IsXmlNameEnd(m_text[i]))
        ++i;
    return i;
}

int XmlTokenPos::ParseNode(XmlNode& node, std::wstring& error)
{
    node = XmlNode();
    const uint32_t n = m_next;
    if (n >= m_end)
        return XML_NODE_NONE;
    node.start = n;

    const wchar_t* unterminated = nullptr;  // the kind's name when its end is missing
    uint32_t end = m_end;                   // one past the node's last character
    if (m_text[n] != L'<') {
        end = Find(n, L"<");
        node.kind = XML_NODE_WHITESPACE;
        for (uint32_t i = n; i < end; ++i) {
            if (!IsXmlSpace(m_text[i])) {
                node.kind = XML_NODE_TEXT;
                break;
            }
        }
    } else {
        const wchar_t c1 = At(n + 1);
        const wchar_t c2 = At(n + 2);
        const wchar_t* incorrect = nullptr;
        if (c1 == L'/') {
            node.kind = XML_NODE_END_TAG;
            node.nameStart = n + 2;
            node.nameLength = NameEnd(n + 2) - node.nameStart;
            const uint32_t close = Find(n + 2, L">");
            if (close == m_end)
                unterminated = L"Element end tag";
            else
                end = close + 1;
        } else if (c1 == L'?') {
            node.kind = XML_NODE_PI;
            // Starting past the opening "?" keeps "<?>" from closing itself with its own question
            // mark.
            const uint32_t close = Find(n + 2, L"?>");
            if (close == m_end)
                unterminated = L"Processing instruction";
            else
                end = close + 2;
        } else if (c1 == L'!') {
            if (c2 == L'-') {
                if (At(n + 3) != L'-') {
                    incorrect = L"comment tag";
                } else {
                    node.kind = XML_NODE_COMMENT;
                    // The search starts after the opening dashes, so "<!-->" stays open. For
                    // "<!--a-->" at offset 0, close is 5 and end is 8.
                    const uint32_t close = Find(n + 4, L"-->");
                    if (close == m_end)
                        unterminated = L"Comment";
                    else
                        end = close + 3;
                }
            } else if (c2 == L'[') {
                if (At(n + 3) != L'C') {
                    incorrect = L"tag";
                } else {
                    node.kind = XML_NODE_CDATA;
                    const uint32_t close = Find(n + 3, L"]]>");
                    if (close == m_end)
                        unterminated = L"CDATA Section";
                    else
                        end = close + 3;
                }
            } else if (c2 == L'D' || c2 == L'E' || c2 == L'A' || c2 == L'N') {
                node.kind = XML_NODE_DOCTYPE;
                if (!ScanDoctype(node))
                    unterminated = L"Doctype";
                else
                    end = node.start + node.length;
            } else {
                incorrect = L"! tag";
            }
        } else if (IsBadNameStart(c1)) {
            incorrect = L"tag name character";
        } else {
            node.kind = XML_NODE_ELEMENT;
            if (!ScanElementTag(node))
                unterminated = L"Element tag";
            else
                end = node.start + node.length;
        }

        if (incorrect) {
            // Report it and read the "<" and what follows as text.
            Report(error, AtOffset((std::wstring(L"Incorrect ") + incorrect).c_str(), n));
            node.kind = XML_NODE_TEXT;
            node.error = true;
            // Searching from n would find this same "<" again, and the scanner would never
            // advance.
            end = Find(n + 1, L"<");
        }
    }
    // An unterminated node takes the rest of the range, so the next call returns XML_NODE_NONE.
    if (unterminated) {
        Report(error, AtOffset(unterminated, n) + L" unterminated");
        node.error = true;
        end = m_end;
    }
    // Set here for every kind, since the two Scan helpers fill in length only when they succeed.
    node.length = end - n;
    m_next = end;
    return node.kind;
}

bool XmlTokenPos::ScanElementTag(XmlNode& node)
{
    node.nameStart = node.start + 1;
    const uint32_t nameEnd = NameEnd(node.nameStart);
    node.nameLength = nameEnd - node.nameStart;
    // A quote opens a value only after "="; elsewhere it is an ordinary character.
    bool afterEquals = false;
    for (uint32_t i = nameEnd; i < m_end; ++i) {
        const wchar_t c = m_text[i];
        if (c == L'>') {
            node.length = i + 1 - node.start;
            // The name is not empty and cannot contain "/", so slash is at or after nameEnd and
            // slash - 1 is still inside the tag. In "<a b=c/>" the slash follows an unquoted value
            // and belongs to it, as in NextAttribute, so the element does not count as empty.
            if (m_text[i - 1] == L'/') {
                const uint32_t slash = i - 1;
                const wchar_t before = m_text[slash - 1];
                node.emptyElement = slash == nameEnd || IsXmlSpace(before) || before == L'"' || before == L'\'';
            }
            return true;
        }
        if (c == L'=') {
            afterEquals = true;
        } else if ((c == L'"' || c == L'\'') && afterEquals) {
            // Jumping to the matching quote keeps the ">" in b="x>y" from ending the tag.
            const uint32_t close = Find(i + 1, c == L'"' ? L"\"" : L"'");
            if (close == m_end)
                return false;
            i = close;
            afterEquals = false;
        } else if (!IsXmlSpace(c)) {
            afterEquals = false;
        }
    }
    return false;
}

bool XmlTokenPos::ScanDoctype(XmlNode& node)
{
    // Declarations of an internal subset ("<!ELEMENT ...>") nest inside the
    // doctype; a ">" outside them ends it.
    uint32_t depth = 0;
    // Starts past the doctype's own "<". In "<!DOCTYPE a [<!ELEMENT b ANY>]>" the inner "<" raises
    // depth to 1, its ">" brings it back to 0, and the last ">" ends the node.
    for (uint32_t i = node.start + 2; i < m_end; ++i) {
        const wchar_t c = m_text[i];
        if (c == L'<') {
            ++depth;
        } else if (c == L'>') {
            if (depth == 0) {
                node.length = i + 1 - node.start;
                return true;
            }
            --depth;
        }
    }
    return false;
}

// The range must begin after the tag name, or the name is read as an attribute. For "id='x1'" at
// offset 0 the name is 0 with length 2, the value 4 with length 2, and m_next becomes 7.
bool XmlTokenPos::NextAttribute(XmlAttribute& attribute)
{
    attribute = XmlAttribute();
    uint32_t i = m_next;
    while (i < m_end && (IsXmlSpace(m_text[i]) || m_text[i] == L'/' || m_text[i] == L'?' || m_text[i] == L'='))
        ++i;
    // Moving m_next to the end makes further calls return false as well.
    if (i >= m_end || m_text[i] == L'>') {
        m_next = m_end;
        return false;
    }
    const uint32_t nameStart = i;
    while (i < m_end) {
        const wchar_t c = m_text[i];
        if (c == L'=' || IsXmlSpace(c) || c == L'>' || c == L'/' || c == L'?')
            break;
        ++i;
    }
    attribute.nameStart = nameStart;
    attribute.nameLength = i - nameStart;
    // An optional "=" and value.
    uint32_t k = i;
    // Looks ahead with k so that i stays at the end of the name when no "=" follows. Such an
    // attribute keeps valueStart 0, while an empty quoted value has a valueStart above 0 and
    // length 0.
    while (k < m_end && IsXmlSpace(m_text[k]))
        ++k;
    if (k < m_end && m_text[k] == L'=') {
        ++k;
        while (k < m_end && IsXmlSpace(m_text[k]))
            ++k;
        if (k < m_end && (m_text[k] == L'"' || m_text[k] == L'\'')) {
            const wchar_t quote = m_text[k];
            uint32_t close = k + 1;
            // Without a closing quote the value runs to the end of the range.
            while (close < m_end && m_text[close] != quote)
                ++close;
            attribute.valueStart = k + 1;
            attribute.valueLength = close - (k + 1);
            i = close < m_end ? close + 1 : m_end;
        } else {
            uint32_t close = k;
            // A "/" does not end an unquoted value, so a=x/y gives "x/y".
            while (close < m_end && !IsXmlSpace(m_text[close]) && m_text[close] != L'>')
                ++close;
            attribute.valueStart = k;
            attribute.valueLength = close - k;
            i = close;
        }
    }
    m_next = i;
    return true;
}
