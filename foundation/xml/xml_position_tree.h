#pragma once
// The element position index of a CXmlDocument: one 32-byte record per
// element, kept in segments of 65536 records so that a large document never
// needs one huge block. Index 0 stands for the document itself.
#include <cstdint>
#include <memory>
#include <vector>

// Field limits of the packed record; the parser refuses a document that
// would not fit rather than store a truncated value.
const uint32_t kXmlMaxStartTagLength = 0x3FFFFF;  // 22 bits
const uint32_t kXmlMaxEndTagLength = 0x3FF;       // 10 bits
const uint32_t kXmlMaxLevel = 0xFFFF;             // 16 bits

// Bits of XmlElementPos::levelFlags above the level.
const uint32_t kXmlFirstChild = 0x80000;
const uint32_t kXmlNotEnded = 0x100000;
const uint32_t kXmlHasError = 0x200000;
const uint32_t kXmlNotWellFormed = 0x800000;  // record 0 only

struct XmlElementPos {
    uint32_t start;       // offset of the element's "<"
    uint32_t length;      // whole element including its end tag
    uint32_t tagLengths;  // start-tag length in the low 22 bits, end-tag length in the high 10
    uint32_t levelFlags;  // nesting level in the low 16 bits, flags above
    uint32_t parent;
    uint32_t firstChild;
    uint32_t next;
    uint32_t previous;    // the first child's previous is the last child

    uint32_t StartTagLength() const { return tagLengths & kXmlMaxStartTagLength; }
    uint32_t EndTagLength() const { return tagLengths >> 22; }
    void SetTagLengths(uint32_t startTag, uint32_t endTag) { tagLengths = (startTag & kXmlMaxStartTagLength) | (endTag << 22); }
    uint32_t Level() const { return levelFlags & kXmlMaxLevel; }
    void SetLevel(uint32_t level) { levelFlags = (levelFlags & ~kXmlMaxLevel) | (level & kXmlMaxLevel); }
};
static_assert(sizeof(XmlElementPos) == 32, "position records are 32 bytes");

class XmlPositionTree {
public:
    // Drops every record and makes room for at least `records`.
    void Reset(uint32_t records);
    // Record 0 to Size() - 1 exist.
    uint32_t Size() const { return m_used; }
    // A new cleared record at index Size(); grows by half the used size when full.
    uint32_t NewIndex();
    XmlElementPos& operator[](uint32_t index) { return m_segments[index >> 16][index & 0xFFFF]; }
    const XmlElementPos& operator[](uint32_t index) const { return m_segments[index >> 16][index & 0xFFFF]; }

private:
    void Reserve(uint32_t records);

    std::vector<std::unique_ptr<XmlElementPos[]>> m_segments;
    std::vector<uint32_t> m_segmentSizes;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
};
