/*
 * Stores the position records in segments that are filled in order and grown on demand. Reset sets
 * only the used count back and keeps the memory, so records are cleared when they are handed out.
 */
#include "foundation/xml/xml_position_tree.h"

#include <algorithm>
#include <cstring>

namespace {
// Must agree with the shift by 16 and the mask 0xFFFF in operator[].
const uint32_t kSegmentRecords = 0x10000;
}

void XmlPositionTree::Reset(uint32_t records)
{
    m_used = 0;
    Reserve(std::max<uint32_t>(records, 1));
    // Record 0, the document, always exists.
    NewIndex();
}

// Zeroed links mean no relative. Growing can move the records of a partly filled segment, so
// references do not outlive this call.
uint32_t XmlPositionTree::NewIndex()
{
    if (m_used == m_capacity)
        Reserve(m_capacity + std::max<uint32_t>(m_used / 2, 1));
    const uint32_t index = m_used++;
    std::memset(&(*this)[index], 0, sizeof(XmlElementPos));
    return index;
}

void XmlPositionTree::Reserve(uint32_t records)
{
    if (records <= m_capacity)
        return;
    // Fill the last segment up first, then add segments; a segment is only
    // reallocated while it is smaller than a full segment.
    while (m_capacity < records) {
        // Reserving 70000 records from nothing takes two rounds: segment 0 gets 65536 and segment
        // 1 gets 4464.
        const size_t segment = m_capacity / kSegmentRecords;
        const uint32_t inSegment = std::min<uint32_t>(records - segment * kSegmentRecords, kSegmentRecords);
        if (segment == m_segments.size()) {
            m_segments.emplace_back(new XmlElementPos[inSegment]);
            m_segmentSizes.push_back(inSegment);
        } else {
            const uint32_t oldSize = m_segmentSizes[segment];
            std::unique_ptr<XmlElementPos[]> grown(new XmlElementPos[inSegment]);
            std::memcpy(grown.get(), m_segments[segment].get(), oldSize * sizeof(XmlElementPos));
            m_segments[segment] = std::move(grown);
            m_segmentSizes[segment] = inSegment;
        }
        m_capacity = static_cast<uint32_t>(segment * kSegmentRecords + inSegment);
    }
}
