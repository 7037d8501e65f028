// A run whose product installer keeps failing, through the real windows: the
// failed page, the contact and the remark typed there, and the error report
// sent with its ticket.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/run_world.h"
#include "tests/support/test_paths.h"

using runtest::Driver;
using runtest::DriverLaunch;
using runtest::DriverProcess;
using runtest::Field;
using runtest::RunWorld;
using runtest::WorldOptions;
using testsupport::JournalEntry;

namespace {

const DWORD kRunTimeoutMs = 180000;

}  // namespace

// The product's installer fails with a code that is tried once more; then
// the failed page, where the user types a contact and a remark and sends the
// report; the box that thanks for it is answered and the run ends.
TEST(Scenario, FailedInstallSendsTheErrorReportFromTheFailedPage)
{
    WorldOptions options;
    options.productExitCode = 5;  // tried once more, then given up
    RunWorld world(options);
    testsupport::ScratchDir temp;
    DriverLaunch launch;
    launch.driver = Driver::kWindows;
    launch.temp = temp.Path();
    launch.options.push_back(world.AutopilotOption("wait page start\n"
                                                   "click btn_settings\n"
                                                   "click btn_select_dir\n"
                                                   "pick\n"
                                                   "click cbx_agree\n"
                                                   "click btn_install\n"
                                                   "wait page failed\n"
                                                   "shot failed_page\n"
                                                   "type edit_contact someone@example.test\n"
                                                   "type edit_remark It stopped at the end.\n"
                                                   "shot failed_page_filled\n"
                                                   "click btn_send_report\n"
                                                   "answer ixo_messagebox btn_ok\n"
                                                   "wait end\n"));
    DriverProcess driver = world.Start(launch);
    ASSERT_TRUE(driver.Started());
    const int code = driver.Wait(kRunTimeoutMs);
    world.KeepPictures("scenarios/failed_run");
    const std::string log = world.AutopilotLog();
    ASSERT_EQ(code, 0) << log << testsupport::ReadFileBytes(temp.Path() + L"Talvenor\\IXO\\vqIXO.log");

    // The ticket carries the contact and the remark with the codes of the
    // run, and the two logs: the program's and the product installer's.
    std::vector<JournalEntry> tickets;
    for (const JournalEntry& entry : world.Journal())
        if (entry.target.find("/v1/support/tickets") != std::string::npos) tickets.push_back(entry);
    ASSERT_EQ(tickets.size(), 1u) << log;
    EXPECT_TRUE(tickets[0].HasNote("ticket attachments=2")) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("someone@example.test"), std::string::npos) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("It stopped at the end."), std::string::npos) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("install  error_code=[ 5 ]"), std::string::npos) << tickets[0].body;
    EXPECT_NE(tickets[0].body.find("\"file_name\":\"IXO-10482.log\""), std::string::npos) << tickets[0].body;

    const auto reports = world.TrackReports();
    ASSERT_EQ(reports.size(), 1u);
    auto report = reports[0];
    EXPECT_EQ(report["closetype"], "10");
    EXPECT_EQ(report["installstatus"], "2");
    EXPECT_EQ(report["installcode"], "5");
    EXPECT_FALSE(runtest::ReadProductRecord(world.Brand(), L"Quillory").found);
}
