#pragma once
// Where a range connection puts the bytes it received: the downloader's
// temporary file, at the connection's own offsets.
#include <cstdint>

namespace ns_FYR {

class IFileWriter {
public:
    virtual ~IFileWriter() = default;
    // Returns the number of bytes written: length, or 0 when nothing was.
    virtual int64_t Write(int64_t offset, int64_t length, const void* data) = 0;
};

} // namespace ns_FYR
