// Preparing the download on the prepare thread: the server configuration, the
// member-benefit offer, and the task list with the package for this machine,
// its size, the download strategy and the save folder.
#include <windows.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string>

#include "foundation/http/remote_file_size.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/held_folder.h"
#include "foundation/system/installed_version.h"
#include "foundation/system/lumahub_install.h"
#include "foundation/system/text_convert.h"
#include "installer/installed_products.h"
#include "installer/ixo_mgr.h"
#include "installer/run_config_checks.h"
#include "installer/storage_folder.h"
#include "installer/task_queries.h"
#include "services/analytics/analytics_mgr.h"
#include "services/strategy/download_strategy.h"
#include "services/track/track_records.h"

namespace {

const wchar_t kMakerName[] = L"Talvenor";
// A dependent with this pid is left out of the task list when IsLumahubInstalled reports the
// program as present.
const int kCompanionPid = 10819;
const DWORD kServerRetryDelayMs = 500;
// Used when the configured InstallTime is missing, is not a plain number or falls outside 120 to
// 600.
const int kDefaultInstallTime = 240;

// The text goes through "%s" so that a percent sign in it is never taken as a format specifier.
// Without a log object the call does nothing.
void LogInfo(const char* text)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "%s", text);
}

void LogWarn(const char* text)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "%s", text);
}

// The comma is written even when one side is empty, so a caller that must not produce an empty
// entry has to check both sides first.
std::wstring JoinMd5(const std::wstring& first, const std::wstring& second)
{
    return first + L"," + second;
}

// The strategy queries take whole MiB. A partial MiB counts as one, so a known
// size never reads as 0; sizes far beyond any package stop at INT_MAX.
int PackageSizeMb(uint64_t bytes)
{
    // Adding one byte less than a MiB before the shift rounds up: 1 byte gives 1, 1048576 bytes
    // give 1 and 1048577 give 2. The sum cannot wrap here, because the size passed in started as a
    // positive int64_t.
    const uint64_t mb = (bytes + (1ull << 20) - 1) >> 20;
    return mb > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(mb);
}

// Converting a double outside the range of int is undefined behaviour, so both ends are caught
// before the cast. Fractions are cut off: 2.9 gives 2.
int SaturatedInt(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // as 0.
    if (!(value > 0)) return 0;
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// The package of the product for this machine.
struct ProductPackage {
    // Also selects the dependents' packages and the default install directory in
    // BuildProductAndDepentTask, so it reaches beyond the product's own url.
    bool use64 = false;
    std::wstring url;
    std::wstring md5List;
    std::wstring historyMd5;
};

// Decides the bitness first, then takes the url and digests of that flavour. Within a flavour the
// server's url wins unless it is empty or the local configuration sets its OnlyUseLocalUrl flag to
// "1"; the digests come from the server in either case.
ProductPackage ChooseProductPackage(const ProductConfig& local, const ServerRuntimeConfig& server, bool isWow64,
                                    bool isArm64)
{
    ProductPackage package;
    // One bitness is used for the whole run. With three dependents of which one has no x64 url,
    // the product and all three go x86, since that one would otherwise get a task with an empty
    // url.
    bool everyDependentHasX64 = true;
    for (const DependentProduct& dependent : local.dependents) {
        if (dependent.Url_Downx64.empty()) everyDependentHasX64 = false;
    }
    // An address from either source is enough here. Which of the two is used is settled further
    // down, so this being true does not yet mean that the chosen url is filled.
    const bool hasX64 = !local.Downurl_x64_Url_Down.empty() || !server.download_url_x64.empty();
    const bool hasArm64 = !local.Downurl_arm64_Url_Down.empty() || !server.download_url_arm64.empty();
    package.use64 = isWow64 && everyDependentHasX64 && (hasX64 || (isArm64 && hasArm64));
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] BuildProductAndDepentTask, bit=[%s] package.", package.use64 ? "64" : "32");

    if (!package.use64) {
        package.url = server.download_url;
        package.md5List = server.md5;
        package.historyMd5 = server.history_md5_32;
        if (server.download_url.empty() || local.Downurl_OnlyUseLocalUrl == L"1") {
            LogInfo("[INFO] BuildProductAndDepentTask, use local x86 down url.");
            package.url = local.Downurl_Url_Down;
        }
    } else if (isArm64 && hasArm64) {
        package.url = server.download_url_arm64;
        package.md5List = server.md5_arm64;
        package.historyMd5 = server.history_md5_arm64;
        if (server.download_url_arm64.empty() || local.Downurl_arm64_OnlyUseLocalUrl == L"1") {
            LogInfo("[INFO] BuildProductAndDepentTask, use local arm64 down url.");
            package.url = local.Downurl_arm64_Url_Down;
        }
    } else {
        package.url = server.download_url_x64;
        package.md5List = server.md5_64;
        package.historyMd5 = server.history_md5_64;
        if (server.download_url_x64.empty() || local.Downurl_x64_OnlyUseLocalUrl == L"1") {
            LogInfo("[INFO] BuildProductAndDepentTask, use local x64 down url.");
            package.url = local.Downurl_x64_Url_Down;
        }
        // Reached when only the server has an x64 url while the local flag is "1": hasX64 was true
        // because of the server, but the forced local url is empty.
        if (package.url.empty()) {
            LogWarn("[WARN] BuildProductAndDepentTask, x64 url empty, back to x86.");
            package.url = server.download_url;
            if (package.url.empty()) {
                package.url = local.Downurl_Url_Down;
                LogWarn("[WARN] BuildProductAndDepentTask, use local x86 down url.");
            }
            // The x86 package is checked against the x86 digests only: an x64
            // digest can never match it, and an old x64 package must not pass.
            package.md5List = server.md5;
            package.historyMd5 = server.history_md5_32;
        }
    }
    return package;
}

