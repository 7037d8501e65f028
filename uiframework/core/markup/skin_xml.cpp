/*
 * Turns skin text into a flat element table that nodes can walk. The Load functions drop the old
 * document, bring their input into one terminated wide buffer and hand it to ParseOwnedText; Parse
 * then cuts names and values apart in place and links the elements by index. A node refers to its
 * element by owner and index and finds attributes later by rescanning the cut-up text, so the
 * terminators and blanks that Parse leaves behind are a layout ParseAttributes depends on. Errors
 * go through Fail, whose copied texts outlive the released document.
 */
#include "uiframework/core/markup/skin_xml.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "uiframework/core/markup/skin_xml_seams.h"
#include "uiframework/core/resources/skin_file_source.h"

namespace SkinUI {

namespace {

const unsigned long kMaxSkinFileSize = 0x400000;  // 4 MiB

// Zero is left out so that every skipping loop stops at the terminator; control characters count
// as blanks.
bool IsWhitespace(wchar_t c) {
    return c > 0 && c <= L' ';
}

// A digit may begin a name, but a hyphen or dot is no name character: a tag named a-b is read as a
// and then fails at the hyphen.
bool IsNameChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           c == L':' || (c >= 0x80 && iswalpha(c));
}

void SkipWhitespace(wchar_t*& p) {
    while (IsWhitespace(*p)) ++p;
}

// Just past the next two-character marker, or at the terminator when there is none.
wchar_t* SkipPast(wchar_t* p, wchar_t first, wchar_t second) {
    for (; *p; ++p) {
        // Reading p[1] stays in bounds because p[0] is not the terminator.
        if (p[0] == first && p[1] == second) return p + 2;
    }
    return p;
}

struct Entity {
    const wchar_t* text;
    size_t length;
    wchar_t character;
};

// Matched with case. Each text is longer than its one character, which lets DecodeText write into
// the buffer it is reading.
const Entity kEntities[] = {
    {L"&amp;", 5, L'&'}, {L"&lt;", 4, L'<'}, {L"&gt;", 4, L'>'}, {L"&quot;", 6, L'"'}, {L"&apos;", 6, L'\''},
};

const wchar_t* SkinFileStatusText(SkinFileStatus status) {
    switch (status) {
    case SKINFILE_CANNOT_OPEN: return L"Error opening file";
    case SKINFILE_EMPTY: return L"File is empty";
    case SKINFILE_TOO_LARGE: return L"File too large";
    case SKINFILE_SHORT_READ: return L"Could not read file";
    case SKINFILE_ZIP_CANNOT_OPEN: return L"Error opening zip file";
    case SKINFILE_NOT_IN_ZIP: return L"Could not find ziped file";
    case SKINFILE_UNZIP_FAILED: return L"Could not unzip file";
    case SKINFILE_NO_MEMORY: return L"Out of memory";
    default: return L"";
    }
}

wchar_t* AllocateText(size_t characters) {
    return static_cast<wchar_t*>(GetSkinXmlTextAllocator().allocate(characters * sizeof(wchar_t)));
}

}  // namespace

// ---------------------------------------------------------------------------
// CSkinXmlNode

CSkinXmlNode::CSkinXmlNode() : m_iPos(0), m_nAttributes(0), m_bParsed(false), m_pOwner(nullptr) {}

// m_aAttributes stays unset here; only the first m_nAttributes pairs, written by ParseAttributes,
// may be read.
CSkinXmlNode::CSkinXmlNode(CSkinXml* owner, unsigned long element)
    : m_iPos(element), m_nAttributes(0), m_bParsed(false), m_pOwner(owner) {}

const wchar_t* CSkinXmlNode::GetName() const {
    if (!m_pOwner) return nullptr;
    return m_pOwner->m_pstrXML + m_pOwner->m_pElements[m_iPos].iStart;
}

CSkinXmlNode CSkinXmlNode::GetChild() const {
    if (!m_pOwner) return CSkinXmlNode();
    unsigned long child = m_pOwner->m_pElements[m_iPos].iChild;
    // Index 0 is the placeholder, which is never linked as a child or sibling, so it can stand for
    // none.
    return child ? CSkinXmlNode(m_pOwner, child) : CSkinXmlNode();
}

