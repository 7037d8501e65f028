// The support reporter against the substitute: the ticket body for both kinds
// of contact, its attachments, and no ticket without an attachment.
#include "services/reporters/support_reporter.h"

#include <gtest/gtest.h>

#include "foundation/hash/md5.h"
#include "foundation/json/json_doc.h"
#include "tests/services/reporters/reporter_test_support.h"

namespace {

using testsupport::ApiHostsScope;
using testsupport::ApiJournal;
using testsupport::CapturedLog;
using testsupport::ChosenHeaders;
using testsupport::EntryOf;
using testsupport::ExpectedPart;
using testsupport::RoutePaths;
using testsupport::TempFolderScope;
using testsupport::TestId;
using testsupport::UploadedPart;
using testsupport::WriteFileBytes;
using TicketPaths = std::vector<std::string>;

const char* const kTicketUpload = "/v1/crm/ticket/file/upload";
const char* const kTicket = "/v1/support/tickets";
const char* const kTicketToken = "/v3/user/client/token";

// Builds the JSON object expected for one attachment in the ticket body. Both size and token come
// from the bytes, the token being "att-" plus the first 12 hex digits of their MD5, so exchanged
// attachments or a token from the wrong upload would not match.
std::string AttachmentData(const std::string& name, const std::string& bytes) {
    std::string md5 = GetBufferMd5(bytes.data(), bytes.size());
    return "{\"file_name\":\"" + name + "\",\"size\":" + std::to_string(bytes.size()) + ",\"token\":\"att-" +
           md5.substr(0, 12) + "\"}";
}

TEST(SupportReporterTest, SendsTheTicketWithItsAttachmentsForAnEmailOrAMobileContact) {
    struct Case {
        const wchar_t* contact;
        const char* contactMembers;
    } cases[] = {
        {L"user@example.com", "\"contact_type\":\"email\",\"email\":\"user@example.com\""},
        {L"13800138000", "\"contact_type\":\"mobile\",\"mobile\":\"13800138000\""},
    };
    for (const Case& c : cases) {
        // Comes before the reporter, which picks up the program log from the folder that TMP and
        // TEMP lead to. A new scope for each contact keeps the logs of one round out of the next.
        TempFolderScope temp;
        ASSERT_TRUE(temp.WriteProgramLog("program log"));
        ASSERT_TRUE(WriteFileBytes(temp.Own() + L"IXO-10.log", "installer log"));
        const std::string id = TestId("ticket");
        ApiHostsScope hosts("id=" + id, "id=" + id);
        CapturedLog log;

        CSupportReporter reporter;
        reporter.SetReportProduct("10", "12.1.2");
        EXPECT_TRUE(reporter.SetTicket(L"Install fails", L"\u00c7a ne marche pas", c.contact));
        EXPECT_TRUE(reporter.SendFile(temp.Own() + L"IXO-10.log"));

        std::vector<testsupport::JournalEntry> primary = ApiJournal(id, "https_primary");
        // One SendFile call makes all four requests: the token, the program log that was never
        // passed in, the given file, and last the ticket that names both uploads. This must be an
        // ASSERT, because the lines below index primary[1] to primary[3].
        ASSERT_EQ(RoutePaths(primary), (TicketPaths{kTicketToken, kTicketUpload, kTicketUpload, kTicket}));
        EXPECT_TRUE(ApiJournal(id, "https_fallback").empty());
        EXPECT_EQ(UploadedPart(primary[1]), ExpectedPart("vqIXO.log", "program log"));
        EXPECT_EQ(UploadedPart(primary[2]), ExpectedPart("IXO-10.log", "installer log"));
        // Attachments go without the identifying client headers.
        TicketPaths uploadHeaders = {"Authorization: " + primary[1].Header("Authorization"),
                               "Content-Type: multipart/form-data"};
        // ChosenHeaders would also list X- lines, so equality with a two-item list shows that the
        // upload has none. The Authorization value is taken from this same request; the next check
        // then proves that the ticket carries the identical value.
        EXPECT_EQ(ChosenHeaders(primary[1]), uploadHeaders);
        EXPECT_EQ(ChosenHeaders(primary[3]), (TicketPaths{uploadHeaders[0], "Content-Type: application/json"}));

        const testsupport::JournalEntry& ticket = primary[3];
        jsondoc::CJsonDoc body(ticket.body);
        std::string contents;
        ASSERT_TRUE(body.GetString("contents", contents)) << ticket.body;
        // The literal is split because a hex escape takes as many hex digits as follow: written
        // together, the "a" would become part of \x87.
        EXPECT_EQ(contents, "\xC3\x87" "a ne marche pas");
        // Members in order, with the contents replaced by its parsed form above.
        std::string bodyText = ticket.body;
        size_t at = bodyText.find("\"contents\":\"");
        size_t end = bodyText.find("\",\"contact_type\"");
        ASSERT_TRUE(at != std::string::npos && end != std::string::npos) << bodyText;
        // The index end is that of the quote closing the contents value, hence the + 1. For
        // "contents":"abc","contact_type" with at = 0, end is 15 and 16 characters are replaced,
        // which leaves the comma in place.
        bodyText.replace(at, end + 1 - at, "\"contents\":\"-\"");
        EXPECT_EQ(bodyText, std::string("{\"title\":\"Install fails\",\"contents\":\"-\",") + c.contactMembers +
                                ",\"product_id\":10,\"product_version\":\"12.1.2\","
                                "\"ticket_form_id\":10310875932697,\"attachment\":[" +
                                AttachmentData("vqIXO.log", "program log") + "," +
                                AttachmentData("IXO-10.log", "installer log") + "]}");
        EXPECT_TRUE(log.Contains("[INFO] report support."));
        // Copying wchar_t to char one by one is enough here, as both contacts are plain ASCII.
        EXPECT_TRUE(log.Contains("[INFO] contact: " + std::string(c.contact, c.contact + wcslen(c.contact))));
    }
}

TEST(SupportReporterTest, SendsNoTicketWhenNoAttachmentWasTaken) {
    TempFolderScope temp;
    ASSERT_TRUE(temp.WriteProgramLog("program log"));
    const std::string id = TestId("noattach");
    // The reply is HTML where JSON is expected, so the upload yields no token to attach.
    ASSERT_TRUE(testsupport::ScriptReply(id, kTicketUpload, "<html><body>502 Bad Gateway</body></html>"));
    ApiHostsScope hosts("id=" + id, "id=" + id);
    CapturedLog log;

    CSupportReporter reporter;
    reporter.SetTicket(L"t", L"c", L"a@b.c");
    // With an empty path only the program log is uploaded, which is why each host sees a single
    // upload.
    EXPECT_FALSE(reporter.SendFile(L""));
    EXPECT_EQ(RoutePaths(ApiJournal(id, "https_primary")), (TicketPaths{kTicketToken, kTicketUpload}));
    // The fallback host is tried for the upload but is not asked for a token, and neither host
    // receives a ticket.
    EXPECT_EQ(RoutePaths(ApiJournal(id, "https_fallback")), (TicketPaths{kTicketUpload}));
    EXPECT_FALSE(log.Contains("[INFO] report support."));
}

TEST(SupportReporterTest, AFailedTicketIsLoggedWithItsCode) {
    TempFolderScope temp;
    ASSERT_TRUE(temp.WriteProgramLog("program log"));
    const std::string id = TestId("ticketfail");
    ASSERT_TRUE(testsupport::ScriptReply(id, kTicket, "{\"code\":20031,\"msg\":\"closed\"}"));
    ApiHostsScope hosts("id=" + id, "id=" + id);
    CapturedLog log;

    CSupportReporter reporter;
    reporter.SetTicket(L"t", L"c", L"a@b.c");
    EXPECT_FALSE(reporter.SendFile(L""));
    // Token and upload are absent here because they succeeded on the primary host; only the
    // refused ticket was repeated on the fallback.
    EXPECT_EQ(RoutePaths(ApiJournal(id, "https_fallback")), (TicketPaths{kTicket}));
    EXPECT_TRUE(log.Contains("[ERROR] report support failed! code=[20031].")) << log.Text();
}

}  // namespace