// Reads the bandwidth probe and the slice strategy into the task and sends
// the "preheat_end" event. Only for a known package size.
void QueryDownloadStrategy(TaskInfo& task, uint64_t packageSize, bool resume)
{
    // Asks in two steps. The preheat configuration says whether and how much to probe, and the
    // measured throughput then selects the slice strategy. The results stay in the task, from
    // where StartDownTask passes the flags, slice count and concurrency to the engine.
    const std::string sign = WideToUtf8(GetClientSign(kMakerName));
    const int sizeMb = PackageSizeMb(packageSize);
    const PreheatConfig preheat = GetPreheatConfig(task.pid, sizeMb, sign);
    // Without a preheat hit there is no probe and no event, and the task keeps the download
    // settings it was created with.
    if (!preheat.valid || !preheat.hit_strategy) return;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] BuildProductAndDepentTask, preheat hit, pid=[%d], preheat_file_size_mb=[%d], "
                           "max_probe_time_s=[%d], version=[%s]",
                           task.pid, preheat.preheat_file_size_mb, preheat.max_probe_time_s, preheat.version.c_str());
    double elapsed = 0;
    int64_t received = 0;
    const double throughput =
        ProbeCdnBandwidth(task.url, preheat.preheat_file_size_mb, preheat.max_probe_time_s, &elapsed, &received);

    const SliceStrategy slice = GetSliceStrategy(task.pid, sign, throughput, sizeMb);
    // On a miss the strategy fields keep their initial values, yet the event below is still sent,
    // so the probe's result is reported either way.
    if (slice.valid && slice.hit_strategy) {
        task.strategyFlags = 1;
        task.sliceCount = slice.slice_count;
        task.concurrency = slice.concurrency;
        task.strategyVersion = slice.version;
        task.networkTier = slice.network_tier_label;
        task.packageTierMinMb = slice.package_tier_min_mb;
        task.packageTierMaxMb = slice.package_tier_max_mb;
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO,
                               "[INFO] BuildProductAndDepentTask, slice strategy hit, pid=[%d], slice_count=[%d], "
                               "concurrency=[%d], target_slice_size=[%d], network_tier=[%s], "
                               "package_tier_min_mb=[%s], package_tier_max_mb=[%s]",
                               task.pid, slice.slice_count, slice.concurrency, slice.target_slice_size,
                               slice.network_tier_label.c_str(), slice.package_tier_min_mb.c_str(),
                               slice.package_tier_max_mb.c_str());
    }

    DownloadEventInfo info;
    info.type = "product";
    info.state = "preheat_end";
    info.domain = GetUrlHost(WideToUtf8(task.url));
    info.resumedown = resume ? 1 : 0;
    info.speed = SaturatedInt(throughput * 1000000.0);
    // The elapsed seconds are whole milliseconds divided by 1000; rounding
    // gives those milliseconds back, where cutting off loses one for some.
    info.duration = SaturatedInt(std::round(elapsed * 1000.0));
    // The event field is an int while the probe counts in 64 bits, so the count stops at INT_MAX
    // instead of wrapping.
    info.preheatFileSize = received > INT_MAX ? INT_MAX : static_cast<int>(received);
    // Reaching the limit exactly counts as a timeout: with a limit of 3 seconds, 3.0 gives "1" and
    // 2.9 gives "0".
    info.isTimeout = elapsed >= preheat.max_probe_time_s ? "1" : "0";
    info.strategyVersion = task.strategyVersion;
    info.networkTier = task.networkTier;
    info.packageTier = task.packageTierMinMb + "-" + task.packageTierMaxMb;
    info.chunkCount = task.sliceCount;
    info.concurrencyCount = task.concurrency;
    AnalyticsMgr::GetInstance()->TrackDownload(info);
}