CSkinXmlNode CSkinXmlNode::GetSibling() const {
    if (!m_pOwner) return CSkinXmlNode();
    unsigned long next = m_pOwner->m_pElements[m_iPos].iNext;
    return next ? CSkinXmlNode(m_pOwner, next) : CSkinXmlNode();
}

bool CSkinXmlNode::HasChildren() const {
    return m_pOwner && m_pOwner->m_pElements[m_iPos].iChild != 0;
}

// Splits once per handle, not per element: a fresh node from GetChild scans again. Example: an
// element a with x="1" y="2" at the start of the text has its name at offset 1, cut at 2. The scan
// starts at 3, stores the pairs (3, 6) and (9, 12) and stops at the closing bracket at 14.
void CSkinXmlNode::ParseAttributes() {
    if (!m_pOwner || m_bParsed) return;
    // Set even when nothing is found, so an element without attributes is not scanned again.
    m_bParsed = true;
    m_nAttributes = 0;
    // The text between the element name's terminator and the element's data
    // holds: name, its terminator, anything up to the opening quote, the
    // value, its terminator, blanks and terminators; at most up to the data.
    const wchar_t* text = m_pOwner->m_pstrXML;
    unsigned long name = m_pOwner->m_pElements[m_iPos].iStart;
    unsigned long end = m_pOwner->m_pElements[m_iPos].iData;
    // When nothing follows the name in the tag, this already lands at or past end and the loop
    // does not start.
    unsigned long pos = name + static_cast<unsigned long>(wcslen(text + name)) + 1;
    while (pos < end && m_nAttributes < kMaxAttributes) {
        while (pos < end && (text[pos] == 0 || IsWhitespace(text[pos]))) ++pos;
        // The bracket closing a start tag lies before iData, so meeting it here is the normal end
        // of the list.
        if (pos >= end || !IsNameChar(text[pos])) break;
        unsigned long attributeName = pos;
        while (pos < end && text[pos] != 0) ++pos;
        while (pos < end && text[pos] != L'"') ++pos;
        if (pos >= end) break;
        unsigned long value = ++pos;
        while (pos < end && text[pos] != 0) ++pos;
        m_aAttributes[m_nAttributes * 2] = attributeName;
        m_aAttributes[m_nAttributes * 2 + 1] = value;
        ++m_nAttributes;
        // Steps over the value's terminator; blanks left by decoding and the cut closing quote are
        // skipped at the top of the loop.
        ++pos;
    }
}

bool CSkinXmlNode::HasAttributes() {
    ParseAttributes();
    return m_nAttributes > 0;
}

int CSkinXmlNode::GetAttributeCount() {
    ParseAttributes();
    return m_nAttributes;
}

const wchar_t* CSkinXmlNode::GetAttributeName(int index) {
    if (!m_pOwner) return nullptr;
    ParseAttributes();
    if (index < 0 || index >= m_nAttributes) return L"";
    return m_pOwner->m_pstrXML + m_aAttributes[index * 2];
}

const wchar_t* CSkinXmlNode::GetAttributeValue(int index) {
    if (!m_pOwner) return nullptr;
    ParseAttributes();
    if (index < 0 || index >= m_nAttributes) return L"";
    return m_pOwner->m_pstrXML + m_aAttributes[index * 2 + 1];
}

