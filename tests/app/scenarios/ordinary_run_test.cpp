// Whole runs of the installer through its real windows: the window test
// driver (tools/window_run) in a child process against the substitute, its
// autopilot clicking as a user would and picturing every page and box.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/system/text_convert.h"
#include "tests/app/scenarios/window_run.h"

using runtest::Field;
using runtest::Lines;
using runtest::RunWorld;
using runtest::WorldOptions;
using scenariotest::kChooseFolder;
using scenariotest::WindowRun;

// The start page, the settings area's folder choice, install without the
// agreement ticked (the privacy box asks), the download page while the
// product's package arrives slowly, then the installers, the product's start
// and the end of the run: the product is installed where it was chosen and
// started, the pages opened, the run reported with close type 0.
TEST(Scenario, OrdinaryRunInstallsAndStartsTheProduct)
{
    WorldOptions options;
    options.productPadding = 12 << 20;
    options.productRate = 1 << 20;
    RunWorld world(options);
    WindowRun run(world);
    const int code = run.Run("wait page start\n"
                             "shot start_page\n" +
                                 std::string(kChooseFolder) +
                                 "click btn_install\n"
                                 "wait box ixo_privacybox\n"
                                 "shot privacy_box ixo_privacybox\n"
                                 "answer ixo_privacybox btn_agree_install\n"
                                 "wait page download\n"
                                 "wait progress 25\n"
                                 "shot download_midway\n"
                                 "wait end\n",
                             "ordinary_run");
    ASSERT_EQ(code, 0) << run.Explain();

    // What the autopilot saw, in order, and the pictures it took.
    const std::string log = world.AutopilotLog();
    const std::vector<std::string> seen = {"page start", "box #32770", "box ixo_privacybox", "page download",
                                           "progress ", "main window hidden", "script done", "end, exit code 0"};
    size_t at = 0;
    for (const std::string& what : seen) {
        at = log.find("] " + what, at);
        EXPECT_NE(at, std::string::npos) << what << " in\n" << log;
        if (at == std::string::npos) break;
    }
    // Numbered in the order taken; the mask's own picture may come before or
    // after the download page's.
    const std::vector<std::wstring>& pictures = run.Pictures();
    for (const std::wstring tail : {L"-page-start.png", L"-start_page.png", L"-privacy_box.png",
                                    L"-page-download.png", L"-download_midway.png"}) {
        const auto found = std::find_if(pictures.begin(), pictures.end(), [&tail](const std::wstring& name) {
            return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        });
        EXPECT_NE(found, pictures.end()) << WideToUtf8(tail) << "\n" << log;
    }

    // Installed in the folder the picker chose, and started with its arguments.
    const runtest::ProductRecord product = runtest::ReadProductRecord(world.Brand(), L"Quillory");
    EXPECT_TRUE(product.found);
    EXPECT_EQ(product.version, runtest::kPackageVersion);
    EXPECT_EQ(product.installPath, world.ProductFolder());
    EXPECT_EQ(Lines(testsupport::ReadFileBytes(world.ProductFolder() + L"Quillory.exe.commands.log")),
              std::vector<std::string>{"--welcome"});
    EXPECT_TRUE(runtest::ReadProductRecord(world.Brand(), L"QuilloryHelper").found);
    // The jump page and the thank-you page went to the recording browser.
    const std::vector<std::string> pages = Lines(testsupport::ReadFileBytes(world.BrowserPath() + L".calls"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("https://ixo-web.test/quillory/welcome?"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("https://ixo-web.test/quillory/thank-you?"), std::string::npos) << pages[1];

    // The run's report and its analytics at the substitute.
    auto report = world.OnlyTrackReport();
    EXPECT_EQ(report["closetype"], "0");
    EXPECT_EQ(report["downstatus"], "3");
    EXPECT_EQ(report["installstatus"], "3");
    std::set<std::string> events;
    for (const std::string& record : world.AnalyticsRecords()) {
        std::string name = Field(record, "event");
        for (const char* key : {"pop_name", "page", "state"}) {
            if (!Field(record, key).empty()) name += " " + Field(record, key);
        }
        if (name.compare(0, 18, "downloader_install") == 0) name += " " + Field(record, "type");
        events.insert(name);
    }
    std::string all;
    for (const std::string& event : events) all += event + "\n";
    for (const char* event : {"downloader_pop install_init", "pop_view Privacy_Policy", "downloader_pop downloading",
                              "downloader_install finish product", "start_product", "downloader_web thank_you_page"}) {
        EXPECT_TRUE(events.count(event)) << event << " in\n" << all;
    }
}
