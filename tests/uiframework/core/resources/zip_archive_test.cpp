/*
 * Checks the zip reader from opening an archive to unpacking its entries, mostly on archives built
 * in memory. OpenArchive opens the bytes and closes the handle again, FindZipItem or GetZipItem
 * describes an entry, and UnzipItem copies its data out; ReadWhole joins the last two steps. Each
 * call returns a result code, or null for a failed open, and GetZipLastError gives the latest
 * code. The later tests damage archives by wrong sizes, wrong checksums, cuts and random edits,
 * and expect error codes from them.
 */
#include "uiframework/core/resources/zip_archive.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/guarded_memory.h"
#include "tests/uiframework/support/zip_builder.h"

using namespace SkinUI;
using skinuitest::BuildZip;
using skinuitest::GuardedBytes;
using skinuitest::MakeZipEntry;
using skinuitest::ZipTestEntry;

namespace {

// Makes repeatable test data: the same size gives the same bytes, and a shorter pattern is the
// start of a longer one. Every third byte is one of a to d, taken from the high bits of a
// generator whose unsigned arithmetic may wrap, and the rest are x. The result packs well but is
// not a plain run.
std::string Pattern(size_t size) {
    std::string out;
    out.reserve(size);
    unsigned value = 12345;
    for (size_t i = 0; i < size; ++i) {
        value = value * 1103515245u + 12345u;
        out.push_back(static_cast<char>(i % 3 == 0 ? 'a' + (value >> 24) % 4 : 'x'));
    }
    return out;
}

// An archive in memory that ends at an inaccessible page, open for a test.
class OpenArchive {
public:
    // The handle reads from m_bytes, so the archive's memory must outlive it: the destructor
    // closes the handle in its body, and the members are destroyed after that. A failed open
    // leaves m_zip null, which callers test through Get.
    explicit OpenArchive(const std::string& bytes) : m_bytes(bytes) {
        m_zip = OpenZipFromMemory(m_bytes.Data(), static_cast<unsigned long>(m_bytes.Size()), nullptr);
    }
    ~OpenArchive() {
        if (m_zip) CloseZip(m_zip);
    }
    ZipHandle* Get() const { return m_zip; }

private:
    GuardedBytes m_bytes;
    ZipHandle* m_zip;
};

// The whole entry read with a buffer of its declared size: the result code
// and the bytes.
unsigned ReadWhole(ZipHandle* zip, const wchar_t* name, std::string* data) {
    int index = -1;
    ZipEntryInfo entry;
    unsigned found = FindZipItem(zip, name, true, &index, &entry);
    if (found != ZIP_OK) return found;
    // For an empty entry &buffer[0] is the string's terminator, so UnzipItem gets a valid pointer
    // with a size of 0.
    std::string buffer(static_cast<size_t>(entry.uncompressedSize), '\0');
    unsigned result = UnzipItem(zip, index, &buffer[0], static_cast<unsigned>(buffer.size()));
    // The bytes are handed over even when unpacking failed, so callers have to look at the code
    // first. If the entry was not found, data stays as it was.
    if (data) *data = buffer;
    return result;
}

}  // namespace

