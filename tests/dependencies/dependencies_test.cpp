// The outside libraries are linked statically into our programs and work
// under Wine: libcurl with Schannel and zlib, and minizip reading from memory.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <minizip/unzip.h>

#include <cstring>
#include <string>

namespace {

TEST(Dependencies, LibcurlHasSchannelAndZlib) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->version, "7.88.1");
    // Ends the test on null, because building a std::string from a null pointer in the next line
    // is undefined.
    ASSERT_NE(info->ssl_version, nullptr);
    EXPECT_NE(std::string(info->ssl_version).find("Schannel"), std::string::npos) << info->ssl_version;
    EXPECT_NE(info->libz_version, nullptr);
    EXPECT_TRUE(info->features & CURL_VERSION_SSL);
    EXPECT_TRUE(info->features & CURL_VERSION_LIBZ);
}

// A zip with one deflated entry "skin.xml" (four identical lines).
const unsigned char kZip[] = {
    0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x08, 0x00, 0xd7, 0x53, 0x8c, 0x5d, 0x5b, 0x36,
    0xd6, 0x22, 0x1f, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x73, 0x6b,
    0x69, 0x6e, 0x2e, 0x78, 0x6d, 0x6c, 0xb3, 0x09, 0xcf, 0xcc, 0x4b, 0xc9, 0x2f, 0x57, 0x28, 0xce,
    0xac, 0x4a, 0xb5, 0x55, 0x32, 0x35, 0x30, 0xd0, 0x31, 0x31, 0x30, 0x50, 0x52, 0xd0, 0xb7, 0xe3,
    0xb2, 0xa1, 0xaa, 0x0c, 0x00, 0x50, 0x4b, 0x01, 0x02, 0x14, 0x03, 0x14, 0x00, 0x00, 0x00, 0x08,
    0x00, 0xd7, 0x53, 0x8c, 0x5d, 0x5b, 0x36, 0xd6, 0x22, 0x1f, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00,
    0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x73, 0x6b, 0x69, 0x6e, 0x2e, 0x78, 0x6d, 0x6c, 0x50, 0x4b, 0x05, 0x06, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x36, 0x00, 0x00, 0x00, 0x45, 0x00, 0x00, 0x00, 0x00,
    0x00,
};

// An archive in memory and its read position. pos stays between 0 and size, which MemRead's
// unsigned subtraction relies on.
struct MemoryFile {
    const unsigned char* data;
    uLong size;
    uLong pos;
};

// Hands back the opaque pointer as the stream, so the other callbacks receive the same MemoryFile.
// The file name is ignored.
voidpf ZCALLBACK MemOpen(voidpf opaque, const char*, int) {
    auto* file = static_cast<MemoryFile*>(opaque);
    file->pos = 0;
    return file;
}
uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    // Cut at the end of the data: with size 100 and pos 96, a request for 10 bytes returns 4.
    uLong n = std::min(size, file->size - file->pos);
    memcpy(buf, file->data + file->pos, n);
    file->pos += n;
    return n;
}
long ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<long>(static_cast<MemoryFile*>(stream)->pos); }
long ZCALLBACK MemSeek(voidpf, voidpf stream, uLong offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    // An origin other than SET or CUR counts from the end.
    uLong base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? file->pos : file->size;
    // Landing exactly on size is allowed, and the next read then returns 0. A refused seek leaves
    // pos unchanged.
    if (base + offset > file->size) return -1;
    file->pos = base + offset;
    return 0;
}
// Nothing to free, since the MemoryFile is a local of the test.
int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

TEST(Dependencies, MinizipReadsAnArchiveFromMemory) {
    MemoryFile file{kZip, sizeof kZip, 0};
    // Zeroed, so zwrite_file stays null; the archive is just read.
    zlib_filefunc_def functions = {};
    functions.zopen_file = MemOpen;
    functions.zread_file = MemRead;
    functions.ztell_file = MemTell;
    functions.zseek_file = MemSeek;
    functions.zclose_file = MemClose;
    functions.zerror_file = MemError;
    functions.opaque = &file;

    unzFile zip = unzOpen2("memory", &functions);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzLocateFile(zip, "skin.xml", 0), UNZ_OK);
    ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
    char buf[256] = {};
    // The four lines take 4 * 26 = 104 bytes, well within the 255 asked for, so one call reads the
    // whole entry.
    int n = unzReadCurrentFile(zip, buf, sizeof buf - 1);
    // After a complete read, minizip compares the CRC here, so UNZ_OK also vouches for the
    // content.
    EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK);
    unzClose(zip);

    std::string line = "<Window size=\"500,400\" />\n";
    // A negative n is an error code and becomes an empty text.
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), line + line + line + line);
}

}  // namespace
