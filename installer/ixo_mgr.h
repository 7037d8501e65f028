#pragma once
// IxoMgr: the one object of the installer core (g_ixoMgr). It holds the three
// configuration records, the task list, the download engine's manager and the
// state of the run; every installer step is one of its operations. The engine
// reports into it through IDownloaderManagerCallBack on each task's download
// thread; results flow to the main window through IxoNotifyHandler.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "download/download_interfaces.h"
#include "foundation/system/plain_file.h"
#include "installer/product_config.h"
#include "installer/run_config.h"
#include "installer/server_runtime_config.h"
#include "installer/task_info.h"
#include "services/webapi/redeem_client.h"

// Implemented by the main window. OnFinished and OnProgress run on the engine's
// download threads, OnInstall on the window's install thread.
class IxoNotifyHandler {
public:
    // result: 0 downloaded, 1 already downloaded, else the download error code.
    virtual void OnFinished(TaskInfo& task, int result) = 0;
    // Sums of totalSize and downloadedSize over every task, the number of
    // tasks, and the number of tasks with both sizes above 0.
    virtual void OnProgress(int64_t total, int64_t downloaded, int taskCount, int activeCount) = 0;
    // result: the installer's exit code, 0 when the run counts as a success.
    virtual void OnInstall(TaskInfo& task, int result) = 0;

protected:
    ~IxoNotifyHandler() = default;
};

// Where a manager gets its download engine: the program's global takes the
// real one; tests hand in one that records the calls.
using DownloadManagerFactory = std::function<std::unique_ptr<ns_FYR::IDownloaderManager>()>;
std::unique_ptr<ns_FYR::IDownloaderManager> CreateEngineDownloadManager();

// The program's version resource: "%d.%d.%d.%d", or "%d.%d.%d" without the
// revision; "4.5.14" when the program has no version resource.
std::wstring GetIxoVersion(bool fourParts);

class IxoMgr : public ns_FYR::IDownloaderManagerCallBack {
public:
    // An empty factory, or one that gives no manager, leaves downloadManager null.
    explicit IxoMgr(DownloadManagerFactory factory);
    ~IxoMgr();
    IxoMgr(const IxoMgr&) = delete;
    IxoMgr& operator=(const IxoMgr&) = delete;

    // Product configuration from resource 106; settles the save folder and
    // the run-config path. False when the resource is missing, empty,
    // unparsable or has no <Product>.
    bool LoadLocalXml();
    // The start's product series request (PostProductSeries with the loaded
    // product id and the client sign). The program makes it first thing on
    // its preparation thread, which begins once the start page has painted,
    // before any other web request of the run. Its result does not matter.
    void PostProductInfo();

    // The run-config file (runConfigPath). A file that other accounts can
    // change, or that lies in a folder they can change, is not read at all
    // (the run starts afresh); values are taken only when they pass the
    // checks of run_config_checks.h. Writing replaces the whole file at once;
    // the fork instance never writes or deletes it.
    void ReadRunConfig();
    void WriteRunConfig();
    void DeleteRunConfig();
    void SetSelectLang(const std::wstring& code);
    // Changes runConfig under the lock that WriteRunConfig holds while it
    // copies the record, so that no write sees a half-made change. Code on
    // other threads than the UI thread changes runConfig only through this.
    void UpdateRunConfig(const std::function<void(RunConfig&)>& change);
    RunConfig GetRunConfig() const;

    std::wstring GetLicenseUrl() const { return licenseUrl; }
    std::wstring GetBannerUrl() const { return bannerUrl; }
    std::wstring GetDefaultInstallDir() const { return defaultInstallDir; }
    std::wstring GetLanguages() const { return languageList; }
    std::wstring GetSaveDir() const { return saveFolder; }

    // md5Matched and errorReportCounts are written from several download
    // threads at once; these take their lock.
    void SetMd5Matched(int pid);
    bool IsMd5Matched(int pid) const;
    void ClearMd5Matched(int pid);
    // Counts one more failure under key and returns the count, 1 the first time.
    int CountErrorReport(int key);
    int GetErrorReportCount(int key) const;

    // --- Server runtime configuration, installed products, storage folders ---
    // (declarations of these operations are kept together in this block)

    // Fetches the server's runtime configuration into serverConfig (bind items
    // replace or add dependents), reports it and obtains the run's track id.
    // True when the reply held <vqrp><downloader>. Runs on the prepare thread.
    bool LoadServerXml();
    // The product-web host's track id for ProductID, else a local one.
    std::wstring RequestTrackId();
    // Removes the local dependents with the dependent's ProductID.
    void RemoveDependent(const DependentProduct& dependent);

