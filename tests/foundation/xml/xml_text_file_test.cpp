/*
 * Checks how CXmlDocument moves text between wide strings and UTF-8 files. WriteTextFile and
 * ReadTextFile are static and report through a bool and a result string, which holds the converted
 * sizes on success and the error text on failure. Each test works in its own ScratchDir.
 */
#include "foundation/xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

TEST(XmlDocumentTextFile, RoundTripsUtf8IncludingCharactersAboveU10000)
{
    ScratchDir dir;
    const std::wstring path = dir.File(L"run config \x00E9.xml");
    // e acute, a CJK character and U+1F600 as a surrogate pair.
    const std::wstring text = L"<a>\x00E9\x4E2D\xD83D\xDE00</a>\r\n";
    // The wide text has 13 units, as the surrogate pair counts as two. The three characters take
    // 2, 3 and 4 bytes, which with nine ASCII characters makes 18.
    const std::string bytes = "<a>\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80</a>\r\n";

    std::wstring result;
    ASSERT_TRUE(CXmlDocument::WriteTextFile(path.c_str(), text, &result));
    EXPECT_EQ(L"13 wide chars to 18 bytes", result);
    EXPECT_EQ(bytes, ReadFileBytes(path));

    std::wstring read = L"old";
    ASSERT_TRUE(CXmlDocument::ReadTextFile(path.c_str(), read, &result));
    EXPECT_EQ(L"18 bytes to 13 wide chars", result);
    EXPECT_EQ(text, read);
    CXmlDocument doc(read.c_str());
    ASSERT_TRUE(doc.FindElement(L"a"));
    EXPECT_EQ(L"\x00E9\x4E2D\xD83D\xDE00", doc.GetData());

    // An empty document writes an empty file.
    ASSERT_TRUE(CXmlDocument::WriteTextFile(path.c_str(), L"", &result));
    EXPECT_EQ(L"0 wide chars to 0 bytes", result);
    EXPECT_EQ("", ReadFileBytes(path));
}

TEST(XmlDocumentTextFile, ReadKeepsTheByteOrderMarkAndStopsAtACutSequence)
{
    ScratchDir dir;
    const std::wstring path = dir.File(L"bom.xml");
    // The byte 0xFF cannot occur in UTF-8 and reads as a question mark. The last two bytes begin a
    // three-byte sequence and yield nothing, though the 14 bytes reported include them.
    ASSERT_TRUE(WriteFileBytes(path, "\xEF\xBB\xBF<a>\xFFx</a>\xE4\xB8"));
    std::wstring read;
    std::wstring result;
    ASSERT_TRUE(CXmlDocument::ReadTextFile(path.c_str(), read, &result));
    EXPECT_EQ(L"\xFEFF<a>?x</a>", read);
    EXPECT_EQ(L"14 bytes to 10 wide chars", result);
}

TEST(XmlDocumentTextFile, FailuresGiveTheRuntimeTextAndTouchNothing)
{
    ScratchDir dir;
    std::wstring document = L"<keep/>";
    std::wstring result;
    EXPECT_FALSE(CXmlDocument::ReadTextFile(dir.File(L"missing.xml").c_str(), document, &result));
    EXPECT_EQ(L"No such file or directory", result);
    EXPECT_EQ(L"<keep/>", document);

    // Both failures give the same text, so a leftover message would hide a write that reports
    // nothing.
    result.clear();
    EXPECT_FALSE(CXmlDocument::WriteTextFile(dir.File(L"no\\such\\folder.xml").c_str(), document, &result));
    EXPECT_EQ(L"No such file or directory", result);
}

}  // namespace