// kNone also covers a refused path, a file that cannot be opened or examined, and a failed delete.
// The caller acts only on kKept, which holds the save folder in place.
enum class TempPackage { kNone, kKept, kDeleted };

// The temporary package an interrupted run left. Its path comes from the
// run-config file, which other users can write, so only a ".~P2S" file
// directly inside the save folder is looked at; the file is opened without
// following a link and deleted through that same handle.
TempPackage SettleTempPackage(const std::wstring& path, const std::wstring& saveFolder, uint64_t packageSize)
{
    if (path.empty()) return TempPackage::kNone;
    if (!IsTempPackagePathAllowed(path, saveFolder)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] old temp package outside the save folder left alone, path=[%s].",
                               UnicodeToAnsi(path).c_str());
        return TempPackage::kNone;
    }
    // Through the held save folder, judged by its handle's final path.
    HANDLE file = OpenHeldFile(path, GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    // A package that is already gone ends here too, so a stale path in the run configuration does
    // no harm to the run.
    if (file == INVALID_HANDLE_VALUE) return TempPackage::kNone;
    TempPackage result = TempPackage::kNone;
    BY_HANDLE_FILE_INFORMATION info = {};
    // If the attributes cannot be read, or the path names a directory or a link, the file is left
    // untouched and kNone is returned.
    if (GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        // With a package of 1000 bytes, a leftover of 400 is deleted and one of 1000 is kept. An
        // unknown package size arrives as 0, which every file reaches, so nothing is deleted on a
        // guess.
        if (size >= packageSize) {
            result = TempPackage::kKept;
        } else {
            LogInfo("[INFO] delete old temp package.");
            // This only marks the file; it disappears once its last handle is closed, which for
            // this handle happens at the end of the function.
            FILE_DISPOSITION_INFO disposition = {TRUE};
            if (SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition))) {
                result = TempPackage::kDeleted;
            } else if (g_simpleLog) {
                g_simpleLog->Write(LOG_WARN, "[WARN] delete old temp package failed! err=[%lu].", GetLastError());
            }
        }
    }
    CloseHandle(file);
    return result;
}

} // namespace

// Sends the version from serverConfig, so PrepareDown calls it only after its attempts to load the
// server configuration.
void IxoMgr::QueryRedeem()
{
    redeemClient.QueryRedeem(_wtoi(productConfig.ProductID.c_str()), WideToUtf8(serverConfig.version),
                             WideToUtf8(GetClientSign(kMakerName)), WideToUtf8(GetIxoVersion(true)));
}

