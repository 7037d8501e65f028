/*
 * Builds the position index over the document text in one scan and decides whether the text is
 * well-formed. An accepted start tag gets a record linked under the innermost open element, and
 * the matching end tag later fills in its length. Damaged input does not stop the scan: the first
 * problem is reported, record 0 is flagged, and elements without an end tag are cut back to their
 * start tags. The constructors parse even an empty text, because navigation and insertion rely on
 * record 0 being there.
 */
#include "foundation/xml/xml_document.h"

#include <algorithm>
#include <vector>

#include "foundation/xml/xml_token.h"

namespace {

// Texts longer than this cannot be indexed by 32-bit offsets and lengths.
const size_t kMaxDocumentLength = 0x7FFFFFFF;

std::wstring Quoted(const std::wstring& name, uint32_t offset)
{
    return L"'" + name + L"' at offset " + std::to_wstring(offset);
}

}  // namespace

CXmlDocument::CXmlDocument()
{
    ParseDocument();
}

CXmlDocument::CXmlDocument(const wchar_t* text)
    : m_document(text ? text : L"")
{
    ParseDocument();
}

bool CXmlDocument::SetDocument(const wchar_t* text)
{
    m_document = text ? text : L"";
    m_result.clear();
    return ParseDocument();
}

// Keeps the first message of a parse and drops later ones, since they are often consequences of
// the first.
void CXmlDocument::AddMessage(const std::wstring& message)
{
    if (m_result.empty())
        m_result = message;
}

// Records hold no name, so it is read from the text again, starting one character past the "<".
// The index must therefore be an element's, not 0.
std::wstring CXmlDocument::TagName(uint32_t index) const
{
    const XmlElementPos& pos = m_positions[index];
    const uint32_t nameStart = pos.start + 1;
    uint32_t nameEnd = nameStart;
    while (nameEnd < m_document.size() && !IsXmlNameEnd(m_document[nameEnd]))
        ++nameEnd;
    return m_document.substr(nameStart, nameEnd - nameStart);
}

bool CXmlDocument::TagMatches(uint32_t index, const wchar_t* name) const
{
    if (!name || !*name)
        return true;
    const std::wstring tag = TagName(index);
    return XmlTagMatches(tag.data(), tag.size(), name, m_docFlags);
}

// Appends without walking the siblings, because the first child's previous always names the last
// child. With children 2 and 3, adding 4 reads last = 3 from record 2, then sets 3.next = 4,
// 4.previous = 3 and 2.previous = 4. An only child is its own previous, so a walk backwards must
// not wait for a 0.
void CXmlDocument::LinkLastChild(uint32_t parent, uint32_t child)
{
    XmlElementPos& p = m_positions[parent];
    XmlElementPos& c = m_positions[child];
    c.parent = parent;
    c.next = 0;
    if (!p.firstChild) {
        p.firstChild = child;
        c.previous = child;
        c.levelFlags |= kXmlFirstChild;
        return;
    }
    XmlElementPos& first = m_positions[p.firstChild];
    const uint32_t last = first.previous;
    m_positions[last].next = child;
    c.previous = last;
    first.previous = child;
}

// Closes an element whose end tag never came: it keeps only its start tag
// and its children follow it as siblings. The element is always the last
// child of its parent here, because nothing can follow an element that is
// still open.
void CXmlDocument::CloseNotEnded(uint32_t index)
{
    m_positions[0].levelFlags |= kXmlNotWellFormed;
    XmlElementPos& pos = m_positions[index];
    // With end-tag length 0 the record looks like an empty element; this flag is what tells the
    // two apart.
    pos.levelFlags |= kXmlNotEnded;
    pos.length = pos.StartTagLength();
    pos.SetTagLengths(pos.StartTagLength(), 0);
    const uint32_t firstMoved = pos.firstChild;
    if (!firstMoved)
        return;
    const uint32_t parent = pos.parent;
    // Has to be read before the first moved child's previous is overwritten below, or the end of
    // the moved chain is lost.
    const uint32_t lastMoved = m_positions[firstMoved].previous;
    // In "<r><a><b/><c/></r>" the records are r 1, a 2, b 3, c 4. Closing a gives b and c the
    // parent 1, links a to b, and sets the previous of r's first child, here a itself, to 4. The
    // children of r are then a, b, c.
    for (uint32_t child = firstMoved; child; child = m_positions[child].next)
        m_positions[child].parent = parent;
    m_positions[firstMoved].levelFlags &= ~kXmlFirstChild;
    m_positions[firstMoved].previous = index;
    pos.next = firstMoved;
    pos.firstChild = 0;
    m_positions[m_positions[parent].firstChild].previous = lastMoved;
}

