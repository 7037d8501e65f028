// Whole installer runs without a window: the headless driver carries out the
// main window's road through IxoMgr against the local substitute, with the
// real download engine and the fake product installer as the packages. The
// tests read what a run leaves behind: the substitute's journal, the
// analytics collector, the track report, the registry and the files; and
// they end the driver without warning mid-download, mid-install and before
// the product start, and start it again.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/hash/md5.h"
#include "foundation/system/folders.h"
#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "installer/admin_run_folder.h"
#include "installer/running_processes.h"
#include "tests/support/run_world.h"
#include "tests/support/wait_until.h"

using runtest::DriverProcess;
using runtest::Exists;
using runtest::Field;
using runtest::IsProbe;
using runtest::Lines;
using runtest::ProductRecord;
using runtest::ReadProductRecord;
using runtest::kDependentPid;
using runtest::kPackageVersion;
using runtest::kProductPid;
using runtest::RunWorld;
using runtest::WorldOptions;
using testsupport::JournalEntry;
using testsupport::WaitUntil;

namespace {

using Ranges = std::vector<std::pair<int64_t, int64_t>>;

// Generous: a run under a loaded machine; a broken run fails rather than hangs.
const DWORD kRunTimeoutMs = 180000;
const int kMiB = 1 << 20;

// "listener METHOD path": the request without the fault prefix and the query.
std::string Shape(const JournalEntry& entry)
{
    std::string path = entry.target.substr(0, entry.target.find('?'));
    if (path.compare(0, 3, "/x/") == 0) path = path.substr(path.find('/', 3));
    return entry.listener + " " + entry.method + " " + path;
}

bool IsTokenRequest(const JournalEntry& entry)
{
    return entry.target.find("/v3/user/client/token") != std::string::npos;
}

// The download engine's ranged requests for the package among entries[from..].
std::vector<JournalEntry> EngineGets(const std::vector<JournalEntry>& entries, const std::string& path,
                                     size_t from = 0)
{
    std::vector<JournalEntry> kept;
    for (size_t i = from; i < entries.size(); ++i) {
        const JournalEntry& entry = entries[i];
        if (entry.method == "GET" && entry.target.find(path) != std::string::npos && !IsProbe(entry) &&
            !entry.Header("Range").empty())
            kept.push_back(entry);
    }
    return kept;
}

Ranges RangesOf(const std::vector<JournalEntry>& gets)
{
    Ranges ranges;
    for (const JournalEntry& entry : gets) {
        int64_t first = 0;
        int64_t last = 0;
        EXPECT_TRUE(runtest::ParseRange(entry, first, last)) << entry.Header("Range");
        ranges.emplace_back(first, last);
    }
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

// The requested ranges lie end to end from the first byte to the last.
bool CoverExactly(const Ranges& ranges, int64_t total)
{
    int64_t next = 0;
    for (const auto& range : ranges) {
        if (range.first != next || range.second < range.first) return false;
        next = range.second + 1;
    }
    return next == total;
}

bool Inside(const std::pair<int64_t, int64_t>& range, const Ranges& missing)
{
    for (const auto& gap : missing) {
        if (range.first >= gap.first && range.second <= gap.second) return true;
    }
    return false;
}

// Every byte of the gaps lies in some requested range.
bool Covers(Ranges requested, const Ranges& gaps)
{
    std::sort(requested.begin(), requested.end());
    Ranges merged;
    for (const auto& range : requested) {
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    for (const auto& gap : gaps) {
        if (!Inside(gap, merged)) return false;
    }
    return true;
}

int64_t Bytes(const Ranges& ranges)
{
    int64_t sum = 0;
    for (const auto& range : ranges) sum += range.second - range.first + 1;
    return sum;
}

// The run-config file's text, "" when there is none.
std::string RunConfigText(const RunWorld& world) { return testsupport::ReadFileBytes(world.RunConfigPath()); }

std::string ProgramLog(const RunWorld& world) { return testsupport::ReadFileBytes(world.RunFolder() + L"vqIXO.log"); }

// The program log's lines about analytics: what a missing event went through.
std::string AnalyticsLines(const RunWorld& world)
{
    std::string lines;
    for (const std::string& line : Lines(ProgramLog(world)))
        if (line.find("analytics") != std::string::npos) lines += line + "\n";
    return lines;
}

// The arguments of each start of the installed product, one line a start.
std::vector<std::string> ProductStarts(const RunWorld& world)
{
    return Lines(testsupport::ReadFileBytes(world.ProductFolder() + L"Quillory.exe.commands.log"));
}

// The installers that run from a copy of a package of that name, in a
// folder made for their run; true when there is one.
bool RunningPackageCopies(const std::wstring& name, std::vector<DWORD>& ids)
{
    std::vector<DWORD> copies;
    ids.clear();
    GetRunningProcesses(std::wstring(L"\\") + kPackageRunPrefix, copies);
    const std::wstring ending = L"\\" + name;
    for (DWORD id : copies) {
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        if (!process) continue;
        wchar_t path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        const bool named = QueryFullProcessImageNameW(process, 0, path, &size) && size >= ending.size() &&
                           _wcsicmp(path + size - ending.size(), ending.c_str()) == 0;
        CloseHandle(process);
        if (named) ids.push_back(id);
    }
    return !ids.empty();
}

// The program log's lines about the product's start, the desktop shell's
// answers among them: what a start that left no record went through.
std::string StartLines(const RunWorld& world)
{
    std::string lines;
    for (const std::string& line : Lines(ProgramLog(world)))
        if (line.find("startup ret") != std::string::npos || line.find("DesktopShell") != std::string::npos ||
            line.find("StartAsDesktopUser") != std::string::npos || line.find("desktop shell") != std::string::npos)
            lines += line + "\n";
    return lines;
}

// The download engine's lines in the program log: what became of a file and
// its trailer (created, resumed, an attempt that ended, failed or cut it).
std::string EngineLines(const RunWorld& world)
{
    std::string lines;
    for (const std::string& line : Lines(ProgramLog(world)))
        if (line.find("multi,") != std::string::npos) lines += line + "\n";
    return lines;
}

// No installer and no product started from the run's folders outlives it.
bool NothingLeftRunning(const RunWorld& world)
{
    return WaitUntil(
        [&] {
            std::vector<DWORD> ids;
            return !GetRunningProcesses(world.SaveFolder(), ids) && !GetRunningProcesses(world.ProductFolder(), ids) &&
                   !RunningPackageCopies(RunWorld::ProductFileName(), ids);
        },
        60000);
}

// What an installed run leaves below the install folder: the product that
// ran, its marker and its start record, in the product's folder alone.
std::vector<std::wstring> InstalledFiles(const RunWorld& world)
{
    const std::wstring folder = world.Brand() + L"\\Quillory\\";
    return {folder + L"Quillory.exe", folder + L"Quillory.exe.commands.log", folder + L"Quillory.exe.standin"};
}

}  // namespace

// One ordinary run from the start page to the closing sequence: the journal
// holds the window's road in order, the packages arrive whole and are removed
// after the install, both products are recorded, the product is started and
// the pages are opened in the recording browser, and the run reports itself.
TEST(HeadlessRun, InstallsTheProductAndItsDependentWithoutAWindow)
{
    RunWorld world;
    DriverProcess driver = world.Start();
    ASSERT_TRUE(driver.Started());
    ASSERT_EQ(driver.Wait(kRunTimeoutMs), 0) << testsupport::ReadFileBytes(world.RunFolder() + L"vqIXO.log");

    // The journal: start-up and preparation in order, then the downloads of
    // the two packages side by side, then the installs' version check and the
    // track report.
    std::vector<JournalEntry> journal;
    for (const JournalEntry& entry : world.Journal())
        if (!IsTokenRequest(entry)) journal.push_back(entry);
    const std::string product = world.ProductPath();
    const std::string dependent = world.DependentPath();
    const std::vector<std::string> head = {
        "https_fallback GET /v5/product/get-relation-pid/10482",  // the installed copy's folder
        "https_primary POST /v1/product/series",
        "https GET /rest/v2/downloader/runtime/",
        "https GET /api/v1/prodweb/trk",
        "https_primary GET /v1/product/downloader/recovery",
        "http HEAD " + product,  // the package size
        "https_fallback GET /v3/downloader/strategy/preheat",
        "http GET " + product,  // the bandwidth probe
        "https_fallback GET /v3/downloader/strategy",
    };
    ASSERT_GT(journal.size(), head.size() + 2);
    std::vector<std::string> shapes;
    for (const JournalEntry& entry : journal) shapes.push_back(Shape(entry));
    EXPECT_EQ(std::vector<std::string>(shapes.begin(), shapes.begin() + head.size()), head);
    EXPECT_TRUE(IsProbe(journal[7]));
    EXPECT_EQ(journal[7].Header("Range"), "bytes=0-2097151");
    // Then the two downloads side by side, the dependent's installer (whose
    // exit code 3 asks for the installed versions) possibly while the
    // product still arrives, and the track report at the end.
    EXPECT_EQ(shapes.back(), "https POST /rest/v2/downloader/track");
    const std::string versionCheck = "https_fallback GET /v5/product/get-relation-pid/10483";
    const auto check = std::find(shapes.begin(), shapes.end(), versionCheck);
    ASSERT_NE(check, shapes.end());
    EXPECT_EQ(std::count(shapes.begin(), shapes.end(), versionCheck), 1);
    std::vector<JournalEntry> downloads;
    for (size_t i = head.size(); i + 1 < journal.size(); ++i) {
        if (shapes[i] == versionCheck) continue;
        downloads.push_back(journal[i]);
        EXPECT_TRUE(shapes[i] == "http HEAD " + product || shapes[i] == "http HEAD " + dependent ||
                    shapes[i] == "http GET " + product || shapes[i] == "http GET " + dependent)
            << shapes[i];
        if (shapes[i] == "http GET " + dependent) {
            EXPECT_LT(static_cast<ptrdiff_t>(i), check - shapes.begin()) << "the dependent installs once it is whole";
        }
    }
    EXPECT_TRUE(CoverExactly(RangesOf(EngineGets(downloads, product)), world.ProductBytes().size()));
    EXPECT_TRUE(CoverExactly(RangesOf(EngineGets(downloads, dependent)), world.DependentBytes().size()));
    // The product's strategy: eight slices.
    EXPECT_EQ(EngineGets(downloads, product).size(), 8u);

    // The registry: both installers recorded their product.
    const ProductRecord installed = ReadProductRecord(world.Brand(), L"Quillory");
    EXPECT_TRUE(installed.found);
    EXPECT_EQ(installed.pid, static_cast<DWORD>(kProductPid));
    EXPECT_EQ(installed.version, kPackageVersion);
    EXPECT_EQ(installed.installName, world.ProductFolder() + L"Quillory.exe");
    EXPECT_EQ(installed.installPath, world.ProductFolder());
    const ProductRecord helper = ReadProductRecord(world.Brand(), L"QuilloryHelper");
    EXPECT_TRUE(helper.found);
    EXPECT_EQ(helper.pid, static_cast<DWORD>(kDependentPid));
    EXPECT_EQ(helper.version, kPackageVersion);

    // The files: the packages, their temporary files and the run-config file
    // are gone; the installed product, which is the package that ran, stays.
    const std::wstring productFolder = L"Programs\\" + world.Brand() + L"\\Quillory\\";
    const std::vector<std::wstring> expectedFiles = {
        productFolder + L"Quillory.exe", productFolder + L"Quillory.exe.commands.log",
        productFolder + L"Quillory.exe.standin", L"browsers\\chrome.exe", L"browsers\\chrome.exe.calls",
        L"browsers\\chrome.exe.starts",
        L"install.plan", L"product.xml", L"settings.txt", L"vqIXO.log"};
    EXPECT_EQ(RunWorld::FilesBelow(world.RunFolder()), expectedFiles);
    EXPECT_TRUE(Exists(world.SaveFolder())) << "the save folder itself stays";
    EXPECT_TRUE(testsupport::ReadFileBytes(world.ProductFolder() + L"Quillory.exe") == world.ProductBytes());
    // The installers' logs lie in the program's own folder in the temporary folder.
    EXPECT_TRUE(Exists(GetTempDir() + L"Talvenor\\IXO\\IXO-10482.log")) << "the product installer's log";
    // What each installer received, read by the usual argument rules: the
    // quoted folders and the log path come back whole, nothing swallowed.
    std::wstring installFolder = world.ProductFolder();
    installFolder.pop_back();
    const std::string productLog = testsupport::ReadFileBytes(GetTempDir() + L"Talvenor\\IXO\\IXO-10482.log");
    for (const std::string& line :
         {"switch LOG=" + WideToUtf8(GetTempDir()) + "Talvenor\\IXO\\IXO-10482.log",
          "switch installpath=" + WideToUtf8(installFolder),
          "switch DIR=" + WideToUtf8(installFolder), std::string("switch IXOWIN=0"), std::string("switch PID=10482")})
        EXPECT_NE(productLog.find(line + "\r\n"), std::string::npos) << line << "\n" << productLog;
    const std::string dependentLog = testsupport::ReadFileBytes(GetTempDir() + L"Talvenor\\IXO\\IXO-10483.log");
    EXPECT_NE(dependentLog.find("switch PID=10483\r\n"), std::string::npos) << dependentLog;

    // The product was started with its arguments; the jump page, then the
    // thank-you page went to the browser with the run's query.
    EXPECT_EQ(Lines(testsupport::ReadFileBytes(world.ProductFolder() + L"Quillory.exe.commands.log")),
              std::vector<std::string>{"--welcome"});
    const std::vector<std::string> pages = Lines(testsupport::ReadFileBytes(world.BrowserPath() + L".calls"));
    ASSERT_EQ(pages.size(), 2u);
    const std::string query = "&m_nProductID=10482&installtime=";
    const std::string version = WideToUtf8(kPackageVersion);
    EXPECT_NE(pages[0].find(" \"https://ixo-web.test/quillory/welcome?client_sign="), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find(" \"https://ixo-web.test/quillory/thank-you?client_sign="), std::string::npos) << pages[1];
    for (const std::string& page : pages) {
        EXPECT_NE(page.find(query), std::string::npos) << page;
        const std::string tail =
            "&product_version=" + version + "&ixo_version=" IXO_PROGRAM_VERSION "&scene_code=headless\"";
        EXPECT_NE(page.find(tail), std::string::npos) << page;
    }

    // The analytics collector: the window's and the core's events of the run.
    std::multiset<std::string> events;
    std::vector<std::string> order;
    int lookups = 0;
    bool propertiesSet = false;
    for (const std::string& record : world.AnalyticsRecords()) {
        std::string name = Field(record, "event");
        for (const char* key : {"state", "pop_name", "page"}) {
            const std::string value = Field(record, key);
            if (!value.empty()) name += " " + value;
        }
        if (name.compare(0, 19, "downloader_download") == 0 || name.compare(0, 18, "downloader_install") == 0)
            name += " " + Field(record, "type");
        // Each download may look its host up: how often depends on timing.
        if (name == "downloader_dns") {
            ++lookups;
            continue;
        }
        events.insert(name);
        order.push_back(name);
        // Events queued before analytics was set up may go out before the
        // product's properties are registered; from the start-up event on,
        // which follows them, every event carries them.
        if (name == "downloader_startup") propertiesSet = true;
        if (propertiesSet) {
            EXPECT_EQ(Field(record, "pid"), "10482") << record;
        }
        EXPECT_EQ(Field(record, "resumedown").empty() ? "0" : Field(record, "resumedown"), "0") << record;
    }
    const std::multiset<std::string> expectedEvents = {
        "downloader_pop install_init", "downloader_config", "downloader_download preheat_end product",
        "downloader_startup", "downloader_click install_init", "installation_folder_changed",
        "downloader_download begin depend", "downloader_download begin product",
        "downloader_download finish depend", "downloader_install begin depend", "downloader_pop installing",
        "downloader_install finish depend", "downloader_download finish product",
        "downloader_install begin product", "downloader_pop installing", "downloader_install finish product",
        "downloader_click downloader_finish", "start_product", "downloader_web thank_you_page"};
    EXPECT_EQ(events, expectedEvents) << AnalyticsLines(world);
    EXPECT_GE(lookups, 1);
    ASSERT_EQ(order.size(), expectedEvents.size());
    EXPECT_EQ(order.back(), "downloader_web thank_you_page");
    EXPECT_LT(std::find(order.begin(), order.end(), "downloader_install finish product") - order.begin(),
              std::find(order.begin(), order.end(), "start_product") - order.begin());

    // The track report: one, with the run's outcome.
    auto report = world.OnlyTrackReport();
    const std::string productMd5 = GetBufferMd5(world.ProductBytes().data(), world.ProductBytes().size());
    const std::vector<std::pair<std::string, std::string>> members = {
        {"product_id", "10482"}, {"closetype", "0"}, {"downstatus", "3"}, {"downcode", "0"},
        {"installstatus", "3"}, {"installcode", "0"}, {"packagesize", std::to_string(world.ProductBytes().size())},
        {"prodcutver", version}, {"xmlprodcutver", version}, {"isjoinexp", "1"},
        {"preinstalled", "0"}, {"selectlang", "ENG"}, {"startupproduct", "10482"}, {"downpackagebits", "64"},
        {"channel", "official"}, {"scene_code", "headless"}, {"bindtasks", "10483,1"},
        {"binddownfail", "10483,0"}, {"bindinstallfail", "10483,0"},
        // The desktop's shell started the product and the thank-you page's browser.
        {"prodstartcode", "42"}, {"installpageopencode", "42"}, {"retrytips", "0"}};
    for (const auto& member : members) EXPECT_EQ(report[member.first], member.second) << member.first;
    EXPECT_EQ(report.count("resumedown"), 0u);
    EXPECT_NE(report["remark1"].find("{\\\"matchmd5_10482\\\":1}"), std::string::npos) << report["remark1"];
    EXPECT_NE(report["remark1"].find("{\\\"install_err_10483\\\":3}"), std::string::npos) << report["remark1"];
    std::string upperMd5 = productMd5;
    std::transform(upperMd5.begin(), upperMd5.end(), upperMd5.begin(), ::toupper);
    EXPECT_NE(report["remark1"].find("{\\\"filemd5_10482\\\":\\\"" + upperMd5 + "\\\"}"), std::string::npos)
        << report["remark1"];
}

// The same run ended without warning at three moments of the product's
// download and started again each time: before the first resume trailer,
// after it, and just after a resumed download began. Each start after the
// first resumes from the run-config file; the downloads after the trailer ask
// only for the bytes it names missing; the run ends installed with the
// packages as served.
TEST(HeadlessRun, ResumesAfterBeingEndedWithoutWarningMidDownload)
{
    WorldOptions options;
    // The trailer is written every 30 MiB: the package holds two of them
    // with room to spare. Each start gets only as far into it as the server
    // lets it (PauseProductAt), so that it is ended at its moment however
    // busy the machine.
    options.productPadding = 60 * kMiB;
    options.productRate = 2 * kMiB;
    options.pausableProduct = true;
    options.keepPackages = true;
    // An installer that says 0: its package is kept as served (one that
    // fails and counts as installed by its version loses its package).
    options.dependentExitCode = 0;
    RunWorld world(options);
    const std::string product = world.ProductPath();
    const int64_t total = static_cast<int64_t>(world.ProductBytes().size());
    const std::wstring temporary = world.SaveFolder() + RunWorld::ProductFileName() + L".~P2S";
    const std::string runConfigStarted = "<Status>1</Status>";
    const std::string tmpPath = "<TmpPackagePath>" + WideToUtf8(temporary) + "</TmpPackagePath>";
    auto startedGets = [&](size_t from) { return EngineGets(world.Journal(), product, from).size(); };
    auto nothingLeftRunning = [&] { return NothingLeftRunning(world); };

    // 1. Early: the ranged requests have begun and the run-config file
    //    names the temporary package; no trailer is written yet (8 MiB of
    //    the package at most, past the bandwidth probe's first MiBs).
    ASSERT_TRUE(world.PauseProductAt(8 * kMiB));
    size_t from = world.Journal().size();
    auto marked = [&] {
        const std::string text = RunConfigText(world);
        return text.find(runConfigStarted) != std::string::npos && text.find(tmpPath) != std::string::npos;
    };
    {
        DriverProcess driver = world.Start();
        ASSERT_TRUE(WaitUntil([&] { return startedGets(from) >= 1 && marked(); }, 120000));
        driver.Kill();
    }
    EXPECT_TRUE(nothingLeftRunning());
    const std::vector<JournalEntry> first = EngineGets(world.Journal(), product, from);
    Ranges missing;
    EXPECT_FALSE(runtest::ReadResumeTrailer(temporary, total, missing));
    EXPECT_NE(RunConfigText(world).find(runConfigStarted), std::string::npos) << RunConfigText(world);
    EXPECT_NE(RunConfigText(world).find(tmpPath), std::string::npos) << RunConfigText(world);

    // 2. A resumed start without a trailer downloads the package from its
    //    first byte; it is ended once its first trailer is on disk (40 MiB
    //    of the package at most: past the first trailer, short of the end).
    //    The file is read only once the ranged requests have begun: before
    //    them the start deletes the earlier file and creates it anew under
    //    its name. A read of that moment holds the old file open across the
    //    delete: under Wine the delete then waits for the last handle, the
    //    create finds the file still there and reopens it, and the file goes
    //    when the driver's handle goes, at the kill.
    ASSERT_TRUE(world.PauseProductAt(40 * kMiB));
    from = world.Journal().size();
    {
        DriverProcess driver = world.Start();
        ASSERT_TRUE(WaitUntil(
            [&] { return startedGets(from) >= 1 && runtest::ReadResumeTrailer(temporary, total, missing); }, 120000))
            << "no resume trailer was written";
        driver.Kill();
    }
    const Ranges fresh = RangesOf(EngineGets(world.Journal(), product, from));
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh.front().first, 0);
    for (const auto& range : RangesOf(first))
        EXPECT_TRUE(std::find(fresh.begin(), fresh.end(), range) != fresh.end())
            << "both starts plan the whole file alike: " << range.first << "-" << range.second;
    ASSERT_TRUE(runtest::ReadResumeTrailer(temporary, total, missing)) << EngineLines(world);
    const Ranges afterTrailer = missing;
    // Written once 30 MiB have arrived, of which each of the four
    // connections may still hold up to its 5 MiB buffer unsaved.
    EXPECT_LE(Bytes(afterTrailer), total - 10 * kMiB);
    EXPECT_GT(afterTrailer.front().first, 0) << "the first slice's saved bytes are held";
    EXPECT_NE(RunConfigText(world).find(runConfigStarted), std::string::npos);

    // 3. Ended once the resumed start has asked for every missing byte: the
    //    trailer stays (8 MiB of the package at most: far from another 30).
    ASSERT_TRUE(world.PauseProductAt(8 * kMiB));
    from = world.Journal().size();
    {
        DriverProcess driver = world.Start();
        ASSERT_TRUE(WaitUntil([&] { return Covers(RangesOf(EngineGets(world.Journal(), product, from)), afterTrailer); },
                              120000))
            << "the resumed start did not ask for every missing byte";
        driver.Kill();
    }
    for (const auto& range : RangesOf(EngineGets(world.Journal(), product, from)))
        EXPECT_TRUE(Inside(range, afterTrailer)) << range.first << "-" << range.second;
    ASSERT_TRUE(runtest::ReadResumeTrailer(temporary, total, missing)) << EngineLines(world);
    EXPECT_EQ(missing, afterTrailer);

    // 4. To the end: only the missing bytes are asked for.
    ASSERT_TRUE(world.LiftProductPause());
    from = world.Journal().size();
    DriverProcess driver = world.Start();
    ASSERT_EQ(driver.Wait(kRunTimeoutMs), 0) << testsupport::ReadFileBytes(world.RunFolder() + L"vqIXO.log");
    EXPECT_TRUE(nothingLeftRunning());
    const Ranges last = RangesOf(EngineGets(world.Journal(), product, from));
    ASSERT_FALSE(last.empty());
    for (const auto& range : last) EXPECT_TRUE(Inside(range, afterTrailer)) << range.first << "-" << range.second;
    EXPECT_TRUE(Covers(last, afterTrailer)) << "every missing byte is asked for";

    // Installed, with both packages as served and no temporary file left.
    EXPECT_TRUE(testsupport::ReadFileBytes(world.SaveFolder() + RunWorld::ProductFileName()) == world.ProductBytes())
        << "the product package differs";
    EXPECT_TRUE(testsupport::ReadFileBytes(world.SaveFolder() + RunWorld::DependentFileName()) ==
                world.DependentBytes())
        << "the dependent package differs";
    EXPECT_FALSE(Exists(temporary));
    EXPECT_FALSE(Exists(world.RunConfigPath()));
    // Nothing else is left in the save folder: no temporary or partial file,
    // no probe, no run-config file being replaced.
    EXPECT_EQ(RunWorld::FilesBelow(world.SaveFolder()),
              (std::vector<std::wstring>{RunWorld::DependentFileName(), RunWorld::ProductFileName()}));
    EXPECT_EQ(ReadProductRecord(world.Brand(), L"Quillory").version, kPackageVersion);
    EXPECT_EQ(ReadProductRecord(world.Brand(), L"QuilloryHelper").version, kPackageVersion);
    EXPECT_EQ(Lines(testsupport::ReadFileBytes(world.ProductFolder() + L"Quillory.exe.commands.log")),
              std::vector<std::string>{"--welcome"});

    // Only the last start reports: it knew it resumed.
    auto report = world.OnlyTrackReport();
    EXPECT_EQ(report["resumedown"], "1");
    EXPECT_EQ(report["downstatus"], "3");
    EXPECT_EQ(report["installstatus"], "3");
    EXPECT_EQ(report["closetype"], "0");
}

// An installer that keeps failing: the run tries it once more with the kept
// package (its MD5 matched), uploads the logs once, then gives up: the failed
// page's ending, no product start, and the run-config file left for the next
// start.
TEST(HeadlessRun, EndsFailedWhenTheProductInstallerKeepsFailing)
{
    WorldOptions options;
    options.productExitCode = 5;
    RunWorld world(options);
    DriverProcess driver = world.Start();
    ASSERT_EQ(driver.Wait(kRunTimeoutMs), 3) << testsupport::ReadFileBytes(world.RunFolder() + L"vqIXO.log");

    const std::vector<JournalEntry> journal = world.Journal();
    EXPECT_EQ(EngineGets(journal, world.ProductPath()).size(), 8u) << "the kept package is not downloaded again";
    size_t reports = 0;
    for (const JournalEntry& entry : journal)
        if (entry.target.find("/v1/product/logs/report") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1u) << "one upload per distinct exit code";
    EXPECT_FALSE(ReadProductRecord(world.Brand(), L"Quillory").found);
    EXPECT_EQ(ReadProductRecord(world.Brand(), L"QuilloryHelper").version, kPackageVersion);
    EXPECT_FALSE(Exists(world.ProductFolder() + L"Quillory.exe"));
    EXPECT_FALSE(Exists(world.BrowserPath() + L".calls")) << "no pages after a failure";
    EXPECT_TRUE(testsupport::ReadFileBytes(world.SaveFolder() + RunWorld::ProductFileName()) == world.ProductBytes());
    EXPECT_NE(RunConfigText(world).find("<Status>1</Status>"), std::string::npos) << RunConfigText(world);

    int installs = 0;
    for (const std::string& record : world.AnalyticsRecords()) {
        if (Field(record, "event") != "downloader_install" || Field(record, "type") != "product") continue;
        if (Field(record, "state") == "begin") ++installs;
        if (Field(record, "state") != "finish") continue;
        EXPECT_EQ(Field(record, "error_code"), "5") << record;
        EXPECT_EQ(Field(record, "times"), "2") << record;
    }
    EXPECT_EQ(installs, 1) << "the first run only begins the install";
    auto report = world.OnlyTrackReport();
    EXPECT_EQ(report["closetype"], "9");
    EXPECT_EQ(report["downstatus"], "3");
    EXPECT_EQ(report["installstatus"], "2");
    EXPECT_EQ(report["installcode"], "5");
    EXPECT_NE(report["remark1"].find("{\\\"install_err_10482\\\":5}"), std::string::npos) << report["remark1"];
}

// A run folder the driver cannot use gets a clear error in the log and an
// exit code, and the run changes nothing: no request, no registry record,
// no file but the log.
TEST(HeadlessRun, RefusesARunFolderItCannotUse)
{
    struct Case {
        const char* name;
        std::function<void(const RunWorld&)> breakIt;
        int exitCode;
        std::string logLine;
        bool touchesNothing;
    };
    auto rewrite = [](const std::wstring& path, const std::string& from, const std::string& to) {
        std::string text = testsupport::ReadFileBytes(path);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        ASSERT_TRUE(testsupport::WriteFileBytes(path, text));
    };
    const Case cases[] = {
        {"no settings file",
         [](const RunWorld& w) { DeleteFileW((w.RunFolder() + L"settings.txt").c_str()); }, 1,
         "[ERROR] headless run, cannot open ", true},
        {"an unknown key",
         [&](const RunWorld& w) { rewrite(w.RunFolder() + L"settings.txt", "analytics_host=", "analytics_hots="); },
         1, "[ERROR] headless run, settings.txt line 5: unknown key \"analytics_hots\".", true},
        {"a key given twice",
         [&](const RunWorld& w) { rewrite(w.RunFolder() + L"settings.txt", "doh2=", "doh1="); }, 1,
         "\"doh1\" given twice.", true},
        {"a line without a value",
         [&](const RunWorld& w) { rewrite(w.RunFolder() + L"settings.txt", "analytics_host=localhost", "drive"); },
         1, "[ERROR] headless run, settings.txt line 5: no KEY=VALUE.", true},
        {"no product configuration",
         [](const RunWorld& w) { DeleteFileW((w.RunFolder() + L"product.xml").c_str()); }, 1, "product.xml", true},
        {"a product configuration that is no XML",
         [](const RunWorld& w) { testsupport::WriteFileBytes(w.RunFolder() + L"product.xml", "<Product"); }, 2,
         "[ERROR] LoadLocalXml err 3", true},
        {"privacy mode, whose road the driver does not take",
         [&](const RunWorld& w) {
             rewrite(w.RunFolder() + L"product.xml", "<PrivacyPost>0", "<PrivacyPost>1");
         },
         2, "[ERROR] headless run, product.xml asks for privacy mode (PrivacyPost 1).", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunWorld world;
        c.breakIt(world);
        const std::vector<std::wstring> before = RunWorld::FilesBelow(world.RunFolder());

        DriverProcess driver = world.Start();
        EXPECT_EQ(driver.Wait(60000), c.exitCode);

        const std::string log = testsupport::ReadFileBytes(world.RunFolder() + L"vqIXO.log");
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        std::vector<std::wstring> after = RunWorld::FilesBelow(world.RunFolder());
        after.erase(std::remove(after.begin(), after.end(), std::wstring(L"vqIXO.log")), after.end());
        EXPECT_EQ(after, before);
        EXPECT_FALSE(ReadProductRecord(world.Brand(), L"Quillory").found);
        EXPECT_FALSE(Exists(world.SaveFolder() + RunWorld::ProductFileName() + L".~P2S"));
        if (c.touchesNothing) {
            EXPECT_TRUE(world.Journal().empty());
        }
    }
}

// The driver ended without warning while the product's installer runs. The
// installer outlives it and either finishes on its own or ends too (the
// machine went down). The next start resumes from the run-config file and
// finishes: installed in the same folder, the product started once, nothing
// left running and nothing left in the save folder.
TEST(HeadlessRun, FinishesAfterBeingEndedWhileTheInstallerRuns)
{
    struct Case {
        const char* name;
        bool installerEndsToo;
    };
    for (const Case& c : {Case{"the installer finishes on its own", false}, Case{"the installer ends too", true}}) {
        SCOPED_TRACE(c.name);
        WorldOptions options;
        options.holdProductInstaller = true;
        RunWorld world(options);
        const std::wstring hold = world.HoldFile("product-installer");
        ASSERT_TRUE(testsupport::WriteFileBytes(hold, ""));
        std::vector<DWORD> installers;
        {
            DriverProcess driver = world.Start();
            // Ended once the installer holds, not as soon as its process
            // shows: one still being set up by its starter may hang for good.
            ASSERT_TRUE(WaitUntil([&] { return Exists(hold + L".held"); }, kRunTimeoutMs));
            driver.Kill();
        }
        EXPECT_NE(RunConfigText(world).find("<Status>1</Status>"), std::string::npos) << RunConfigText(world);
        // It runs from a copy in a folder made for its run.
        ASSERT_TRUE(RunningPackageCopies(RunWorld::ProductFileName(), installers)) << "the installer outlives the driver";
        if (c.installerEndsToo) TerminateAllRunningProcesses(installers);
        DeleteFileW(hold.c_str());
        ASSERT_TRUE(NothingLeftRunning(world));
        EXPECT_TRUE(ProductStarts(world).empty());

        DriverProcess driver = world.Start();
        ASSERT_EQ(driver.Wait(kRunTimeoutMs), 0) << ProgramLog(world);
        EXPECT_TRUE(NothingLeftRunning(world));
        EXPECT_EQ(ProductStarts(world), std::vector<std::string>{"--welcome"}) << StartLines(world);
        const ProductRecord installed = ReadProductRecord(world.Brand(), L"Quillory");
        EXPECT_EQ(installed.version, kPackageVersion);
        EXPECT_EQ(installed.installPath, world.ProductFolder());
        EXPECT_EQ(RunWorld::FilesBelow(world.RunFolder() + L"Programs"), InstalledFiles(world));
        EXPECT_EQ(RunWorld::FilesBelow(world.SaveFolder()), std::vector<std::wstring>());
        EXPECT_FALSE(Exists(world.RunConfigPath()));
        auto report = world.OnlyTrackReport();
        EXPECT_EQ(report["resumedown"], "1");
        EXPECT_EQ(report["installstatus"], "3");
        EXPECT_EQ(report["closetype"], "0");
    }
}

// The driver ended without warning after the install succeeded and the
// run-config file was deleted, but before the product started: once with
// the packages still on disk, once with them deleted. Nothing tells the next
// start of the earlier run, so it starts afresh: it installs over the
// installed copy in the same folder and starts the product, once.
TEST(HeadlessRun, StartsTheProductAfterBeingEndedBeforeItsStart)
{
    for (const std::string point : {"run-config-deleted", "product-start"}) {
        SCOPED_TRACE(point);
        RunWorld world;
        const std::wstring hold = world.HoldFile(point);
        ASSERT_TRUE(testsupport::WriteFileBytes(hold, ""));
        {
            DriverProcess driver = world.Start();
            ASSERT_TRUE(WaitUntil(
                [&] { return ProgramLog(world).find("[INFO] headless run, held at " + point + ".") != std::string::npos; },
                kRunTimeoutMs));
            driver.Kill();
        }
        DeleteFileW(hold.c_str());
        EXPECT_FALSE(Exists(world.RunConfigPath()));
        EXPECT_TRUE(ReadProductRecord(world.Brand(), L"Quillory").found);
        EXPECT_TRUE(ProductStarts(world).empty());
        EXPECT_TRUE(world.TrackReports().empty());

        DriverProcess driver = world.Start();
        ASSERT_EQ(driver.Wait(kRunTimeoutMs), 0) << ProgramLog(world);
        EXPECT_TRUE(NothingLeftRunning(world));
        EXPECT_EQ(ProductStarts(world), std::vector<std::string>{"--welcome"}) << StartLines(world);
        EXPECT_EQ(ReadProductRecord(world.Brand(), L"Quillory").installPath, world.ProductFolder());
        EXPECT_EQ(RunWorld::FilesBelow(world.RunFolder() + L"Programs"), InstalledFiles(world));
        EXPECT_EQ(RunWorld::FilesBelow(world.SaveFolder()), std::vector<std::wstring>());
        EXPECT_FALSE(Exists(world.RunConfigPath()));
        auto report = world.OnlyTrackReport();
        EXPECT_EQ(report.count("resumedown"), 0u);
        EXPECT_EQ(report["preinstalled"], "1");
        EXPECT_EQ(report["installstatus"], "3");
        EXPECT_EQ(report["startupproduct"], "10482");
    }
}

// A resumed start whose run-config file names the temporary package of an
// earlier run, smaller than the package now served (which has another name
// since): the leftover goes, the package arrives whole from its first byte,
// and the save folder ends empty.
TEST(HeadlessRun, RemovesTheSmallerTemporaryPackageAnEarlierRunLeft)
{
    RunWorld world;
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, world.SaveFolder().c_str(), nullptr), ERROR_SUCCESS);
    const std::wstring leftover = world.SaveFolder() + L"QuilloryInstall-12.1.1.exe.~P2S";
    ASSERT_TRUE(testsupport::WriteFileBytes(leftover, std::string(4096, 'q')));
    const std::string runConfig = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\r\n<Status>1</Status>\r\n"
                                  "<JoinExp>1</JoinExp>\r\n<SelectLang></SelectLang>\r\n<InstallPath>" +
                                  WideToUtf8(world.RunFolder()) + "Programs\\</InstallPath>\r\n"
                                  "<AgreeExtInstall>1</AgreeExtInstall>\r\n<TmpPackagePath>" +
                                  WideToUtf8(leftover) + "</TmpPackagePath>\r\n</config>\r\n";
    ASSERT_TRUE(testsupport::WriteFileBytes(world.RunConfigPath(), runConfig));