TEST(ZipArchiveTest, StoredAndDeflatedEntriesAreFoundIgnoringCaseAndReadWhole) {
    const std::string big = Pattern(100000);
    OpenArchive archive(BuildZip({MakeZipEntry("skin.xml", "<Window/>", false), MakeZipEntry("img/Logo.PNG", big, true),
                                  MakeZipEntry("empty.txt", "", false), MakeZipEntry("dir/", "", false)}));
    ASSERT_NE(nullptr, archive.Get());

    ZipEntryInfo count;
    // Index -1 asks about the archive instead of an entry, and index then holds the number of
    // entries. The folder dir/ counts as one of the four.
    EXPECT_EQ(ZIP_OK, GetZipItem(archive.Get(), -1, &count));
    EXPECT_EQ(4, count.index);

    struct Case {
        const wchar_t* name;
        int index;
        const std::string* data;
    };
    const std::string skin = "<Window/>";
    const std::string none;
    Case cases[] = {{L"skin.xml", 0, &skin}, {L"SKIN.XML", 0, &skin}, {L"img/logo.png", 1, &big}, {L"empty.txt", 2, &none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int index = -1;
        ZipEntryInfo entry;
        ASSERT_EQ(ZIP_OK, FindZipItem(archive.Get(), c.name, true, &index, &entry));
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(c.index, entry.index);
        EXPECT_EQ(c.data->size(), entry.uncompressedSize);
        std::string data;
        EXPECT_EQ(ZIP_OK, ReadWhole(archive.Get(), c.name, &data));
        EXPECT_EQ(*c.data, data);
    }
    // Starting at 7 shows that a failed search itself writes -1, both here and in the entry.
    int index = 7;
    ZipEntryInfo entry;
    EXPECT_EQ(ZIP_NOT_FOUND, FindZipItem(archive.Get(), L"SKIN.XML", false, &index, &entry));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(-1, entry.index);
    EXPECT_EQ(ZIP_NOT_FOUND, GetZipLastError());
    EXPECT_EQ(ZIP_NOT_FOUND, FindZipItem(archive.Get(), L"missing.png", true, &index, &entry));
    // A name of 300 characters, longer than MAX_PATH, is simply not found.
    EXPECT_EQ(ZIP_NOT_FOUND, FindZipItem(archive.Get(), std::wstring(300, L'a').c_str(), true, &index, &entry));
}

TEST(ZipArchiveTest, SmallBuffersReadAnEntryInPieces) {
    const std::string data = Pattern(40000);
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate);
        OpenArchive archive(BuildZip({MakeZipEntry("a.bin", data, deflate), MakeZipEntry("b.txt", "bee", deflate)}));
        ASSERT_NE(nullptr, archive.Get());
        std::string read;
        char piece[16384];
        unsigned result = ZIP_MORE_DATA;
        int rounds = 0;
        // 40000 bytes arrive as 16384, 16384 and 7232: two calls return ZIP_MORE_DATA and the
        // third ZIP_OK. The limit of 10 rounds ends the loop if ZIP_MORE_DATA never stops.
        while (result == ZIP_MORE_DATA && rounds++ < 10) {
            result = UnzipItem(archive.Get(), 0, piece, sizeof(piece));
            // UnzipItem does not say how many bytes it wrote. ZIP_MORE_DATA means that the piece
            // is full, and the last piece holds what is still owed, here 40000 - 32768 = 7232.
            size_t got = result == ZIP_MORE_DATA ? sizeof(piece) : data.size() - read.size();
            read.append(piece, got);
        }
        EXPECT_EQ(ZIP_OK, result);
        EXPECT_EQ(data, read);

        // A bigger buffer than the entry; then another entry, then back.
        std::vector<char> roomy(100);
        // A buffer with room to spare ends the entry in the first call, with no further call
        // needed to learn that it is over.
        EXPECT_EQ(ZIP_OK, UnzipItem(archive.Get(), 1, roomy.data(), 100));
        EXPECT_EQ("bee", std::string(roomy.data(), 3));
        // Repeated calls for one index continue where the last one stopped, but reading another
        // entry in between drops that position. Entry 0 therefore gives its first 10 bytes again
        // below, not bytes 10 to 19.
        EXPECT_EQ(ZIP_MORE_DATA, UnzipItem(archive.Get(), 0, piece, 10));
        EXPECT_EQ(data.substr(0, 10), std::string(piece, 10));
        EXPECT_EQ(ZIP_OK, UnzipItem(archive.Get(), 1, roomy.data(), 100));
        EXPECT_EQ(ZIP_MORE_DATA, UnzipItem(archive.Get(), 0, piece, 10));
        EXPECT_EQ(data.substr(0, 10), std::string(piece, 10));  // started over
    }
}

