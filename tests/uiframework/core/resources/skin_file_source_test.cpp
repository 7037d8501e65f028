/*
 * Checks how CSkinFileSource finds and reads the files of a skin: from a folder, from a zip in
 * memory, or from a zip file that is opened for each read or kept open. The source is static, so
 * each test first sets the folder or zip, then reads, and the fixture's TearDown undoes the
 * settings. SkinZip builds an archive with sound and spoilt entries, and CheckReads runs one table
 * of expected results against it for each kind of zip. Further tests follow the same failures into
 * CSkinXml's messages, check sizes and the fallback to plain paths, and read from two threads at
 * once.
 */
#include "uiframework/core/resources/skin_file_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/guarded_memory.h"
#include "tests/uiframework/support/zip_builder.h"
#include "uiframework/core/markup/skin_xml.h"
#include "uiframework/core/resources/zip_archive.h"

using namespace SkinUI;
using skinuitest::BuildZip;
using skinuitest::MakeZipEntry;
using skinuitest::ZipTestEntry;

namespace {

// One archive with an entry for each outcome: plain reads, a file with a byte order mark in a
// subfolder, an empty file, and one whose checksum is off by 7. The four characters of <a/> and
// 0x400000 - 3 spaces make big.xml 0x400001 bytes long, one more than the limit that CheckReads
// passes.
std::string SkinZip() {
    ZipTestEntry spoilt = MakeZipEntry("broken.xml", "<Window/>", true);
    spoilt.crcDelta = 7;
    return BuildZip({MakeZipEntry("skin.xml", "<Window caption=\"0,0,0,40\"/>", true),
                     MakeZipEntry("sub/Mask.xml", "\xEF\xBB\xBF<Mask/>", false),
                     MakeZipEntry("empty.xml", "", false), spoilt,
                     MakeZipEntry("big.xml", "<a/>" + std::string(0x400000 - 3, ' '), true)});
}

// Puts the source back to no folder and no zip after each test.
class SkinFileSourceTest : public ::testing::Test {
protected:
    // This runs even when an ASSERT has left the test early, so a failed test does not hand its
    // zip or folder to the next one.
    void TearDown() override {
        CSkinFileSource::SetResourceZip(L"", false, nullptr);
        CSkinFileSource::SetResourcePath(L"");
    }
};

struct ReadCase {
    const wchar_t* name;
    SkinFileStatus status;
    const char* data;  // null: not checked
};

// Reads each name into a fresh vector with a limit of 0x400000 bytes. Besides the status it holds
// every failure to one rule: no bytes are left in the output.
void CheckReads(const ReadCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ReadCase& c = cases[i];
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(c.status, CSkinFileSource::ReadSkinFile(c.name, 0x400000, bytes));
        if (c.data) {
            EXPECT_EQ(std::string(c.data), std::string(bytes.begin(), bytes.end()));
        }
        if (c.status != SKINFILE_OK) {
            EXPECT_TRUE(bytes.empty());
        }
    }
}

// Shared by the memory zip and both kinds of zip file, which must give the same answers. Lookup
// ignores case and takes either slash, so both spellings find sub/Mask.xml, and its byte order
// mark is delivered as part of the data.
const ReadCase kZipReads[] = {
    {L"skin.xml", SKINFILE_OK, "<Window caption=\"0,0,0,40\"/>"},
    {L"SUB\\mask.XML", SKINFILE_OK, "\xEF\xBB\xBF<Mask/>"},
    {L"sub/mask.xml", SKINFILE_OK, "\xEF\xBB\xBF<Mask/>"},
    {L"missing.xml", SKINFILE_NOT_IN_ZIP, nullptr},
    {L"empty.xml", SKINFILE_EMPTY, nullptr},
    {L"broken.xml", SKINFILE_UNZIP_FAILED, nullptr},
    {L"big.xml", SKINFILE_TOO_LARGE, nullptr},
};

}  // namespace