// With size 4, the value button is copied as but plus the terminator. When the result is false the
// buffer is left untouched.
bool CSkinXmlNode::CopyAttributeValue(const wchar_t* name, wchar_t* buffer, int size) {
    if (!m_pOwner || !name || !buffer || size < 1) return false;
    ParseAttributes();
    for (int i = 0; i < m_nAttributes; ++i) {
        if (_wcsicmp(m_pOwner->m_pstrXML + m_aAttributes[i * 2], name) != 0) continue;
        const wchar_t* value = m_pOwner->m_pstrXML + m_aAttributes[i * 2 + 1];
        size_t length = wcsnlen(value, static_cast<size_t>(size) - 1);
        wmemcpy(buffer, value, length);
        buffer[length] = 0;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// CSkinXml

CSkinXml::CSkinXml(const wchar_t* xml)
    : m_pstrXML(nullptr), m_pElements(nullptr), m_nElements(0), m_nReservedElements(0), m_bPreserveWhitespace(true) {
    m_szErrorMsg[0] = 0;
    m_szErrorXML[0] = 0;
    if (xml) Load(xml);
}

CSkinXml::~CSkinXml() {
    Release();
}

// The text goes back through the allocator in use now, so the allocator must not be swapped while
// a document is held. The error texts stay, which lets a failed load release everything and still
// report why.
void CSkinXml::Release() {
    if (m_pstrXML) GetSkinXmlTextAllocator().release(m_pstrXML);
    free(m_pElements);
    m_pstrXML = nullptr;
    m_pElements = nullptr;
    m_nElements = 0;
    m_nReservedElements = 0;
}

CSkinXmlNode CSkinXml::GetRoot() {
    // The placeholder counts as one element, so a document without elements has a count of 1.
    if (m_nElements < 2) return CSkinXmlNode();
    return CSkinXmlNode(this, 1);
}

// Copies up to 49 characters from location, because it can point into the text that ParseOwnedText
// frees next. The result is always false, so callers can return it directly.
bool CSkinXml::Fail(const wchar_t* message, const wchar_t* location) {
    wcsncpy(m_szErrorMsg, message, 99);
    m_szErrorMsg[99] = 0;
    size_t length = location ? wcsnlen(location, 49) : 0;
    if (length) wmemcpy(m_szErrorXML, location, length);
    m_szErrorXML[length] = 0;
    return false;
}

// The old document is freed first, so xml must not point into this parser's own text. Null is
// taken as empty text, which parses successfully and leaves no root.
bool CSkinXml::Load(const wchar_t* xml) {
    Release();
    m_szErrorMsg[0] = 0;
    m_szErrorXML[0] = 0;
    if (!xml) xml = L"";
    size_t length = wcslen(xml);
    wchar_t* copy = AllocateText(length + 1);
    if (!copy) return Fail(L"Out of memory", nullptr);
    wmemcpy(copy, xml, length + 1);
    return ParseOwnedText(copy);
}

// Null data counts as zero bytes: an empty document in UTF-8 and ANSI, but a failure in UTF-16,
// which insists on its byte-order mark. Parsing ends at the first zero character, even if more
// bytes follow.
bool CSkinXml::LoadFromMem(const unsigned char* data, unsigned long size, int encoding) {
    Release();
    m_szErrorMsg[0] = 0;
    m_szErrorXML[0] = 0;
    if (!data) size = 0;
    wchar_t* text = nullptr;
    if (encoding == SKINXML_ENCODING_UTF8 || encoding == SKINXML_ENCODING_ANSI) {
        UINT codePage = encoding == SKINXML_ENCODING_UTF8 ? CP_UTF8 : CP_ACP;
        const char* bytes = reinterpret_cast<const char*>(data);
        if (encoding == SKINXML_ENCODING_UTF8 && size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
            bytes += 3;
            size -= 3;
        }
        if (size > static_cast<unsigned long>(INT_MAX)) return Fail(L"File too large", nullptr);
        int length = 0;
        // MultiByteToWideChar reports zero bytes as an error, so empty input skips both the
        // measuring and the converting call.
        if (size > 0) {
            length = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
            if (length <= 0) return Fail(L"Could not convert text", nullptr);
        }
        text = AllocateText(static_cast<size_t>(length) + 1);
        if (!text) return Fail(L"Out of memory", nullptr);
        if (length > 0) MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), text, length);
        // The conversion was given a byte count and adds no terminator of its own.
        text[length] = 0;
    } else if (encoding == SKINXML_ENCODING_UTF16) {
        bool littleEndian = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
        bool bigEndian = size >= 2 && data[0] == 0xFE && data[1] == 0xFF;
        // Passing this check also means size is at least 2, so the subtraction below cannot wrap;
        // 7 bytes give 2 units.
        if (!littleEndian && !bigEndian) return Fail(L"Missing byte-order mark", nullptr);
        // A trailing odd byte is no character.
        size_t units = (size - 2) / 2;
        text = AllocateText(units + 1);
        if (!text) return Fail(L"Out of memory", nullptr);
        const unsigned char* unit = data + 2;
        for (size_t i = 0; i < units; ++i, unit += 2) {
            text[i] = littleEndian ? static_cast<wchar_t>(unit[0] | (unit[1] << 8))
                                   : static_cast<wchar_t>((unit[0] << 8) | unit[1]);
        }
        text[units] = 0;
    } else {
        return Fail(L"Unknown encoding", nullptr);
    }
    return ParseOwnedText(text);
}

