/*
 * Inserts one new element into the document text and patches the position index to match, without
 * parsing the text again. The markup is built first, then the insertion point is chosen from the
 * current element or, without one, from the parent. Failures return before the text changes, so
 * text and index stay in step. After the insertion the offsets behind it shift, the enclosing
 * elements grow, and the new record is linked in and made current.
 */
#include "foundation/xml/xml_document.h"

#include "foundation/xml/xml_token.h"

namespace {

// An end tag "</name>" must fit the record's 10-bit end-tag length.
const size_t kMaxNameLength = kXmlMaxEndTagLength - 3;
const size_t kMaxDocumentLength = 0x7FFFFFFF;

// The first character must be ":" or "_", or lie above 0x40 and outside 0x5B to 0x60, so "9a" and
// "-a" are refused. "_" needs its own test because 0x5F falls inside that gap.
bool IsValidName(const std::wstring& name)
{
    if (name.empty())
        return false;
    const wchar_t first = name[0];
    if (first != L':' && first != L'_' && (first <= 0x40 || (first >= 0x5B && first <= 0x60)))
        return false;
    for (wchar_t c : name) {
        if (IsXmlNameEnd(c) || c == L'"' || c == L'\'' || c == L'&')
            return false;
    }
    return true;
}

}  // namespace

bool CXmlDocument::AddElement(const wchar_t* name, const wchar_t* text)
{
    const std::wstring tag = name ? name : L"";
    if (!IsValidName(tag)) {
        m_result = L"Incorrect element name '" + tag + L"'";
        return false;
    }
    if (tag.size() > kMaxNameLength) {
        m_result = L"Element name longer than " + std::to_wstring(kMaxNameLength) + L" characters";
        return false;
    }
    const bool hasText = text && *text;
    std::wstring element;
    uint32_t startTagLength;
    uint32_t endTagLength = 0;
    if (hasText) {
        element = L"<" + tag + L">" + EscapeText(text) + L"</" + tag + L">";
        startTagLength = static_cast<uint32_t>(tag.size() + 2);
        endTagLength = static_cast<uint32_t>(tag.size() + 3);
    } else {
        element = L"<" + tag + L"/>";
        startTagLength = static_cast<uint32_t>(tag.size() + 3);
    }
    const uint32_t elementLength = static_cast<uint32_t>(element.size());
    element += L"\r\n";

    const uint32_t size = static_cast<uint32_t>(m_document.size());
    const uint32_t parent = m_current ? m_positions[m_current].parent : m_parent;
    uint32_t insertAt;       // where the text changes
    uint32_t removed = 0;    // characters replaced there
    uint32_t newStart;       // the new element's "<" after the change
    std::wstring inserted;
    std::wstring parentName;  // set when an empty-element parent gets an end tag
    if (m_current) {
        // After the current element, and past the line break that follows it
        // so that the new element starts a line of its own.
        const XmlElementPos& current = m_positions[m_current];
        insertAt = current.start + current.length;
        // In "<a>\r\n<b/>\r\n</a>" with b current, b ends at 9 and k stops at the "<" at 11, so
        // the new element goes to 11. If text follows the white space instead, insertAt stays at
        // the element's end and the white space stays with that text.
        uint32_t k = insertAt;
        while (k < size && IsXmlSpace(m_document[k]))
            ++k;
        if (k == size || m_document[k] == L'<')
            insertAt = k;
        inserted = element;
        newStart = insertAt;
    } else if (parent == 0) {
        insertAt = size;
        inserted = element;
        newStart = insertAt;
    } else {
        const XmlElementPos& p = m_positions[parent];
        // An element that is not ended has end-tag length 0 just like <P/>, so the flag is tested
        // first: its start tag has no "/" that could be replaced.
        if (p.levelFlags & kXmlNotEnded) {
            m_result = L"Element '" + TagName(parent) + L"' at offset " + std::to_wstring(p.start) + L" not ended";
            return false;
        }
        if (p.EndTagLength() == 0) {
            // <P/> becomes <P>, the new line, </P>: its "/" gives way to the rest.
            parentName = TagName(parent);
            if (parentName.size() > kMaxNameLength) {
                m_result = L"Element name longer than " + std::to_wstring(kMaxNameLength) + L" characters";
                return false;
            }
            // For <P/> at 0 the "/" is at 4 - 2 = 2. Adding N gives "<P>\r\n<N/>\r\n</P>": the old
            // ">" now closes the end tag, and N starts at 2 + 3 = 5.
            insertAt = p.start + p.StartTagLength() - 2;
            removed = 1;
            inserted = L">\r\n" + element + L"</" + parentName;
            newStart = insertAt + 3;
        } else {
            insertAt = p.start + p.length - p.EndTagLength();
            if (insertAt == p.start + p.StartTagLength()) {
                inserted = L"\r\n" + element;
                newStart = insertAt + 2;
            } else {
                inserted = element;
                newStart = insertAt;
            }
        }
    }
    if (size - removed + inserted.size() > kMaxDocumentLength) {
        m_result = L"Document longer than " + std::to_wstring(kMaxDocumentLength) + L" characters";
        return false;
    }

    m_document.replace(insertAt, removed, inserted);
    const uint32_t delta = static_cast<uint32_t>(inserted.size() - removed);
    // A record that starts exactly at insertAt follows the new element and has to move too. Record
    // 0 is left out because it stays at offset 0 even when text is inserted there.
    for (uint32_t i = 1; i < m_positions.Size(); ++i) {
        if (m_positions[i].start >= insertAt)
            m_positions[i].start += delta;
    }
    // The insertion lies inside all of these elements. Record 0 is its own parent, so the loop has
    // to stop explicitly once it has grown.
    for (uint32_t ancestor = parent;; ancestor = m_positions[ancestor].parent) {
        m_positions[ancestor].length += delta;
        if (ancestor == 0)
            break;
    }
    if (!parentName.empty()) {
        XmlElementPos& p = m_positions[parent];
        p.SetTagLengths(p.StartTagLength() - 1, static_cast<uint32_t>(parentName.size() + 3));
    }

    // NewIndex can move records to a larger block, so references are taken only after it. Creating
    // the record after the shift loop also keeps its start from being shifted twice.
    const uint32_t index = m_positions.NewIndex();
    XmlElementPos& added = m_positions[index];
    added.start = newStart;
    added.length = elementLength;
    added.SetTagLengths(startTagLength, endTagLength);
    added.SetLevel(parent ? m_positions[parent].Level() + 1 : 1);
    if (m_current) {
        added.parent = parent;
        added.previous = m_current;
        added.next = m_positions[m_current].next;
        // Without a next sibling the new element is the last child, which the first child's
        // previous has to name.
        if (added.next)
            m_positions[added.next].previous = index;
        else
            m_positions[m_positions[parent].firstChild].previous = index;
        m_positions[m_current].next = index;
    } else {
        LinkLastChild(parent, index);
    }
    SetPosition(parent, index, 0);
    return true;
}