TEST_F(SkinFileSourceTest, ReadsFromTheMemoryZipKeptOpen) {
    skinuitest::GuardedBytes zip(SkinZip());
    // This overload takes a pointer and a size and reports whether a zip is in place; the one used
    // for files takes a name.
    ASSERT_TRUE(CSkinFileSource::SetResourceZip(zip.Data(), static_cast<unsigned long>(zip.Size()), nullptr));
    EXPECT_STREQ(L"membuffer", CSkinFileSource::GetResourceZip());
    ZipHandle* kept = CSkinFileSource::GetResourceZipHandle();
    ASSERT_NE(nullptr, kept);
    CheckReads(kZipReads, sizeof(kZipReads) / sizeof(kZipReads[0]));
    // A second memory zip is ignored; the first stays open.
    skinuitest::GuardedBytes other(BuildZip({MakeZipEntry("other.xml", "<b/>", false)}));
    // The call still returns true, though it changes nothing: the handle is the same as before and
    // other.xml is not found.
    EXPECT_TRUE(CSkinFileSource::SetResourceZip(other.Data(), static_cast<unsigned long>(other.Size()), nullptr));
    EXPECT_EQ(kept, CSkinFileSource::GetResourceZipHandle());
    std::vector<unsigned char> bytes;
    EXPECT_EQ(SKINFILE_NOT_IN_ZIP, CSkinFileSource::ReadSkinFile(L"other.xml", 0, bytes));
}

TEST_F(SkinFileSourceTest, ReadsFromAZipFileOpenedPerReadOrKeptOpen) {
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"skin.zip"), SkinZip()));
    // The last character of the scratch path is cut off, yet GetResourcePath must equal the full
    // path again, so the setter restores the trailing separator.
    CSkinFileSource::SetResourcePath(dir.Path().substr(0, dir.Path().size() - 1).c_str());
    EXPECT_EQ(dir.Path(), CSkinFileSource::GetResourcePath());

    // Only the cached setting leaves a handle behind. Without it the handle is null and the reads
    // must still succeed.
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        CSkinFileSource::SetResourceZip(L"skin.zip", cached, L"");
        EXPECT_EQ(cached, CSkinFileSource::GetResourceZipHandle() != nullptr);
        CheckReads(kZipReads, sizeof(kZipReads) / sizeof(kZipReads[0]));
    }
    // With caching off, a zip that does not exist shows only at the first read, under a status
    // different from that of a missing entry.
    CSkinFileSource::SetResourceZip(L"missing.zip", false, nullptr);
    std::vector<unsigned char> bytes;
    EXPECT_EQ(SKINFILE_ZIP_CANNOT_OPEN, CSkinFileSource::ReadSkinFile(L"skin.xml", 0, bytes));
}

TEST_F(SkinFileSourceTest, TheMarkupReportsZipFailuresInItsOwnWords) {
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"skin.zip"), SkinZip()));
    CSkinFileSource::SetResourcePath(dir.Path().c_str());
    CSkinFileSource::SetResourceZip(L"skin.zip", false, nullptr);
    // CSkinXml turns each read status into a text of its own. A load that succeeds leaves the
    // message empty, and mask.xml loads in spite of its byte order mark.
    struct Case {
        const wchar_t* name;
        bool loads;
        const wchar_t* message;
    } cases[] = {
        {L"skin.xml", true, L""},
        {L"sub\\mask.xml", true, L""},
        {L"missing.xml", false, L"Could not find ziped file"},
        {L"empty.xml", false, L"File is empty"},
        {L"broken.xml", false, L"Could not unzip file"},
        {L"big.xml", false, L"File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinXml xml;
        EXPECT_EQ(c.loads, xml.LoadFromFile(c.name));
        EXPECT_STREQ(c.message, xml.GetLastErrorMessage());
    }
    CSkinFileSource::SetResourceZip(L"gone.zip", false, nullptr);
    CSkinXml xml;
    EXPECT_FALSE(xml.LoadFromFile(L"skin.xml"));
    EXPECT_STREQ(L"Error opening zip file", xml.GetLastErrorMessage());
}