TEST(ZipArchiveTest, AnEntryCountsAsReadOnlyWithItsDeclaredSizeAndCrc) {
    const std::string data = Pattern(5000);
    // Some lies show in the directory alone: a stored entry has 5000 packed bytes and cannot hold
    // 5010, and 5000 deflated bytes cannot grow to almost 4 GiB. Those fail in FindZipItem. The
    // others need the data itself, so the search succeeds and UnzipItem finds the mismatch.
    struct Case {
        const char* label;
        bool deflate;
        uint32_t crcDelta;
        long long sizeDelta;
        unsigned findResult;
        unsigned readResult;
    } cases[] = {
        {"stored, crc spoilt", false, 1, 0, ZIP_OK, ZIP_CORRUPT},
        {"deflated, crc spoilt", true, 0x100, 0, ZIP_OK, ZIP_CORRUPT},
        {"deflated, declared longer", true, 0, 10, ZIP_OK, ZIP_CORRUPT},
        {"deflated, declared shorter", true, 0, -10, ZIP_OK, ZIP_CORRUPT},
        {"stored, declared longer", false, 0, 10, ZIP_BAD_ENTRY_INFO, ZIP_BAD_ENTRY_INFO},
        {"deflated, declares 4 GiB", true, 0, 0xFFFFFFF0LL - 5000, ZIP_BAD_ENTRY_INFO, ZIP_BAD_ENTRY_INFO},
        {"intact", true, 0, 0, ZIP_OK, ZIP_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZipTestEntry spoilt = MakeZipEntry("data.bin", data, c.deflate);
        spoilt.crcDelta = c.crcDelta;
        spoilt.overrideUncompressedSize = c.sizeDelta != 0;
        // The sum is signed, so a delta of -10 gives 4990. The buffer made from that is filled
        // completely, and the result must still be ZIP_CORRUPT, not ZIP_OK or ZIP_MORE_DATA.
        spoilt.uncompressedSize = static_cast<uint64_t>(static_cast<long long>(data.size()) + c.sizeDelta);
        OpenArchive archive(BuildZip({spoilt, MakeZipEntry("next.txt", "fine", true)}));
        ASSERT_NE(nullptr, archive.Get());
        int index = -1;
        ZipEntryInfo entry;
        EXPECT_EQ(c.findResult, FindZipItem(archive.Get(), L"data.bin", true, &index, &entry));
        // readResult is looked at only when the entry was found, because the buffer takes its size
        // from the entry.
        if (c.findResult == ZIP_OK) {
            std::string buffer(static_cast<size_t>(entry.uncompressedSize), '\0');
            EXPECT_EQ(c.readResult, UnzipItem(archive.Get(), index, &buffer[0], static_cast<unsigned>(buffer.size())));
            // A second try gives the same answer.
            EXPECT_EQ(c.readResult, UnzipItem(archive.Get(), index, &buffer[0], static_cast<unsigned>(buffer.size())));
        }
        // The other entries stay readable.
        std::string next;
        EXPECT_EQ(ZIP_OK, ReadWhole(archive.Get(), L"next.txt", &next));
        EXPECT_EQ("fine", next);
    }
}

TEST(ZipArchiveTest, TruncatedArchivesFailCleanly) {
    const std::string whole =
        BuildZip({MakeZipEntry("skin.xml", Pattern(3000), true), MakeZipEntry("b.txt", "bee", false)});
    int opened = 0;
    // Tries each length from 0 up to one byte short of the whole archive. A zip's end record is
    // its last part, so each of these cuts damages or removes it.
    for (size_t length = 0; length < whole.size(); ++length) {
        OpenArchive archive(whole.substr(0, length));
        if (!archive.Get()) {
            EXPECT_EQ(ZIP_CANNOT_OPEN, GetZipLastError());
            continue;
        }
        ++opened;
        std::string data;
        EXPECT_NE(ZIP_OK, ReadWhole(archive.Get(), L"skin.xml", &data)) << length;
    }
    EXPECT_EQ(0, opened);  // without its end record no prefix is an archive

    // Data cut inside an entry while the directory still claims it.
    std::string cut = whole;
    // Bytes 100 to 299 go, and all that follows moves 200 bytes forward while the offsets in the
    // directory stay the same.
    cut.erase(100, 200);
    OpenArchive shifted(cut);
    // The reader may refuse such an archive or open it; if it opens, reading the entry must fail.
    if (shifted.Get()) {
        std::string data;
        EXPECT_NE(ZIP_OK, ReadWhole(shifted.Get(), L"skin.xml", &data));
    }
}

TEST(ZipArchiveTest, EntryInformation) {
    // The entry's name holds a drive, which must not reach the caller: c: and its backslash are
    // removed and the rest of the path stays.
    ZipTestEntry unixDir = MakeZipEntry("c:\\skin\\dir/", "", false);
    // The high byte 3 marks a Unix archive, so the mode is in the upper half of the external
    // attributes. It gives a folder that its owner may write to, hence no read-only attribute
    // below.
    unixDir.versionMadeBy = (3u << 8) | 30;
    unixDir.externalAttributes = 0x41ED0000UL;
    // The .. steps lead above the archive's root. The name must come out as plain b.png, with
    // nothing left that climbs out of a target folder.
    ZipTestEntry timed = MakeZipEntry("img/../../b.png", "png", false);
    // The flags 7 say that all three times are present, in the order modification, access,
    // creation. Their values differ, so a swapped pair would show.
    timed.localExtra = skinuitest::UnixTimeExtra(7, {1700000000, 1700000100, 1600000000});
    // 0x21 is FILE_ATTRIBUTE_ARCHIVE (0x20) with FILE_ATTRIBUTE_READONLY (0x01).
    timed.externalAttributes = 0x21;
    OpenArchive archive(BuildZip({unixDir, timed}));
    ASSERT_NE(nullptr, archive.Get());

    ZipEntryInfo entry;
    ASSERT_EQ(ZIP_OK, GetZipItem(archive.Get(), 0, &entry));
    EXPECT_STREQ(L"skin\\dir/", entry.name);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE), entry.attributes);
    // Without a "UT" block all three times are the DOS time taken as local time.
    FILETIME local = DosDateTimeToFileTime(unixDir.dosDate, unixDir.dosTime);
    FILETIME utc = {};
    // The expected time is worked out with this machine's own time zone, so the test does not
    // depend on where it runs.
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    EXPECT_EQ(0, CompareFileTime(&utc, &entry.modificationTime));
    EXPECT_EQ(0, CompareFileTime(&utc, &entry.accessTime));
    EXPECT_EQ(0, CompareFileTime(&utc, &entry.creationTime));

    ASSERT_EQ(ZIP_OK, GetZipItem(archive.Get(), 1, &entry));
    EXPECT_STREQ(L"b.png", entry.name);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY), entry.attributes);
    FILETIME modification = UnixTimeToFileTime(1700000000);
    FILETIME access = UnixTimeToFileTime(1700000100);
    FILETIME creation = UnixTimeToFileTime(1600000000);
    EXPECT_EQ(0, CompareFileTime(&modification, &entry.modificationTime));
    EXPECT_EQ(0, CompareFileTime(&access, &entry.accessTime));
    EXPECT_EQ(0, CompareFileTime(&creation, &entry.creationTime));
    EXPECT_EQ(3u, entry.compressedSize);
    EXPECT_EQ(3u, entry.uncompressedSize);

    // Back to an earlier entry, and past the last one.
    ASSERT_EQ(ZIP_OK, GetZipItem(archive.Get(), 0, &entry));
    EXPECT_STREQ(L"skin\\dir/", entry.name);
    // Two entries have the indexes 0 and 1. Of the negative indexes tried in these tests, -1 asks
    // for the count and -2 is an error.
    EXPECT_EQ(ZIP_BAD_ARGUMENT, GetZipItem(archive.Get(), 2, &entry));
    EXPECT_EQ(ZIP_BAD_ARGUMENT, GetZipItem(archive.Get(), -2, &entry));
}

