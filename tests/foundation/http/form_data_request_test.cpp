/*
 * Uploads a file with CurlFormDataRequest to the local test server and reads the journal to see
 * which form part arrived. The function takes its URL and file path as UTF-8, so the wide texts
 * from the test helpers are converted first. A file that cannot be read must end the call before
 * any request goes out.
 */
#include "foundation/http/form_data_request.h"

#include "foundation/system/text_convert.h"
#include "tests/support/local_server.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

using testsupport::JournalEntry;
using testsupport::LocalServer;
using testsupport::UniqueToken;

namespace {

std::string Utf8Url(const std::string& listener, const std::string& path) {
    return WideToUtf8(LocalServer::Get().Url(listener, path));
}

}  // namespace

TEST(CurlFormDataRequest, UploadsTheFileAsThePartNamedFile) {
    testsupport::ScratchDir dir;
    // A name outside ASCII, as a user's temporary folder may have.
    std::wstring path = dir.File(L"journal-\u00e9t\u00e9.log");
    // The explicit length keeps what follows the NUL: 10 bytes for the first line, 9 for the
    // second, then 00, ff and the four of " end" make 25.
    std::string bytes("line one\r\nline two\n\x00\xff end", 25);
    ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
    std::string tag = UniqueToken("up");

    int code = -1;
    std::string reply = CurlFormDataRequest(Utf8Url("https", "/upload?" + tag), {"Authorization: Bearer t0k"},
                                            WideToUtf8(path), code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(reply, "{\"code\":0,\"msg\":\"ok\"}");  // its "\r\n" removed

    std::vector<JournalEntry> journal = LocalServer::Get().Journal(tag);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].method, "POST");
    EXPECT_EQ(journal[0].version, "HTTP/1.0");
    EXPECT_EQ(journal[0].Header("Authorization"), "Bearer t0k");
    ASSERT_EQ(journal[0].notes.size(), 1u);
    // Only the file name is sent, without its folder. Size and digest show that line ends, NUL and
    // ff arrived unchanged.
    EXPECT_EQ(journal[0].notes[0], "part name=\"file\" filename=\"journal-\u00e9t\u00e9.log\" size=25 "
                                   "md5=" + std::string("887a75a801dbc3af6343e6d0fb500e5e"));
}

TEST(CurlFormDataRequest, AFileThatCannotBeReadFailsBeforeAnythingIsSent) {
    testsupport::ScratchDir dir;
    std::string tag = UniqueToken("up-missing");
    int code = 0;
    std::string reply = CurlFormDataRequest(Utf8Url("http", "/upload?" + tag), {},
                                            WideToUtf8(dir.File(L"missing.log")), code);
    EXPECT_EQ(code, CURLE_READ_ERROR);
    EXPECT_EQ(reply, "");
    EXPECT_TRUE(LocalServer::Get().Journal(tag).empty());
}