    DriverProcess driver = world.Start();
    ASSERT_EQ(driver.Wait(kRunTimeoutMs), 0) << ProgramLog(world);
    EXPECT_FALSE(Exists(leftover));
    EXPECT_EQ(RunWorld::FilesBelow(world.SaveFolder()), std::vector<std::wstring>());
    EXPECT_TRUE(CoverExactly(RangesOf(EngineGets(world.Journal(), world.ProductPath())), world.ProductBytes().size()));
    EXPECT_EQ(ProductStarts(world), std::vector<std::string>{"--welcome"}) << StartLines(world);
    EXPECT_EQ(world.OnlyTrackReport()["resumedown"], "1");
}

// A run with every kind of task: the storage policy "prefer the system
// drive" (the run's second drive holds the Windows folder), a .NET
// prerequisite, a dependent that the fork instance installs and an optional
// dependent whose package is not there. The product installs and starts
// once, the missing optional one stops nothing, the fork starts once and
// installs its dependent, and every package lands in the system drive's save
// folder, while the run-config file stays where the run began.
TEST(HeadlessRun, InstallsEveryKindOfTaskIntoTheSystemDrivesFolder)
{
    WorldOptions options;
    options.storagePolicy = 2;
    options.dotNet = true;
    options.forkDependent = true;
    options.failingExtra = true;
    options.keepPackages = true;
    options.dependentExitCode = 0;
    RunWorld world(options);
    DriverProcess driver = world.Start();
    ASSERT_EQ(driver.Wait(kRunTimeoutMs), 0) << ProgramLog(world);
    const std::wstring forkLog = world.RunFolder() + L"vqForkIXO.log";
    ASSERT_TRUE(WaitUntil(
        [&] { return testsupport::ReadFileBytes(forkLog).find("[INFO] exit!") != std::string::npos; }, kRunTimeoutMs))
        << testsupport::ReadFileBytes(forkLog);
    std::vector<DWORD> ids;
    EXPECT_TRUE(WaitUntil([&] { return !GetRunningProcesses(runtest::DriverProgram(runtest::Driver::kHeadless), ids); },
                          60000))
        << "the fork instance did not end within 60 s";
    EXPECT_TRUE(NothingLeftRunning(world));
    EXPECT_TRUE(WaitUntil([&] { return !GetRunningProcesses(world.SystemSaveFolder(), ids); }, 60000))
        << "a program of the save folder still ran after 60 s";

    const std::string log = ProgramLog(world);
    size_t forks = 0;
    for (size_t at = log.find("[INFO] Fork install dependent:"); at != std::string::npos;
         at = log.find("[INFO] Fork install dependent:", at + 1))
        ++forks;
    EXPECT_EQ(forks, 1u) << log;
    std::vector<std::wstring> logs;
    for (const std::wstring& file : RunWorld::FilesBelow(world.RunFolder()))
        if (file.find(L"vqForkIXO") != std::wstring::npos) logs.push_back(file);
    EXPECT_EQ(logs, std::vector<std::wstring>{L"vqForkIXO.log"}) << "one fork instance";

    // Installed: .NET and the product by the run, the helper by the fork.
    EXPECT_EQ(ReadProductRecord(world.Brand(), L"Quillory").installPath, world.ProductFolder());
    EXPECT_EQ(ReadProductRecord(world.Brand(), L"DotNet").pid, static_cast<DWORD>(runtest::kDotNetPid));
    EXPECT_TRUE(ReadProductRecord(world.Brand(), L"QuilloryHelper").found);
    EXPECT_FALSE(ReadProductRecord(world.Brand(), L"QuilloryExtra").found);
    EXPECT_EQ(ProductStarts(world), std::vector<std::string>{"--welcome"}) << StartLines(world);

    // The folders: every package on the system drive, nothing in the
    // default save folder, where the run-config file was and is gone.
    EXPECT_EQ(RunWorld::FilesBelow(world.SystemSaveFolder()),
              (std::vector<std::wstring>{RunWorld::DependentFileName(), RunWorld::ProductFileName(),
                                         RunWorld::DotNetFileName()}));
    EXPECT_EQ(RunWorld::FilesBelow(world.SaveFolder()), std::vector<std::wstring>());
    EXPECT_NE(log.find("[INFO] InstallerStorageDict: use folder=[" + WideToUtf8(world.SystemSaveFolder()) + "]."),
              std::string::npos)
        << log;

    // The run's report names the optional dependent's failed download; the
    // fork reports its own dependent installed, and nothing of the one it
    // left to the run.
    std::map<std::string, std::map<std::string, std::string>> reports;
    for (const auto& report : world.TrackReports()) reports[report.at("product_id")] = report;
    ASSERT_EQ(reports.count("10482"), 1u);
    ASSERT_EQ(reports.count("10483"), 1u);
    EXPECT_EQ(reports["10482"]["closetype"], "0");
    EXPECT_EQ(reports["10482"]["installstatus"], "3");
    EXPECT_EQ(reports["10482"]["dotnetinstallstate"], "3");
    EXPECT_EQ(reports["10482"]["bindtasks"], "10483,1;10484,0");
    EXPECT_NE(reports["10482"]["binddownfail"].find("10484,"), std::string::npos);
    EXPECT_EQ(reports["10482"]["binddownfail"].find("10484,0"), std::string::npos) << reports["10482"]["binddownfail"];
    EXPECT_EQ(reports["10483"]["closetype"], "0");
    EXPECT_EQ(reports["10483"]["installstatus"], "3");
    EXPECT_EQ(reports.count("10484"), 0u) << "the fork never handled the optional dependent";
    EXPECT_EQ(world.TrackReports().size(), 2u);
}