TEST(ZipArchiveTest, HandlesArgumentsAndFiles) {
    ZipEntryInfo entry;
    int index = 0;
    char buffer[4];
    EXPECT_EQ(ZIP_BAD_ARGUMENT, FindZipItem(nullptr, L"a", true, &index, &entry));
    EXPECT_EQ(ZIP_BAD_ARGUMENT, GetZipItem(nullptr, 0, &entry));
    EXPECT_EQ(ZIP_BAD_ARGUMENT, UnzipItem(nullptr, 0, buffer, 4));
    EXPECT_EQ(ZIP_BAD_ARGUMENT, CloseZip(nullptr));
    // This handle is not null but did not come from an open call, so it gets a code different from
    // the one for null.
    ZipHandle other = {2, nullptr};
    EXPECT_EQ(ZIP_NOT_ZIP_HANDLE, GetZipItem(&other, 0, &entry));
    EXPECT_EQ(ZIP_NOT_ZIP_HANDLE, CloseZip(&other));
    // A refused CloseZip records its code as the last error too.
    EXPECT_EQ(ZIP_NOT_ZIP_HANDLE, GetZipLastError());

    // The text starts with the signature of a local file header but has no end record, so a good
    // start alone does not make an archive.
    GuardedBytes notZip(std::string("PK\x03\x04 this is not an archive"));
    EXPECT_EQ(nullptr, OpenZipFromMemory(notZip.Data(), static_cast<unsigned long>(notZip.Size()), nullptr));
    EXPECT_EQ(ZIP_CANNOT_OPEN, GetZipLastError());
    EXPECT_EQ(nullptr, OpenZipFromMemory(nullptr, 10, nullptr));

    testsupport::ScratchDir dir;
    ASSERT_TRUE(
        testsupport::WriteFileBytes(dir.File(L"skin.zip"), BuildZip({MakeZipEntry("a.txt", Pattern(2000), true)})));
    EXPECT_EQ(nullptr, OpenZipFile(dir.File(L"missing.zip").c_str(), nullptr));
    EXPECT_EQ(ZIP_CANNOT_OPEN, GetZipLastError());
    ZipHandle* zip = OpenZipFile(dir.File(L"skin.zip").c_str(), "");
    ASSERT_NE(nullptr, zip);
    // A successful open replaces the ZIP_CANNOT_OPEN left by the missing file.
    EXPECT_EQ(ZIP_OK, GetZipLastError());
    std::string data;
    EXPECT_EQ(ZIP_OK, ReadWhole(zip, L"A.TXT", &data));
    EXPECT_EQ(Pattern(2000), data);
    // A handle from OpenZipFile belongs to the caller; OpenArchive, which would close it, is not
    // used here.
    EXPECT_EQ(ZIP_OK, CloseZip(zip));
}

