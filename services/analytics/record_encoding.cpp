/*
 * Turns a batch's JSON text into the form body sent to a server. EncodeRecords runs the steps in a
 * fixed order: gzip gives raw bytes, Base64 makes them text, and URL-encoding protects the
 * characters that a form would misread. Only compression can report failure, and then the caller's
 * output is left as it was.
 */
#include "services/analytics/record_encoding.h"

#include <zlib.h>

#include <cstdio>

#include "foundation/hash/base64.h"

namespace analytics_sdk {

bool GzipCompress(const std::string& text, std::string& out) {
    // Cleared before text is read, so text and out must be different strings.
    out.clear();
    z_stream stream = {};
    // Window bits 31: a deflate stream inside the gzip wrapper.
    if (deflateInit2_(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY, "1.2.11", sizeof(stream)) != Z_OK) {
        fprintf(stderr, "deflateInit2 failed while compressing.\n");
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    char buffer[32768];
    int result = Z_OK;
    // With Z_FINISH, Z_OK means that the buffer filled up and more output waits. A 70000-byte
    // result takes three rounds: 32768, 32768 and 4464 bytes.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof(buffer);
        result = deflate(&stream, Z_FINISH);
        out.append(buffer, sizeof(buffer) - stream.avail_out);
    } while (result == Z_OK);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        fprintf(stderr, "Exception during zlib compression: (%d) %s\n", result, stream.msg ? stream.msg : "");
        out.clear();
        return false;
    }
    return true;
}

std::string UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 below. Base64's "+"
        // becomes %2B; left alone, a form would read it as a space.
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool EncodeRecords(const std::string& text, std::string& out) {
    std::string compressed;
    if (!GzipCompress(text, compressed)) {
        return false;
    }
    out = "data_list=" + UrlEncode(utils::Base64Encode(compressed)) + "&gzip=1";
    return true;
}

namespace utils {
std::string Base64Encode(const std::string& bytes) {
    // The leading :: is needed: without it the name would find this function again and recurse
    // without end.
    return ::Base64Encode(bytes);
}
}  // namespace utils

}  // namespace analytics_sdk