// Runs the preparation in a fixed order: the server configuration comes first because the later
// steps read it, then the offer, the .NET task, the product and dependent tasks, and last the
// values for display. A failed server load does not stop it; empty server values mostly give way
// to local ones.
void IxoMgr::PrepareDown()
{
    LogInfo("[INFO] PrepareDown");
    const ProductConfig& local = productConfig;
    // Set before the server is asked, so a local banner is available without waiting for the
    // network. The server's banner is taken later only if this left bannerUrl empty.
    if (!local.BannerImg.empty()) {
        bannerUrl = local.BannerImg;
        LogInfo("[INFO] PrepareDown, use local banner url immediately.");
    }
    // At most two attempts, with a pause after each failed one. The result is not passed on: the
    // steps below go by which server fields are filled.
    if (!LoadServerXml()) {
        Sleep(kServerRetryDelayMs);
        if (!LoadServerXml()) Sleep(kServerRetryDelayMs);
    }
    QueryRedeem();

    const ServerRuntimeConfig& server = serverConfig;
    // Version and url are taken as a pair from one source. If the server gives only one of them,
    // both come from the local configuration, so a minimum version is never combined with the
    // other source's package.
    if (!server.netfx_minver.empty() && !server.netfxlite_url.empty()) {
        dotNetMinVersion = server.netfx_minver;
        dotNetUrl = server.netfxlite_url;
    } else if (!local.Dotnetminver.empty() && !local.Dotneturl.empty()) {
        dotNetMinVersion = local.Dotnetminver;
        dotNetUrl = local.Dotneturl;
    }
    // Must follow the choice above, which fills dotNetMinVersion and dotNetUrl.
    AddDotNetTask();

    if (bannerUrl.empty() && !server.banner_url.empty()) {
        bannerUrl = server.banner_url;
        LogInfo("[INFO] PrepareDown, use server banner url.");
    }

    BuildProductAndDepentTask();

    thankYouUrl = local.Installurl_Url_Install;
    if (!server.install_url.empty()) {
        const std::wstring backMarker = L"back_url=";
        const size_t back = server.install_url.find(backMarker);
        // Only the exact value "0" lets the server's page through unchanged; an empty flag counts
        // as local.
        if (local.Installurl_OnlyUseLocalUrl == L"0")
            thankYouUrl = server.install_url;
        else if (back != std::wstring::npos)
            thankYouUrl = server.install_url.substr(0, back + backMarker.size()) + local.Installurl_Url_Install;
    }
    licenseUrl = server.oiap_url.empty() ? local.Url_License : server.oiap_url;
    languageList = server.languages.empty() ? local.Languages : server.languages;

    wchar_t* end = nullptr;
    const long installTime = std::wcstol(local.InstallTime.c_str(), &end, 10);
    // The whole text has to be a number: "300" gives 300, while "300s" stops at the "s" and gives
    // the default, as does "90" for being below the range.
    const bool isNumber = !local.InstallTime.empty() && end && *end == L'\0';
    installTimeEstimate = (isNumber && installTime >= 120 && installTime <= 600) ? static_cast<int32_t>(installTime)
                                                                                  : kDefaultInstallTime;

    const int pid = _wtoi(local.ProductID.c_str());
    std::wstring installed = GetInstalledProductVersion(local.ProductBrand, pid);
    // The uninstall entry is asked only when the first lookup finds no version.
    if (installed.empty()) installed = GetUninstallVersionByPid(local.ProductID);
    if (!installed.empty()) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] pid=[%d] already install version=[%s].", pid,
                               UnicodeToAnsi(installed).c_str());
        // Only ever cleared here; when no version is found the flag keeps the value it had.
        g_isFirstInstall = false;
    }
}