bool CXmlDocument::ParseDocument()
{
    // The old result is set aside because AddMessage takes a message only while the result is
    // empty; it is joined with the new one at the end.
    const std::wstring kept = m_result;
    m_result.clear();
    m_parent = m_current = m_child = 0;
    m_nodeType = 0;
    m_nodeOffset = m_nodeLength = 0;

    const size_t size = m_document.size();
    // The guess of one element per 64 characters only saves regrowth: 6400 characters reserve 108
    // records, and NewIndex adds more when needed.
    m_positions.Reset(static_cast<uint32_t>(std::min(size, kMaxDocumentLength) / 64 + 8));
    if (size == 0) {
        AddMessage(L"Empty document");
        m_positions[0].levelFlags |= kXmlNotWellFormed;
    } else if (size > kMaxDocumentLength) {
        AddMessage(L"Document longer than " + std::to_wstring(kMaxDocumentLength) + L" characters");
        m_positions[0].levelFlags |= kXmlNotWellFormed;
    } else {
        struct XmlNodeStackEntry {
            uint32_t index;
            uint32_t nameStart;
            uint32_t nameLength;
        };
        std::vector<XmlNodeStackEntry> open;
        open.reserve(6);
        const wchar_t* text = m_document.c_str();
        const uint32_t length = static_cast<uint32_t>(size);
        XmlTokenPos scanner(text, 0, length, m_docFlags);
        XmlNode node;
        std::wstring scanError;
        // Skips the offending piece but marks both the document and the innermost open element, so
        // the scan can go on to index the rest.
        auto refuse = [&](const std::wstring& message) {
            AddMessage(message);
            m_positions[0].levelFlags |= kXmlNotWellFormed;
            if (!open.empty())
                m_positions[open.back().index].levelFlags |= kXmlHasError;
        };

        while (scanner.ParseNode(node, scanError) != XML_NODE_NONE) {
            if (node.error) {
                refuse(scanError);
                continue;
            }
            if (node.kind != XML_NODE_ELEMENT && node.kind != XML_NODE_END_TAG)
                continue;
            const std::wstring name(text + node.nameStart, node.nameLength);
            if (node.kind == XML_NODE_ELEMENT) {
                // The record packs the start-tag length into 22 bits and the
                // level into 16; a document that does not fit is refused
                // rather than indexed with truncated values.
                if (node.length > kXmlMaxStartTagLength) {
                    refuse(L"Element tag at offset " + std::to_wstring(node.start) + L" longer than " +
                           std::to_wstring(kXmlMaxStartTagLength) + L" characters");
                    continue;
                }
                if (open.size() + 1 > kXmlMaxLevel) {
                    refuse(L"Element " + Quoted(name, node.start) + L" nested deeper than " +
                           std::to_wstring(kXmlMaxLevel) + L" levels");
                    continue;
                }
                const uint32_t index = m_positions.NewIndex();
                XmlElementPos& pos = m_positions[index];
                pos.start = node.start;
                pos.SetTagLengths(node.length, 0);
                // The link is made before the element is pushed, so the top of the stack is still
                // its parent. Its length stays 0 until its end tag or CloseNotEnded sets it.
                LinkLastChild(open.empty() ? 0 : open.back().index, index);
                if (node.emptyElement)
                    m_positions[index].length = node.length;
                else
                    open.push_back({index, node.nameStart, node.nameLength});
            } else {
                if (node.length > kXmlMaxEndTagLength) {
                    refuse(L"Element end tag at offset " + std::to_wstring(node.start) + L" longer than " +
                           std::to_wstring(kXmlMaxEndTagLength) + L" characters");
                    continue;
                }
                // Searches from the innermost open element outwards. match is one more than the
                // stack index, so 0 means that no open element has this name.
                size_t match = open.size();
                while (match > 0) {
                    const XmlNodeStackEntry& candidate = open[match - 1];
                    if (XmlNamesEqual(text + candidate.nameStart, candidate.nameLength, name.data(), name.size(), m_docFlags))
                        break;
                    --match;
                }
                if (match == 0) {
                    AddMessage(L"No start tag for end tag " + Quoted(name, node.start));
                    m_positions[0].levelFlags |= kXmlNotWellFormed;
                    continue;
                }
                const size_t matched = match - 1;
                if (matched + 1 < open.size()) {
                    const XmlNodeStackEntry& inner = open.back();
                    AddMessage(L"End tag " + Quoted(name, node.start) + L" does not match start tag " +
                               Quoted(std::wstring(text + inner.nameStart, inner.nameLength), m_positions[inner.index].start));
                    // Outermost first: each closed element is then the last
                    // child of an element already settled, so every element
                    // moves up at most once.
                    for (size_t k = matched + 1; k < open.size(); ++k)
                        CloseNotEnded(open[k].index);
                }
                XmlElementPos& pos = m_positions[open[matched].index];
                // For "<a>hi</a>" at 0 the end tag starts at 5 and is 4 long, so the length is 5 +
                // 4 - 0 = 9.
                pos.length = node.start + node.length - pos.start;
                pos.SetTagLengths(pos.StartTagLength(), node.length);
                // Drops the matched element together with the inner ones that were closed above.
                open.resize(matched);
            }
        }
        if (!open.empty()) {
            const XmlNodeStackEntry& inner = open.back();
            AddMessage(L"Element " + Quoted(std::wstring(text + inner.nameStart, inner.nameLength), m_positions[inner.index].start) +
                       L" not ended");
            // Again outermost first. "<a><b>" ends up as two siblings at level 1, both marked as
            // not ended.
            for (const XmlNodeStackEntry& element : open)
                CloseNotEnded(element.index);
        }
    }

    XmlElementPos& document = m_positions[0];
    document.length = static_cast<uint32_t>(std::min(size, kMaxDocumentLength));
    // A root count other than one does not set the not-well-formed flag, so the return value tests
    // for it separately. Its message appears only if the parse has reported nothing earlier.
    const uint32_t root = document.firstChild;
    if (root && m_positions[root].next)
        AddMessage(L"Root element has sibling");
    else if (!root)
        AddMessage(L"No root element");

    // Levels are settled last, after not-ended elements moved their children
    // up; a parent always has a lower index than its children.
    for (uint32_t i = 1; i < m_positions.Size(); ++i)
        m_positions[i].SetLevel(m_positions[m_positions[i].parent].Level() + 1);

    // A kept "A" and a new "B" become "A, B"; a parse without a message leaves "A" as it was.
    if (!kept.empty())
        m_result = m_result.empty() ? kept : kept + L", " + m_result;

    const XmlElementPos& doc = m_positions[0];
    return !(doc.levelFlags & kXmlNotWellFormed) && doc.firstChild && !m_positions[doc.firstChild].next;
}
