// A run ended without warning during its download and started again, through
// the real windows: the second start goes straight to the download page,
// asks only for what the first did not keep, and ends installed with the
// packages as served.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/scenarios/window_run.h"
#include "tests/support/wait_until.h"

using runtest::RunWorld;
using runtest::WorldOptions;
using scenariotest::kChooseFolder;
using scenariotest::WindowRun;
using testsupport::JournalEntry;

namespace {

// The ranges the engine asked for of the package in the journal's entries
// from index from on. A range split while it ran is asked for again in two
// parts (its first request still names the whole): the parts overlap.
std::vector<std::pair<int64_t, int64_t>> RequestedRanges(const std::vector<JournalEntry>& journal,
                                                         const std::string& path, size_t from)
{
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (size_t i = from; i < journal.size(); ++i) {
        const JournalEntry& entry = journal[i];
        int64_t first = 0;
        int64_t last = 0;
        if (entry.method != "GET" || entry.target.find(path) == std::string::npos || runtest::IsProbe(entry) ||
            !runtest::ParseRange(entry, first, last))
            continue;
        ranges.emplace_back(first, last);
    }
    return ranges;
}

// Whether the range lies wholly in one of the gaps.
bool InsideAGap(const std::pair<int64_t, int64_t>& range, const std::vector<std::pair<int64_t, int64_t>>& gaps)
{
    for (const auto& gap : gaps) {
        if (range.first >= gap.first && range.second <= gap.second) return true;
    }
    return false;
}

}  // namespace

TEST(Scenario, RunEndedDuringItsDownloadResumesAtTheNextStart)
{
    WorldOptions options;
    // The resume trailer is written every 30 MiB: the package holds one
    // with room to spare. The first start gets no further than 36 MiB of it,
    // so that it is ended after its trailer and before its end, however
    // busy the machine.
    options.productPadding = 40 << 20;
    options.productRate = 2 << 20;
    options.pausableProduct = true;
    options.keepPackages = true;
    options.dependentExitCode = 0;  // its package kept as served
    RunWorld world(options);
    const int64_t total = static_cast<int64_t>(world.ProductBytes().size());
    const std::wstring temporary = world.SaveFolder() + RunWorld::ProductFileName() + L".~P2S";
    WindowRun run(world);

    // The first start: the user installs; the run is ended once the
    // package's first resume trailer is on disk.
    std::vector<std::pair<int64_t, int64_t>> missing;
    ASSERT_TRUE(world.PauseProductAt(36 << 20));
    {
        runtest::DriverProcess driver = run.Start(std::string(kChooseFolder) +
                                                  "click cbx_agree\nclick btn_install\nwait end\n");
        ASSERT_TRUE(driver.Started());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return runtest::ReadResumeTrailer(temporary, total, missing); },
                                           120000))
            << run.Explain();
        driver.Kill();
    }
    ASSERT_TRUE(world.LiftProductPause());
    world.KeepPictures("scenarios/resumed_run/first");
    EXPECT_NE(world.AutopilotLog().find("] page download"), std::string::npos) << run.Explain();
    ASSERT_TRUE(runtest::ReadResumeTrailer(temporary, total, missing));

    // The second start resumes on its own: no start page, no click.
    const size_t from = world.Journal().size();
    const int code = run.Run("wait page download\nwait end\n", "resumed_run/second");
    ASSERT_EQ(code, 0) << run.Explain();
    EXPECT_EQ(world.AutopilotLog().find("] page start"), std::string::npos) << run.Explain();

    const std::vector<std::pair<int64_t, int64_t>> asked = RequestedRanges(world.Journal(), world.ProductPath(), from);
    EXPECT_FALSE(asked.empty());
    for (const auto& range : asked) {
        EXPECT_TRUE(InsideAGap(range, missing))
            << "the kept bytes are not asked for again: " << range.first << "-" << range.second;
    }

    EXPECT_TRUE(testsupport::ReadFileBytes(world.SaveFolder() + RunWorld::ProductFileName()) == world.ProductBytes())
        << "the product package differs";
    EXPECT_TRUE(testsupport::ReadFileBytes(world.SaveFolder() + RunWorld::DependentFileName()) ==
                world.DependentBytes())
        << "the dependent package differs";
    EXPECT_FALSE(runtest::Exists(temporary));
    EXPECT_FALSE(runtest::Exists(world.RunConfigPath()));
    EXPECT_EQ(runtest::ReadProductRecord(world.Brand(), L"Quillory").installPath, world.ProductFolder());
    auto report = world.OnlyTrackReport();  // only the second start reports
    EXPECT_EQ(report["resumedown"], "1");
    EXPECT_EQ(report["closetype"], "0");
    EXPECT_EQ(report["installstatus"], "3");
}
