/*
 * Moves a position made of a parent, a current element and a child through the record links; the
 * text is read only to compare names. A search that finds nothing leaves the level it searches
 * where it was, so a loop can simply run until false.
 */
#include "foundation/xml/xml_document.h"

bool CXmlDocument::FindElement(const wchar_t* name)
{
    if (m_positions.Size() <= 1)
        return false;
    uint32_t candidate = m_current ? m_positions[m_current].next : m_positions[m_parent].firstChild;
    for (; candidate; candidate = m_positions[candidate].next) {
        if (TagMatches(candidate, name)) {
            m_parent = m_positions[candidate].parent;
            SetPosition(m_parent, candidate, 0);
            return true;
        }
    }
    return false;
}

bool CXmlDocument::FindChildElement(const wchar_t* name)
{
    // Without a current element the search first moves to the next one, and that move remains even
    // if no child matches.
    if (!m_current && !FindElement())
        return false;
    uint32_t candidate = m_child ? m_positions[m_child].next : m_positions[m_current].firstChild;
    for (; candidate; candidate = m_positions[candidate].next) {
        if (TagMatches(candidate, name)) {
            m_child = candidate;
            return true;
        }
    }
    return false;
}

bool CXmlDocument::IntoElement()
{
    if (m_nodeType != 1 || !m_current)
        return false;
    // With no child position the current element becomes 0, so the next FindElement starts at the
    // first child. SetPosition then returns false, which is no failure here.
    SetPosition(m_current, m_child, 0);
    return true;
}

bool CXmlDocument::OutOfElement()
{
    if (!m_parent)
        return false;
    // Keeps the element being left as the child position, so FindChildElement continues behind it.
    SetPosition(m_positions[m_parent].parent, m_parent, m_current);
    return true;
}

bool CXmlDocument::SetPosition(uint32_t parent, uint32_t current, uint32_t child)
{
    const uint32_t size = m_positions.Size();
    if (parent >= size || current >= size || child >= size)
        return false;
    m_parent = parent;
    m_current = current;
    m_child = child;
    m_nodeOffset = 0;
    m_nodeLength = 0;
    m_nodeType = current ? 1 : 0;
    return m_nodeType == 1;
}