    // The folder that InstallerStorageDirectory demands; "" when none.
    std::wstring GetInstallerStorageFolder(const std::wstring& brand);
    // Moves saveFolder to a new download folder when the package does not fit,
    // then points the saveDir of every task not yet handed to the engine at
    // saveFolder.
    void UpdateSaveFolder();
    // With InstallerStorageDirectory "3": follows the install folder's drive.
    void UpdateInstallerStorageFolder();
    // The preferred install folder (server, local, installed copy); "" when none.
    std::wstring ResolveInstallPath();
    // The installed product's InstallPath up to and including "\<brand>\".
    std::wstring GetInstalledProductBaseDir();
    // Whether the folder's volume has room for the package (and, withInstall,
    // for unpacking and installing it).
    bool CheckInstallSpace(const std::wstring& folder, bool withInstall);

    // --- end of block ---

    // --- .NET prerequisite, fork instance and companion product ---
    // (declarations of these operations are kept together in this block)

    // True when no .NET minimum applies or the machine has it: the registry
    // test, which for the minimum "2.0" the embedded check program confirms
    // (written to the save folder, run hidden, deleted afterwards).
    bool CheckDotNetFramework();
    // Appends the .NET task (pid 9876) when CheckDotNetFramework is false.
    void AddDotNetTask();

    // Some dependent is left to a fork instance, and this is not one.
    bool NeedForkInstall() const;
    // The companion product is among the dependents with ForkInstall "1".
    bool IsLhbForkInstall() const;
    // Starts the hidden fork instance when NeedForkInstall holds and the
    // companion agreement is set, without waiting for it; true when the start
    // was attempted.
    bool ForkInstallDependent();
    // Writes the host-info file for the companion's installer in the fork
    // instance, new and held in heldNamedFiles (host_info_file.h); returns
    // its path, "" when no such file could be made.
    std::wstring WriteHostInfoFile();

    // --- end of block ---

    // --- Download preparation, orchestration and the failure log upload ---
    // (declarations of these operations are kept together in this block)

    // Runs once on the prepare thread: server configuration (one more try),
    // the member-benefit offer, the .NET task, the product and dependent
    // tasks, and the page, language and install-time values.
    void PrepareDown();
    // Asks the redeem client for the member-benefit offer of this product.
    void QueryRedeem();
    // Chooses the package for the machine, probes its size, asks for a
    // download strategy, settles the save folder, deals with the temporary
    // package of an interrupted run and appends the product and dependent tasks.
    void BuildProductAndDepentTask();

    // Hands every task of the type to the download engine and marks the run
    // as started (RunConfig.Status "1", in memory).
    void StartDownTask(TaskType type);
    // Downloads the task again, or only lets it be installed again when its
    // package matched an MD5 and still exists.
    void RestartDownTask(int pid);
    void RemoveAllDownTasks();
    // Stores the task's final download state and tells whether every task's
    // download has now ended (downloaded, or an optional dependent failed)
    // for the first time since the start or the last RestartDownTask: then
    // the caller starts the fork instance.
    bool EndDownload(TaskInfo& task, DownState state);

    // Uploads the program's log (and, withInstallerLog, the installer's logs)
    // with a log report carrying the remark. Blocks the calling thread.
    bool AutoReportErrorLog(bool withInstallerLog, const std::string& remark);

    // --- end of block ---

    // --- Product start, pages, end-of-run statistics and window queries ---
    // (declarations of these operations are kept together in this block)

    // Starts the product of the startup task (in privacy mode with the
    // privacy launch URL); true when the shell reported success.
    bool StartupProduct();
    // "vqapplaunch://" + Base64 of the request that makes the product show its
    // privacy prompt.
    std::wstring GetPrivacyModeParams();
    // Opens the jump pages and then the thank-you page, each with the run's
    // query; true when the thank-you page was opened.
    bool OpenFinishPages();
    // Opens the startup package's download page; true when there is no startup task.
    bool OpenBrowserDownloadPage();
    bool OpenInstallErrorPage();
    // Starts the installed companion product.
    void StartupLhb();
    // fileVersion of the first product task (in the fork instance also of a
    // dependent task); "" when none.
    std::wstring GetPackageFileVersion() const;
    // The task whose pid is StartupProduct (ProductID when unset); null when none.
    const TaskInfo* FindStartupTask() const;

    // Copies the run's outcome into the track statistics; true when there are tasks.
    bool ReportRunStatistics();
    // Sets analytics up (safe from several threads and more than once) and
    // sends "downloader_startup" once per run.
    void InitAnalytics(const std::string& project, const std::string& tid);
    void ReportClick(const std::string& popName, const std::string& button, uint16_t progressRate);

    bool IsPrivacyMode() const;
    // Outside privacy mode always; in privacy mode while no folder dialog is open.
    bool IsFolderDialogIdle() const;
    // The server's not_support_win32 when sent, else the local NotSupportWin32.
    bool IsNotSupportX86() const;
    // The server's download_process_config as a whole number within 10..80; 40 when unset.
    double GetDownloadProcessThreshold() const;
    std::wstring GetStartupProductName() const;
    std::wstring GetProductDisplayName() const;
    std::wstring GetUserAgreementUrl() const;
    std::wstring GetPrivacyAgreementUrl() const;
    std::wstring GetRedeemTitle() const;
    std::wstring GetRedeemContent() const;

