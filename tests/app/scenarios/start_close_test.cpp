// Leaving from the start page through the real windows: the close button
// offers the member benefits first; the user gives them up and the run ends
// without a download. A start with the show command SW_HIDE shows the window
// all the same.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/scenarios/window_run.h"
#include "tests/support/wait_until.h"

using runtest::RunWorld;
using runtest::WorldOptions;
using scenariotest::WindowRun;

namespace {

// The close button on the start page, the member benefits given up. The
// offer arrives from the web while the start page is up, and until it has,
// the close asks the plain question instead: the script waits for the offer
// before it closes.
const char kCloseAndGiveUp[] =
    "wait page start\n"
    "wait offer 2\n"
    "click btn_close\n"
    "wait box ixo_redeembox\n"
    "answer ixo_redeembox btn_cancel\n"
    "wait end\n";

}  // namespace

TEST(Scenario, CloseOnTheStartPageOffersTheBenefitsAndEndsWhenGivenUp)
{
    RunWorld world;
    WindowRun run(world);
    const int code = run.Run(kCloseAndGiveUp, "start_close");
    ASSERT_EQ(code, 0) << run.Explain();
    auto report = world.OnlyTrackReport();
    EXPECT_EQ(report["closetype"], "3");
    EXPECT_FALSE(runtest::Exists(world.SaveFolder() + RunWorld::ProductFileName() + L".~P2S"));
    // The preparation measured the package; nothing downloaded it.
    for (const testsupport::JournalEntry& entry : world.Journal()) {
        if (entry.target.find(world.ProductPath()) == std::string::npos || runtest::IsProbe(entry)) continue;
        EXPECT_TRUE(entry.Header("Range").empty()) << "no download: " << entry.method << " " << entry.target;
    }
}

// The offer comes late: the web holds it back while the start page is up.
// A close before the offer is known asks the plain question; the script
// waits, and the benefits are offered. Once a box is up the window has
// decided, and the web answers at once from then on.
TEST(Scenario, CloseOnTheStartPageWaitsForALateOffer)
{
    WorldOptions options;
    options.holdOffer = true;
    RunWorld world(options);
    WindowRun run(world);
    runtest::DriverProcess driver = run.Start(kCloseAndGiveUp);
    ASSERT_TRUE(driver.Started());
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return world.AutopilotLog().find("] box ") != std::string::npos || !driver.Running(); }, 180000))
        << run.Explain();
    ASSERT_TRUE(world.ReleaseOffer());
    const int code = driver.Wait(180000);
    world.KeepPictures("scenarios/start_close_late_offer");
    ASSERT_EQ(code, 0) << run.Explain();
    EXPECT_EQ(world.AutopilotLog().find("box ixo_messagebox"), std::string::npos) << run.Explain();
    auto report = world.OnlyTrackReport();
    EXPECT_EQ(report["closetype"], "3");
}

TEST(Scenario, AStartWithSwHideShowsTheWindow)
{
    RunWorld world;
    WindowRun run(world);
    const int code = run.Run(kCloseAndGiveUp, "start_hidden_close", {L"--show=hide"});
    ASSERT_EQ(code, 0) << run.Explain();
    auto report = world.OnlyTrackReport();
    EXPECT_EQ(report["closetype"], "3");
}
