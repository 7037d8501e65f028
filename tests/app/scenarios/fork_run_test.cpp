// The companion product through the real windows: a product whose companion
// is to be installed (the run-config's AgreeExtInstall, "1" by default; its
// check box stays hidden). The installer installs its product, and once every
// download has arrived it starts its hidden fork instance (the same program
// again), which installs the companion beside the host.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/run_world.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

using runtest::Driver;
using runtest::DriverLaunch;
using runtest::DriverProcess;
using runtest::RunWorld;
using runtest::WorldOptions;

namespace {

const DWORD kRunTimeoutMs = 180000;

}  // namespace

TEST(Scenario, ForkInstanceInstallsTheCompanionBesideTheHost)
{
    WorldOptions options;
    options.companion = true;
    options.dependentExitCode = 0;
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
                                                   "wait end\n"));
    DriverProcess driver = world.Start(launch);
    ASSERT_TRUE(driver.Started());
    const int code = driver.Wait(kRunTimeoutMs);
    world.KeepPictures("scenarios/fork_run");
    const std::wstring logs = temp.Path() + L"Talvenor\\IXO\\";
    ASSERT_EQ(code, 0) << world.AutopilotLog() << testsupport::ReadFileBytes(logs + L"vqIXO.log");

    // The fork instance (started by the host, so no child of the test): its
    // own log, to its end, while the host still waits out its product's start.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return testsupport::ReadFileBytes(logs + L"vqForkIXO.log").find("[INFO] exit!") != std::string::npos; },
        kRunTimeoutMs))
        << testsupport::ReadFileBytes(logs + L"vqIXO.log") << testsupport::ReadFileBytes(logs + L"vqForkIXO.log");
    const std::string forkLog = testsupport::ReadFileBytes(logs + L"vqForkIXO.log");
    EXPECT_NE(forkLog.find("[INFO] start, fork=[1]."), std::string::npos) << forkLog;

    // The host installed its product; the fork installed the companion,
    // whose installer was told not to run it and where the host's run is.
    EXPECT_TRUE(runtest::ReadProductRecord(world.Brand(), L"Quillory").found);
    const runtest::ProductRecord companion = runtest::ReadProductRecord(L"Talvenor", L"Talvenor Lumahub");
    EXPECT_TRUE(companion.found);
    EXPECT_EQ(companion.pid, static_cast<DWORD>(runtest::kCompanionPid));
    const std::string companionLog = testsupport::ReadFileBytes(temp.Path() + L"IXO-10819.log");
    EXPECT_NE(companionLog.find("switch NOTRUN="), std::string::npos) << companionLog;
    EXPECT_NE(companionLog.find("switch HOSTINFOPATH="), std::string::npos) << companionLog;

    // Each instance reports its own run.
    const auto reports = world.TrackReports();
    ASSERT_EQ(reports.size(), 2u);
    for (auto report : reports) EXPECT_EQ(report["closetype"], "0");
}