bool CSkinXml::LoadFromFile(const wchar_t* name, int encoding) {
    Release();
    m_szErrorMsg[0] = 0;
    m_szErrorXML[0] = 0;
    std::vector<unsigned char> bytes;
    SkinFileStatus status = CSkinFileSource::ReadSkinFile(name, kMaxSkinFileSize, bytes);
    if (status != SKINFILE_OK) return Fail(SkinFileStatusText(status), nullptr);
    return LoadFromMem(bytes.data(), static_cast<unsigned long>(bytes.size()), encoding);
}

// The text is stored before parsing so that Release frees it, along with the partly built table,
// when Parse fails.
bool CSkinXml::ParseOwnedText(wchar_t* text) {
    m_pstrXML = text;
    if (!Parse()) {
        Release();
        return false;
    }
    return true;
}

// Returns the new index, or 0 on failure. The placeholder gets index 0 as well, so Parse checks
// m_nElements for that one call. Growing can move the table: keep indices, not references to
// elements, across calls. The capacity runs 0, 500, 1250 and so on.
unsigned long CSkinXml::AddElement(unsigned long nameOffset, unsigned long parent) {
    if (m_nElements >= m_nReservedElements) {
        // Grows by half plus 500: always more than one slot, whatever the size.
        unsigned long growth = m_nReservedElements / 2 + 500;
        if (m_nReservedElements > ULONG_MAX - growth) return 0;
        unsigned long reserved = m_nReservedElements + growth;
        if (reserved > SIZE_MAX / sizeof(XMLELEMENT)) return 0;
        XMLELEMENT* grown = static_cast<XMLELEMENT*>(realloc(m_pElements, reserved * sizeof(XMLELEMENT)));
        // A failed realloc leaves the old block in m_pElements, where Release will free it.
        if (!grown) return 0;
        m_pElements = grown;
        m_nReservedElements = reserved;
    }
    unsigned long index = m_nElements++;
    XMLELEMENT& element = m_pElements[index];
    element.iStart = nameOffset;
    element.iChild = 0;
    element.iNext = 0;
    element.iParent = parent;
    element.iData = 0;
    return index;
}

