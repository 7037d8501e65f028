// The companion product through the real windows: a product whose companion
// is to be installed (the run-config's AgreeExtInstall, "1" by default; its
// check box stays hidden). The installer installs its product, and once every
// download has arrived it starts its hidden fork instance (the same program
// again), which installs the companion beside the host.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/scenarios/window_run.h"
#include "tests/support/wait_until.h"

using runtest::RunWorld;
using runtest::WorldOptions;
using scenariotest::kChooseFolder;
using scenariotest::WindowRun;

TEST(Scenario, ForkInstanceInstallsTheCompanionBesideTheHost)
{
    WorldOptions options;
    options.companion = true;
    options.dependentExitCode = 0;
    RunWorld world(options);
    WindowRun run(world);
    const int code = run.Run(std::string(kChooseFolder) + "click cbx_agree\nclick btn_install\nwait end\n", "fork_run");
    ASSERT_EQ(code, 0) << run.Explain();

    // The fork instance (started by the host, so no child of the test): its
    // own log, to its end, while the host still waits out its product's start.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return run.ProgramLog(L"vqForkIXO.log").find("[INFO] exit!") != std::string::npos; }, 180000))
        << run.Explain() << run.ProgramLog(L"vqForkIXO.log");
    EXPECT_NE(run.ProgramLog(L"vqForkIXO.log").find("[INFO] start, fork=[1]."), std::string::npos);

    // The host installed its product; the fork installed the companion,
    // whose installer was told not to run it and where the host's run is.
    EXPECT_TRUE(runtest::ReadProductRecord(world.Brand(), L"Quillory").found);
    const runtest::ProductRecord companion = runtest::ReadProductRecord(L"Talvenor", L"Talvenor Lumahub");
    EXPECT_TRUE(companion.found);
    EXPECT_EQ(companion.pid, static_cast<DWORD>(runtest::kCompanionPid));
    const std::string companionLog = testsupport::ReadFileBytes(run.Temp() + L"Talvenor\\IXO\\IXO-10819.log");
    EXPECT_NE(companionLog.find("switch NOTRUN="), std::string::npos) << companionLog;
    EXPECT_NE(companionLog.find("switch HOSTINFOPATH="), std::string::npos) << companionLog;

    // Each instance reports its own run.
    const auto reports = world.TrackReports();
    ASSERT_EQ(reports.size(), 2u);
    for (auto report : reports) EXPECT_EQ(report["closetype"], "0");
}
