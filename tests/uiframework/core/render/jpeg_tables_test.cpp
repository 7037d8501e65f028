// JPEGs whose Huffman tables the decoder would write past (more codes than a
// table holds) or read without having them (a scan using a table the file
// never defines) are refused before the decoder sees them, however the file
// arranges them; sound JPEGs and other formats pass.
#include "uiframework/core/render/jpeg_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/image_writer.h"
#include "uiframework/core/render/image_pixels.h"

namespace SkinUI {
namespace {

const std::string kStart("\xFF\xD8", 2);
const std::string kEnd("\xFF\xD9", 2);

std::string Segment(unsigned char marker, const std::string& body) {
    const size_t length = body.size() + 2;
    return std::string("\xFF", 1) + static_cast<char>(marker) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + body;
}

// A table: class and number, then the number of codes of each length 1 to
// 16 (the codes follow, as many as counted).
std::string Table(unsigned char classAndNumber, const std::string& counts) {
    size_t codes = 0;
    for (char count : counts) codes += static_cast<unsigned char>(count);
    return std::string(1, static_cast<char>(classAndNumber)) + counts + std::string(codes, '\x01');
}

const std::string kOneCode = std::string(1, '\x01') + std::string(15, '\0');
const std::string kManyCodes = std::string(16, '\xFF');  // 4,080 codes

// A scan of one component using DC table dc and AC table ac.
std::string Scan(int dc, int ac, int spectralStart = 0, int approximation = 0) {
    return Segment(0xDA, std::string("\x01\x01", 2) + static_cast<char>((dc << 4) | ac) +
                             static_cast<char>(spectralStart) + '\x3F' + static_cast<char>(approximation)) +
           std::string("\x12\x34\xFF\x00\x56", 5);
}

const std::string kProgressive = Segment(0xC2, std::string("\x08\x00\x08\x00\x08\x01\x01\x11\x00", 9));

TEST(JpegTables, TablesTooLargeOrMissingAreRefusedWhereverTheyStand) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // null: sound
    };
    const std::string manyCodes = Segment(0xC4, Table(0x00, kManyCodes));
    const Case cases[] = {
        {"both tables, then their scan", kStart + Segment(0xC4, Table(0x00, kOneCode) + Table(0x10, kOneCode)) +
                                             Scan(0, 0) + kEnd,
         nullptr},
        {"a table of 4,080 codes", kStart + manyCodes + kEnd, "a JPEG Huffman table of more than 256 codes"},
        {"fill bytes before the start", std::string("\xFF\xFF", 2) + kStart + manyCodes,
         "a JPEG Huffman table of more than 256 codes"},
        {"bytes between segments", kStart + "junk" + manyCodes, "a JPEG Huffman table of more than 256 codes"},
        {"a second table read past its segment",
         kStart + Segment(0xC4, Table(0x00, kOneCode) + "\x01") + kManyCodes + kEnd,
         "a JPEG Huffman table of more than 256 codes"},
        {"a table cut off by the end of the file", kStart + Segment(0xC4, Table(0x00, kManyCodes)).substr(0, 12),
         "a JPEG Huffman table of more than 256 codes"},
        {"a table after a scan", kStart + Segment(0xC4, Table(0x00, kOneCode) + Table(0x10, kOneCode)) + Scan(0, 0) +
                                     manyCodes + kEnd,
         "a JPEG Huffman table of more than 256 codes"},
        {"a table of no class", kStart + Segment(0xC4, Table(0x20, kOneCode)) + kEnd,
         "a JPEG Huffman table of no class or number"},
        {"a scan without its AC table", kStart + Segment(0xC4, Table(0x00, kOneCode)) + Scan(0, 0) + kEnd,
         "a JPEG scan using a Huffman table it never defines"},
        {"a scan naming table 5", kStart + Scan(5, 0) + kEnd, "a JPEG scan naming a Huffman table of no number"},
        {"a progressive DC scan needs no AC table",
         kStart + kProgressive + Segment(0xC4, Table(0x00, kOneCode)) + Scan(0, 1) + kEnd, nullptr},
        {"a progressive DC refinement needs no table", kStart + kProgressive + Scan(2, 3, 0, 0x10) + kEnd, nullptr},
        {"a progressive AC scan without its table",
         kStart + kProgressive + Segment(0xC4, Table(0x00, kOneCode)) + Scan(0, 1, 1) + kEnd,
         "a JPEG scan using a Huffman table it never defines"},
        {"no JPEG", skinuitest::EncodePng(skinuitest::RgbaImage(2, 2, 0xFF000000u)), nullptr},
        {"a real JPEG", skinuitest::EncodeJpeg(skinuitest::RgbaImage(9, 7, 0xFF3070A0u)), nullptr},
    };
    for (const Case& c : cases) {
        std::string reason;
        const bool sound = CheckJpegTables(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                                           &reason);
        EXPECT_EQ(c.reason == nullptr, sound) << c.what << ": " << reason;
        if (c.reason != nullptr) {
            EXPECT_EQ(c.reason, reason) << c.what;
        }
    }
}

// The decoder never sees such a file: the refusal is the image's reason.
TEST(JpegTables, TheDecoderRefusesWhatTheWalkRefuses) {
    const std::string bytes = kStart + Segment(0xC4, Table(0x10, kManyCodes)) + kEnd;
    CImagePixels pixels;
    std::string reason;
    EXPECT_FALSE(pixels.Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &reason));
    EXPECT_EQ("broken: a JPEG Huffman table of more than 256 codes", reason);
}

}  // namespace
}  // namespace SkinUI