// One pass suffices because out never gets ahead of in. A decoded character is not looked at
// again, so &amp;lt; becomes &lt; and stays that way; an ampersand that begins no listed entity is
// copied as it is.
wchar_t* CSkinXml::DecodeText(wchar_t* begin, wchar_t* end) {
    wchar_t* out = begin;
    wchar_t* in = begin;
    while (in < end) {
        // This collapses blanks in attribute values too, since Parse sends both values and content
        // through here.
        if (!m_bPreserveWhitespace && IsWhitespace(*in)) {
            *out++ = L' ';
            while (in < end && IsWhitespace(*in)) ++in;
            continue;
        }
        if (*in == L'&') {
            bool decoded = false;
            for (const Entity& entity : kEntities) {
                if (static_cast<size_t>(end - in) >= entity.length && wcsncmp(in, entity.text, entity.length) == 0) {
                    *out++ = entity.character;
                    in += entity.length;
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        *out++ = *in++;
    }
    return out;
}

// parent is the innermost open element, 0 at the top, and lastAtLevel holds one entry more than
// there are open elements. For an element a holding b and c, a gets iChild 2, b gets iNext 3 and
// the iNext of c stays 0.
bool CSkinXml::Parse() {
    AddElement(0, 0);  // the placeholder
    if (m_nElements == 0) return Fail(L"Out of memory", nullptr);
    wchar_t* p = m_pstrXML;
    unsigned long parent = 0;
    // The last element of each open level, to link the next sibling to; the
    // nesting is walked without recursion, so depth costs no stack.
    std::vector<unsigned long> lastAtLevel(1, 0);
    for (;;) {
        SkipWhitespace(p);
        if (!*p) {
            // An unclosed top element is tolerated, nothing deeper.
            if (parent <= 1) return true;
            return Fail(L"Expected start tag", p);
        }
        // Text is accepted only directly after a start tag, where it is consumed below; text after
        // a child element or a comment fails here.
        if (*p != L'<') return Fail(L"Expected start tag", p);

        if (p[1] == L'/') {
            // With nothing open there is no name to compare, and the pop below would remove the
            // top level's entry.
            if (parent == 0) return Fail(L"Unmatched closing tag", p);
            wchar_t* q = p + 2;
            SkipWhitespace(q);
            // This name was terminated when its start tag ended, so it can be compared directly;
            // case matters.
            const wchar_t* name = m_pstrXML + m_pElements[parent].iStart;
            while (*name && *name == *q) {
                ++name;
                ++q;
            }
            // The second test rejects a longer name, such as ab closing a.
            if (*name || IsNameChar(*q)) return Fail(L"Unmatched closing tag", p);
            SkipWhitespace(q);
            if (*q != L'>') return Fail(L"Unmatched closing tag", p);
            p = q + 1;
            parent = m_pElements[parent].iParent;
            lastAtLevel.pop_back();
            continue;
        }

        ++p;
        SkipWhitespace(p);
        if (*p == L'!') {
            p = SkipPast(p + 1, L'-', L'>');
            continue;
        }
        if (*p == L'?') {
            p = SkipPast(p + 1, L'?', L'>');
            continue;
        }

        wchar_t* nameStart = p;
        while (IsNameChar(*p)) ++p;
        if (p == nameStart) return Fail(L"Error parsing element name", p);
        unsigned long element = AddElement(static_cast<unsigned long>(nameStart - m_pstrXML), parent);
        if (!element) return Fail(L"Out of memory", nameStart);
        if (lastAtLevel.back()) {
            m_pElements[lastAtLevel.back()].iNext = element;
        } else {
            m_pElements[parent].iChild = element;
        }
        lastAtLevel.back() = element;
        // Not terminated yet: when no blank follows the name, this is the slash or bracket that is
        // still to be tested.
        wchar_t* nameEnd = p;

        for (;;) {
            SkipWhitespace(p);
            if (!IsNameChar(*p)) break;
            while (IsNameChar(*p)) ++p;
            // This may be the equals sign itself, so it is cut only after that sign has been
            // checked.
            wchar_t* attributeNameEnd = p;
            SkipWhitespace(p);
            if (*p != L'=') return Fail(L"Error while parsing attributes", p);
            ++p;
            SkipWhitespace(p);
            if (*p != L'"') return Fail(L"Expected attribute value", p);
            wchar_t* value = ++p;
            while (*p && *p != L'"') ++p;
            if (*p != L'"') return Fail(L"Error while parsing attribute string", value);
            *attributeNameEnd = 0;
            // The decoded value ends at its own terminator; the room it freed
            // becomes blanks up to the closing quote, which ends the value too.
            wchar_t* valueEnd = DecodeText(value, p);
            // The 7 characters of 1&amp;2 become 1&2, a terminator and 3 blanks. Without the
            // blanks ParseAttributes could take leftover letters for another attribute.
            if (valueEnd < p) {
                *valueEnd = 0;
                for (wchar_t* fill = valueEnd + 1; fill < p; ++fill) *fill = L' ';
            }
            *p++ = 0;
        }

        if (p[0] == L'/' && p[1] == L'>') {
            // An empty element opens no level: parent and lastAtLevel stay as they are, since no
            // closing tag will follow.
            m_pElements[element].iData = static_cast<unsigned long>(p - m_pstrXML);
            *nameEnd = 0;
            p += 2;
            continue;
        }
        if (*p != L'>') return Fail(L"Expected start-tag closing", p);
        m_pElements[element].iData = static_cast<unsigned long>(p + 1 - m_pstrXML);
        *nameEnd = 0;
        ++p;

        wchar_t* content = p;
        while (*p && *p != L'<') ++p;
        wchar_t* contentEnd = DecodeText(content, p);
        // Unlike a value, content gets no terminator: a&lt;b shrinks to 3 characters and 3 blanks.
        // The decoded bracket is not taken for a tag because p is already past it.
        for (wchar_t* fill = contentEnd; fill < p; ++fill) *fill = L' ';
        if (!*p) {
            if (parent <= 1) return true;
            return Fail(L"Expected end-tag start", p);
        }
        // The children and the closing tag follow with this element as parent.
        parent = element;
        // The new level has no last element yet, so the next start tag becomes this element's
        // first child.
        lastAtLevel.push_back(0);
    }
}

}  // namespace SkinUI