// Settles the package, its size and the save folder before creating the dependents' tasks, because
// they share the bitness and folder. The list must be complete before StartDownTask runs: the
// download callbacks hold pointers into this vector, and a later push_back could move its records.
void IxoMgr::BuildProductAndDepentTask()
{
    const ProductConfig& local = productConfig;
    const ServerRuntimeConfig& server = serverConfig;

    const ProductPackage package = ChooseProductPackage(local, server, isWow64, isArm64);
    defaultInstallDir = package.use64 ? programFilesNative : programFilesX86;
    SetTrackString("downpackagebits", package.use64 ? L"64" : L"32");
    const std::wstring installPath = ResolveInstallPath();
    // A resolved install path replaces the default chosen by bitness; an empty one leaves it.
    if (!installPath.empty()) defaultInstallDir = installPath;

    std::wstring startupProduct = local.StartupProduct;
    // _wtoi gives 0 for text that does not start with a number, so "abc" falls back to the product
    // itself just like an empty value.
    if (startupProduct.empty() || _wtoi(startupProduct.c_str()) == 0) startupProduct = local.ProductID;
    SetTrackString("startupproduct", startupProduct);
    const int startupPid = _wtoi(startupProduct.c_str());

    TaskInfo product;
    product.pid = _wtoi(local.ProductID.c_str());
    product.type = PT_PRODUCT;
    product.url = package.url;
    product.md5List = package.md5List;
    product.historyMd5 = package.historyMd5;
    product.packageSize = _wtoi64(server.filesize.c_str());

    const int64_t probed = GetRemoteFileSize(product.url, std::wstring());
    // 0 stands for an unknown size from here on: it skips the strategy query and influences the
    // choice of save folder below. The size stated by the server is kept separately in the task.
    packageSize = probed > 0 ? static_cast<uint64_t>(probed) : 0;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] query package size=[%llu] by domain_url.",
                           static_cast<unsigned long long>(packageSize));
    if (packageSize > 0) QueryDownloadStrategy(product, packageSize, resume);

    bool move = true;
    const std::wstring storageFolder = GetInstallerStorageFolder(local.ProductBrand);
    if (!storageFolder.empty()) {
        // A configured storage folder takes precedence even if the size is unknown. It can still
        // be changed by UpdateSaveFolder, because move stays true.
        saveFolder = storageFolder;
    } else if (packageSize == 0) {
        LogInfo("[INFO] save the package on the max free disk.");
        saveFolder = GetSaveFolder(local.ProductBrand, true);
        // Without a size there is no space requirement to compare, so the folder on the disk with
        // the most free space is final.
        move = false;
    }

    // The interrupted run's package lies in the folder that run finally used:
    // when it is the folder chosen so far and is kept, the folder stays (a
    // move for space would leave it behind); otherwise it is looked for in
    // the folder the move leads to.
    const std::wstring tempPackage = resume ? GetRunConfig().TmpPackagePath : std::wstring();
    // Evaluated before UpdateSaveFolder can change saveFolder, and remembered so that the leftover
    // is settled once: either here against the chosen folder or afterwards against the new one.
    const bool inChosenFolder = !tempPackage.empty() && IsTempPackagePathAllowed(tempPackage, saveFolder);
    if (inChosenFolder && SettleTempPackage(tempPackage, saveFolder, packageSize) == TempPackage::kKept) move = false;
    if (move) UpdateSaveFolder();
    if (!tempPackage.empty() && !inChosenFolder) SettleTempPackage(tempPackage, saveFolder, packageSize);

    // Joined only now, after the strategy query, so that the engine accepts the current digest as
    // well as the older ones in a single list.
    product.md5List = JoinMd5(product.md5List, product.historyMd5);
    product.saveDir = saveFolder;
    product.productVersion = server.version;
    product.productName = local.ProductName;
    product.productExe = local.ProductExe;
    product.productArg = local.ProductArg;
    product.installArg = local.ProductInstallArg;
    product.compatLayer = local.ProductInsCmple;
    product.sceneCode = local.SceneCode;
    product.startup = product.pid == startupPid;
    // The fork instance handles dependents only. The product record is still prepared there
    // because the steps above also determine the shared save folder.
    if (!isForkInstance) tasks.push_back(product);

    for (const DependentProduct& dependent : local.dependents) {
        TaskInfo task;
        task.pid = _wtoi(dependent.ProductID.c_str());
        task.type = PT_DEPENDENT;
        if (package.use64) {
            task.url = dependent.Url_Downx64;
            task.md5List = dependent.md5_64;
            task.historyMd5 = dependent.history_md5_64;
        } else {
            task.url = dependent.Url_Down;
            task.md5List = dependent.md5;
            task.historyMd5 = dependent.history_md5_32;
        }
        // The comma is added only when both lists are filled, so "a" and an empty history give "a"
        // rather than "a,".
        task.md5List = (task.md5List.empty() || task.historyMd5.empty()) ? task.md5List + task.historyMd5
                                                                          : JoinMd5(task.md5List, task.historyMd5);
        // Only the exact text "true" makes a dependent mandatory. For any other value OnFailed
        // records the error and lets the run go on.
        task.forceInstall = dependent.ForceInstall == L"true";
        task.packageSize = _wtoi64(dependent.filesize.c_str());
        task.saveDir = saveFolder;
        task.productName = dependent.ProductName;
        task.productExe = dependent.ProductExe;
        task.productArg = dependent.ProductArg;
        task.installArg = dependent.ProductInstallArg;
        task.compatLayer = dependent.ProductInsCmple;
        task.startup = task.pid == startupPid;
        if (task.pid == kCompanionPid && IsLumahubInstalled()) {
            LogInfo("[INFO] already install lhb.");
            // Leaves before the fork check below, so a companion that is already installed does
            // not set hasForkDependents.
            continue;
        }
        const bool forkDependent = dependent.ForkInstall == L"1";
        // Set in both kinds of instance, before the filter, so the main run also learns that
        // dependents remain for a fork.
        if (forkDependent) hasForkDependents = true;
        // The main run takes the dependents without the fork mark and the fork instance those with
        // it, so each remaining dependent belongs to exactly one of them.
        if (forkDependent == isForkInstance) {
            tasks.push_back(task);
        } else if (isForkInstance) {
            // The fork instance reports once per bound product it has: one
            // left to the main run would read as downloaded and installed.
            RemoveBindTask(task.pid);
        }
    }
}