    // --- end of block ---

    // --- Installer switches and the install run ---
    // (declarations of these operations are kept together in this block)

    // Gives every task its install folder, executable path and installer
    // switches for the language code (a code of the language table, "ENG").
    void BuildInstallPara(const std::wstring& languageCode);
    // Runs the installer of every downloaded, not yet installed task of the
    // type, waiting for each, and reports each result through OnInstall.
    // Encoded as install_run.h says: all tasks of the type done, and their count.
    uint64_t InstallTask(TaskType type);
    // Deletes the package of every installed task.
    void DeleteInstalledPackages();

    // --- end of block ---

    void OnFileName(int taskId, const std::wstring& fileName) override;
    void OnFileSize(int taskId, int64_t total) override;
    void OnProgress(int taskId, int64_t downloaded, int64_t total, int speed) override;
    void OnFinished(int taskId, int status) override;
    void OnFailed(int taskId, int status) override;
    void OnSegmentEvent(int taskId, int reserved, int kind, int64_t value) override;
    void OnStarted(int taskId) override;
    void OnRangeIp(int taskId, const std::string& ip) override;
    void OnRetry(int taskId, int attempt) override;
    void OnDownloadEnd(int taskId, int attempt, int status) override;
    void OnFileMd5(int taskId, const std::string& md5) override;
    void OnMatchMd5(int taskId) override;
    void OnPkgOptFailed(int taskId, int operation, int error) override;
    void OnGetPkgInfoFailed(int taskId, int error) override;
    void OnClearDnsCache(int taskId, int status) override;
    void OnQueryDns(int taskId, const std::string& host, const std::string& addresses) override;
    void OnPrepareDownload(int taskId) override;
    void OnThreadBuffer(int taskId, int connections, int bufferSize) override;

    ProductConfig productConfig;
    ServerRuntimeConfig serverConfig;
    RunConfig runConfig;
    std::wstring saveFolder;      // always ends in a backslash
    std::wstring runConfigPath;   // saveFolder + "IXO_DOWNTASK_" + ProductID + ".xml"
    std::wstring bannerUrl;
    std::wstring thankYouUrl;
    std::wstring licenseUrl;
    std::wstring defaultInstallDir;
    std::wstring languageList;    // comma-separated native language names
    int32_t installTimeEstimate = 240; // seconds
    std::wstring dotNetMinVersion;
    std::wstring dotNetUrl;
    std::vector<TaskInfo> tasks;  // insertion order; structure fixed once downloads start
    // Files of the program's own folder that elevated installers open by name
    // later (their logs, the host information): held open for reading
    // without delete sharing, so that nobody can put a link in their place
    // (the host information without write sharing as well).
    std::vector<ScopedFileHandle> heldNamedFiles;
    std::unique_ptr<ns_FYR::IDownloaderManager> downloadManager;
    IxoNotifyHandler* notifyHandler = nullptr;
    HWND mainWindow = nullptr;
    bool hasForkDependents = false;
    bool isForkInstance = false;
    std::wstring hostVersion;
    HWND hostHwnd = nullptr;
    bool resume = false;
    bool startupEventSent = false;
    uint64_t packageSize = 0;
    CRedeemClient redeemClient;
    std::wstring clipboardParam;
    // Set at construction from the machine; tests set them before LoadLocalXml.
    bool isWow64 = false;
    bool isArm64 = false;
    bool folderDialogOpen = false;
    bool installFolderConfirmed = false;
    // The windows' share of the run: the privacy-mode cancel the user
    // confirmed, the e-mail the redeem box accepted (ANSI, as the box
    // checked it) and the redeem request's result code.
    std::atomic<bool> privacyCancel{false};
    std::string redeemEmail;
    std::atomic<int> redeemApplyResult{0};

    std::wstring programFilesX86;    // ends in a backslash
    std::wstring programFilesNative; // ends in a backslash

private:
    // Points the saveDir of every task not yet handed to the engine at folder.
    void RetargetPendingTasks(const std::wstring& folder);

    mutable std::mutex m_taskMapsLock; // md5Matched and errorReportCounts
    std::map<int, int> md5Matched;
    std::map<int, int> errorReportCounts;

    mutable std::mutex m_runConfigLock; // runConfig while it is changed or copied
    std::mutex m_runConfigFileLock;     // one file write at a time

    // Hand-over to the engine, the end of each download with the fork
    // decision, restarts and retargets of the save folder.
    std::mutex m_taskStateLock;
    bool m_forkStarted = false;
};

extern IxoMgr g_ixoMgr;
