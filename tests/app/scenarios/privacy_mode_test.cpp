// A privacy-mode run through the real windows: the download starts at once;
// the user chooses the install folder under the progress bar, then closes
// the window mid-download, is offered the member benefits, gives an e-mail
// address and goes on; the run ends installed. The offer arrives from the web
// while the page is up (until then a close asks the plain question): the
// script waits for it before it closes.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/scenarios/window_run.h"
#include "tests/support/wait_until.h"

using runtest::RunWorld;
using runtest::WorldOptions;
using scenariotest::WindowRun;
using testsupport::JournalEntry;

TEST(Scenario, PrivacyModeCloseOffersTheRedeemBoxAndTheRunGoesOn)
{
    WorldOptions options;
    options.privacyMode = true;
    // The close must come before the install phase (the bar at 80 %, once
    // 40 % of the downloads have arrived): the package stops at 30 % until
    // the redeem box has been answered, however long the folder picker takes
    // on a busy machine.
    options.productPadding = 24 << 20;
    options.productRate = 3 << 16;
    options.pausableProduct = true;
    RunWorld world(options);
    ASSERT_TRUE(world.PauseProductAt(static_cast<int64_t>(world.ProductBytes().size()) * 3 / 10));
    WindowRun run(world);
    runtest::DriverProcess driver = run.Start("on ixo_privacybox btn_agree_install\n"
                                              "wait page download\n"
                                              "click btn_settingPrivacy\n"
                                              "click btn_change_path_download\n"
                                              "pick\n"
                                              "shot install_area\n"
                                              "wait offer 2\n"
                                              "click btn_close\n"
                                              "wait box ixo_redeembox\n"
                                              "type ixo_redeembox:edit_email someone@example.test\n"
                                              "shot redeem_box ixo_redeembox\n"
                                              "answer ixo_redeembox btn_ok\n"
                                              "wait end\n");
    ASSERT_TRUE(driver.Started());
    // The last step begins once the box is answered (or the run is over).
    testsupport::WaitUntil(
        [&] { return world.AutopilotLog().find("step 13: wait end") != std::string::npos || !driver.Running(); },
        600000);
    ASSERT_TRUE(world.LiftProductPause());
    const int code = driver.Wait(180000);
    world.KeepPictures("scenarios/privacy_mode");
    ASSERT_EQ(code, 0) << run.Explain();
    EXPECT_EQ(world.AutopilotLog().find("] page start"), std::string::npos) << "no start page in privacy mode";

    // The address went to the redeem request.
    int applies = 0;
    for (const JournalEntry& entry : world.Journal()) {
        if (entry.method == "POST" && entry.target.find("/v1/product/downloader/recovery/") != std::string::npos) {
            ++applies;
            EXPECT_TRUE(entry.HasNote("apply offer=9007199254740993 email=someone@example.test")) << entry.body;
        }
    }
    EXPECT_EQ(applies, 1);

    // Installed where the user chose, and the run reported as installed.
    const runtest::ProductRecord product = runtest::ReadProductRecord(world.Brand(), L"Quillory");
    EXPECT_TRUE(product.found);
    EXPECT_EQ(product.installPath, world.ProductFolder());
    auto report = world.OnlyTrackReport();
    EXPECT_EQ(report["closetype"], "0");
    EXPECT_EQ(report["installstatus"], "3");
}