TEST(ZipArchiveTest, MutatedArchivesNeverCrashOrHang) {
    ZipTestEntry timed = MakeZipEntry("img/b.png", Pattern(700), false);
    timed.localExtra = skinuitest::UnixTimeExtra(7, {1, 2, 3});
    const std::string seed =
        BuildZip({MakeZipEntry("skin.xml", Pattern(3000), true), timed, MakeZipEntry("Font.ttf", Pattern(200), true)});
    // The fixed seed gives the same sequence in every run, so a failing round can be repeated.
    std::mt19937 random(1216);
    int readable = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = seed;
        // One to four edits, so that many archives stay close enough to valid to get past the open
        // and reach the code behind it.
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = static_cast<char>(random()); break;
            case 1: bytes[at] = static_cast<char>(0xFF); break;
            case 2: bytes[at] ^= static_cast<char>(1u << (random() % 8)); break;
            default:
                // Cuts 1 + at / 8 bytes off the end: with at = 799 that is 100 bytes. At most
                // about an eighth goes in one edit, so bytes never becomes empty and the modulo
                // above stays valid.
                if (random() % 4 == 0) bytes.resize(bytes.size() - 1 - at / 8);
                break;
            }
        }
        OpenArchive archive(bytes);
        if (!archive.Get()) continue;
        ZipEntryInfo count;
        if (GetZipItem(archive.Get(), -1, &count) != ZIP_OK) continue;
        // A damaged count may claim far more entries than exist, so at most 16 are tried.
        for (int i = 0; i < count.index && i < 16; ++i) {
            ZipEntryInfo entry;
            if (GetZipItem(archive.Get(), i, &entry) != ZIP_OK) continue;
            // The plausibility check keeps claimed sizes near the archive's.
            ASSERT_LE(entry.uncompressedSize, bytes.size() * 1032 + 1024);
            std::string buffer(static_cast<size_t>(entry.uncompressedSize), '\0');
            // An entry of size 0 is read with a null buffer here, while ReadWhole passes a real
            // pointer for one.
            if (UnzipItem(archive.Get(), i, buffer.empty() ? nullptr : &buffer[0], static_cast<unsigned>(buffer.size())) ==
                ZIP_OK) {
                ++readable;
            }
        }
        int index = -1;
        ZipEntryInfo found;
        // The result does not matter; the search only has to return, whatever the directory now
        // says.
        FindZipItem(archive.Get(), L"skin.xml", true, &index, &found);
    }
    // At least one entry must still unpack, which shows that the rounds reached UnzipItem's
    // success path and were not all turned away at the open.
    EXPECT_GT(readable, 0);
}