// An entry's size is only its claim: one claiming more than a skin file may
// hold is refused unread, one claiming more than it holds fails once its data
// ends, and one read in many blocks arrives whole.
TEST_F(SkinFileSourceTest, AZipEntryIsReadByWhatArrivesNotByWhatItClaims) {
    // Holds 1 MiB but claims 1,000,000,000 bytes, about 954 times as much. Deflate can reach a
    // ratio of about 1032, so the claim is not impossible in itself and the size limit has to stop
    // it.
    ZipTestEntry gigabyte = MakeZipEntry("gigabyte.png", skinuitest::IncompressibleBytes(1u << 20), true);
    gigabyte.overrideUncompressedSize = true;
    gigabyte.uncompressedSize = 1000000000u;
    ZipTestEntry inflated = MakeZipEntry("inflated.png", skinuitest::IncompressibleBytes(64u << 10), true);
    inflated.overrideUncompressedSize = true;
    // 60 MiB claimed for 64 KiB is a factor of 960, again within deflate's reach. The claim also
    // passes the default limit, so the error appears only when the data runs out.
    inflated.uncompressedSize = 60u << 20;
    const std::string large = skinuitest::IncompressibleBytes(3u << 20);
    skinuitest::GuardedBytes zip(
        BuildZip({gigabyte, inflated, MakeZipEntry("large.png", large, true), MakeZipEntry("small.png", "png", true)}));
    ASSERT_TRUE(CSkinFileSource::SetResourceZip(zip.Data(), static_cast<unsigned long>(zip.Size()), nullptr));
    struct Case {
        const wchar_t* name;
        unsigned long maxSize;
        SkinFileStatus status;
        const std::string* data;
    };
    const std::string small("png");
    // A maxSize of 0 selects the source's own limit rather than allowing nothing: 3 MiB passes
    // under it and 1,000,000,000 bytes do not. An explicit 1 MiB then refuses the same large.png.
    const Case cases[] = {
        {L"gigabyte.png", 0, SKINFILE_TOO_LARGE, nullptr},
        {L"inflated.png", 0, SKINFILE_UNZIP_FAILED, nullptr},
        {L"large.png", 0, SKINFILE_OK, &large},
        {L"large.png", 1u << 20, SKINFILE_TOO_LARGE, nullptr},
        {L"small.png", 0, SKINFILE_OK, &small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(c.status, CSkinFileSource::ReadSkinFile(c.name, c.maxSize, bytes));
        if (c.data != nullptr) {
            // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of binary data.
            EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == *c.data);
        } else {
            // Capacity, not just size, must be 0: a refused entry never gets a buffer, and a
            // failed one gives its buffer back.
            EXPECT_EQ(0u, bytes.capacity());
        }
    }
}

