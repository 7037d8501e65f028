// A run whose product installer keeps failing, through the real windows: the
// failed page, the contact and the remark typed there, and the error report
// sent with its ticket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/scenarios/window_run.h"

using runtest::RunWorld;
using runtest::WorldOptions;
using scenariotest::kChooseFolder;
using scenariotest::WindowRun;
using testsupport::JournalEntry;

// The product's installer fails with a code that is tried once more; then
// the failed page, where the user types a contact and a remark and sends the
// report; the box that thanks for it is answered and the run ends.
TEST(Scenario, FailedInstallSendsTheErrorReportFromTheFailedPage)
{
    WorldOptions options;
    options.productExitCode = 5;  // tried once more, then given up
    RunWorld world(options);
    WindowRun run(world);
    const int code = run.Run(std::string(kChooseFolder) +
                                 "click cbx_agree\n"
                                 "click btn_install\n"
                                 "wait page failed\n"
                                 "shot failed_page\n"
                                 "type edit_contact someone@example.test\n"
                                 "type edit_remark It stopped at the end.\n"
                                 "shot failed_page_filled\n"
                                 "click btn_send_report\n"
                                 "answer ixo_messagebox btn_ok\n"
                                 "wait end\n",
                             "failed_run");
    ASSERT_EQ(code, 0) << run.Explain();

    // The ticket carries the contact and the remark with the codes of the
    // run, and the two logs: the program's and the product installer's.
    std::vector<JournalEntry> tickets;
    for (const JournalEntry& entry : world.Journal())
        if (entry.target.find("/v1/support/tickets") != std::string::npos) tickets.push_back(entry);
    ASSERT_EQ(tickets.size(), 1u) << run.Explain();
    EXPECT_TRUE(tickets[0].HasNote("ticket attachments=2")) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("someone@example.test"), std::string::npos) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("It stopped at the end."), std::string::npos) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("install  error_code=[ 5 ]"), std::string::npos) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("\"file_name\":\"IXO-10482.log\""), std::string::npos) << tickets[0].body;

    auto report = world.OnlyTrackReport();
    EXPECT_EQ(report["closetype"], "10");
    EXPECT_EQ(report["installstatus"], "2");
    EXPECT_EQ(report["installcode"], "5");
    EXPECT_FALSE(runtest::ReadProductRecord(world.Brand(), L"Quillory").found);
}
