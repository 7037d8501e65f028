/*
 * Builds a zip archive as one byte string. BuildZip walks the entries once, appending each local
 * header and its data to the archive while it collects the matching directory record in a second
 * string, which follows the last entry, before the end record. Number fields go through Put16 and
 * Put32, which write the low byte first whatever the host's byte order. Spoiled CRCs and sizes go
 * into both headers alike, so the two agree with each other but not with the data.
 */
#include "tests/uiframework/support/zip_builder.h"

#include <zlib.h>

namespace skinuitest {

namespace {

// Higher bits are dropped without notice: 0x12345 is written as 45 23, so a name or extra block
// over 65535 bytes gets a wrong length.
void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

std::string RawDeflate(const std::string& data) {
    z_stream stream = {};
    // Negative window bits give a bare deflate stream without zlib's header and checksum, the form
    // that zip method 8 holds.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that the single Z_FINISH call below can complete the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

std::string BuildZip(const std::vector<ZipTestEntry>& entries) {
    std::string archive;
    std::string central;
    for (const ZipTestEntry& entry : entries) {
        // Taken before the local header is appended, because the directory record must point at
        // that header's first byte.
        uint32_t offset = static_cast<uint32_t>(archive.size());
        std::string stored = entry.deflate ? RawDeflate(entry.data) : entry.data;
        // Zip keeps the CRC of the uncompressed bytes, hence entry.data and not stored; a crcDelta
        // of 0 leaves it true.
        uint32_t crc = static_cast<uint32_t>(
                           crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()))) +
                       entry.crcDelta;
        // The separate flag lets a test write a size of 0. The compressed size stays true in
        // either case.
        uint32_t size = static_cast<uint32_t>(entry.overrideUncompressedSize ? entry.uncompressedSize : entry.data.size());
        uint16_t method = entry.deflate ? 8 : 0;

        Put32(archive, 0x04034b50);
        Put16(archive, 20);
        Put16(archive, 0x0800);  // UTF-8 names
        Put16(archive, method);
        Put16(archive, entry.dosTime);
        Put16(archive, entry.dosDate);
        Put32(archive, crc);
        Put32(archive, static_cast<uint32_t>(stored.size()));
        Put32(archive, size);
        Put16(archive, static_cast<uint32_t>(entry.name.size()));
        Put16(archive, static_cast<uint32_t>(entry.localExtra.size()));
        archive += entry.name;
        archive += entry.localExtra;
        archive += stored;

        Put32(central, 0x02014b50);
        Put16(central, entry.versionMadeBy);
        Put16(central, 20);
        Put16(central, 0x0800);
        Put16(central, method);
        Put16(central, entry.dosTime);
        Put16(central, entry.dosDate);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(stored.size()));
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(entry.name.size()));
        Put16(central, static_cast<uint32_t>(entry.centralExtra.size()));
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, entry.externalAttributes);
        Put32(central, offset);
        central += entry.name;
        central += entry.centralExtra;
    }
    uint32_t centralOffset = static_cast<uint32_t>(archive.size());
    archive += central;
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put32(archive, static_cast<uint32_t>(central.size()));
    Put32(archive, centralOffset);
    Put16(archive, 0);
    return archive;
}

ZipTestEntry MakeZipEntry(const std::string& name, const std::string& data, bool deflate) {
    ZipTestEntry entry;
    entry.name = name;
    entry.data = data;
    entry.deflate = deflate;
    return entry;
}

std::string UnixTimeExtra(uint8_t flags, const std::vector<int32_t>& times) {
    std::string block;
    Put16(block, 0x5455);
    // The length counts the flags byte and four bytes for each time: two times give 9. The flags
    // are not checked against the number of times.
    Put16(block, static_cast<uint32_t>(1 + 4 * times.size()));
    block.push_back(static_cast<char>(flags));
    for (int32_t t : times) Put32(block, static_cast<uint32_t>(t));
    return block;
}

std::string IncompressibleBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& ch : bytes) {
        state = state * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        ch = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace skinuitest