TEST_F(SkinFileSourceTest, AFileMissingFromTheSkinIsReadAsAPathOfItsOwn) {
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"skin.zip"), SkinZip()));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"loose.ttf"), "font bytes"));
    CSkinFileSource::SetResourcePath(dir.Path().c_str());
    // Nothing is read from this zip; the call only shows that the password and the caching flag
    // are kept as given.
    CSkinFileSource::SetResourceZip(L"locked.zip", false, L"secret");
    EXPECT_FALSE(CSkinFileSource::IsCachedResourceZip());
    EXPECT_STREQ(L"secret", CSkinFileSource::GetResourceZipPassword());
    CSkinFileSource::SetResourceZip(L"skin.zip", true, L"");
    EXPECT_TRUE(CSkinFileSource::IsCachedResourceZip());

    std::vector<unsigned char> bytes;
    // The zip entry wins; a name outside the zip falls back to the file itself.
    EXPECT_EQ(SKINFILE_OK, CSkinFileSource::ReadSkinFileOrPath(L"skin.xml", 0, bytes));
    EXPECT_EQ("<Window caption=\"0,0,0,40\"/>", std::string(bytes.begin(), bytes.end()));
    std::wstring loose = dir.File(L"loose.ttf");
    EXPECT_EQ(SKINFILE_OK, CSkinFileSource::ReadSkinFileOrPath(loose.c_str(), 0, bytes));
    EXPECT_EQ("font bytes", std::string(bytes.begin(), bytes.end()));
    // When neither the zip nor the path has the file, the status is that of the plain file, not
    // SKINFILE_NOT_IN_ZIP. The vector still held the font's bytes and must come back empty.
    EXPECT_EQ(SKINFILE_CANNOT_OPEN, CSkinFileSource::ReadSkinFileOrPath(dir.File(L"none.ttf").c_str(), 0, bytes));
    EXPECT_TRUE(bytes.empty());
}

// Dialogs read their skin files on worker threads while the UI thread loads
// images: reads of different entries at the same time must each get their
// own bytes, whichever zip is kept open.
TEST_F(SkinFileSourceTest, ThreadsReadingTheKeptOpenZipAtOnceEachGetTheirOwnBytes) {
    // Two deflated entries, large enough to need many inflate steps, whose
    // bytes tell them apart everywhere.
    std::string first, second;
    for (int i = 0; i < 6000; ++i) {
        first += "<Image id=\"" + std::to_string(i) + "\"/>";
        second += "<Label n=\"" + std::to_string(i * 7) + "\" />";
    }
    const std::string zipBytes =
        BuildZip({MakeZipEntry("first.xml", first, true), MakeZipEntry("dialogs/second.xml", second, true)});
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"skin.zip"), zipBytes));
    skinuitest::GuardedBytes memory(zipBytes);

    for (bool fromMemory : {true, false}) {
        SCOPED_TRACE(fromMemory ? "memory zip" : "zip file kept open");
        // Each round starts from the same reset as TearDown, so the zip kept by the memory round
        // does not serve the file round.
        CSkinFileSource::SetResourceZip(L"", false, nullptr);
        if (fromMemory) {
            ASSERT_TRUE(
                CSkinFileSource::SetResourceZip(memory.Data(), static_cast<unsigned long>(memory.Size()), nullptr));
        } else {
            CSkinFileSource::SetResourcePath(dir.Path().c_str());
            CSkinFileSource::SetResourceZip(L"skin.zip", true, nullptr);
        }
        // The test means something only if both threads share one kept handle, so it stops here
        // when there is none.
        ASSERT_NE(nullptr, CSkinFileSource::GetResourceZipHandle());

        const int kReads = 300;
        std::atomic<int> wrong(0);
        // Each thread runs its own copy of the lambda with its own vector, but both copies refer
        // to the same wrong, hence the atomic. The second thread also asks in another case and
        // with a backslash.
        auto reader = [&wrong](const wchar_t* name, const std::string& expected) {
            std::vector<unsigned char> bytes;
            for (int i = 0; i < kReads; ++i) {
                const SkinFileStatus status = CSkinFileSource::ReadSkinFile(name, 0, bytes);
                if (status != SKINFILE_OK || std::string(bytes.begin(), bytes.end()) != expected) ++wrong;
            }
        };
        // std::thread copies its arguments; cref passes the long strings by reference, which holds
        // because both threads are joined before the strings go.
        std::thread ui(reader, L"first.xml", std::cref(first));
        std::thread dialog(reader, L"DIALOGS\\second.xml", std::cref(second));
        // Both joins come before wrong is read and before the next round changes the zip.
        ui.join();
        dialog.join();
        EXPECT_EQ(0, wrong.load()) << "of " << 2 * kReads << " reads";
    }
}
