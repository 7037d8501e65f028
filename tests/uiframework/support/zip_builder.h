#pragma once
// Builds zip archives in memory for the zip layer's tests: stored or deflated
// entries, with fields that a test can spoil on purpose.
#include <cstdint>
#include <string>
#include <vector>

namespace skinuitest {

struct ZipTestEntry {
    std::string name;
    std::string data;
    bool deflate = false;
    uint16_t dosDate = (46u << 9) | (12u << 5) | 8u;  // 2026-12-08
    uint16_t dosTime = (14u << 11) | (30u << 5) | 5u;  // 14:30:10
    uint16_t versionMadeBy = 20;                       // host 0 (DOS), version 2.0
    uint32_t externalAttributes = 0x20;                // archive
    std::string localExtra;
    std::string centralExtra;
    // Spoilers: added to the CRC; sizes written instead of the true ones.
    uint32_t crcDelta = 0;
    bool overrideUncompressedSize = false;
    uint64_t uncompressedSize = 0;
};

// An entry of the given name and data, stored or deflated, other fields as above.
ZipTestEntry MakeZipEntry(const std::string& name, const std::string& data, bool deflate);

// The whole archive: local headers and data, central directory, end record.
std::string BuildZip(const std::vector<ZipTestEntry>& entries);

// Bytes that deflate does not shrink (the same for the same size), for
// entries whose stored size must stay near their data's.
std::string IncompressibleBytes(size_t size);

// An "UT" extra block with the flags byte and the given times (as many as given).
std::string UnixTimeExtra(uint8_t flags, const std::vector<int32_t>& times);

}  // namespace skinuitest
