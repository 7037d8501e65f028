// download_cli: downloads one URL into a folder through DownloaderManager.
//
//   download_cli <url> <folder> [--md5 <hex>] [--connections <n>] [--log <file>]
//                [--ca <pem file>] [--quiet]
//
// --connections n selects the weak-network configuration with n segments and
// at most n connections; without it the engine sizes itself. Progress goes to
// standard output every half second ("progress <downloaded> <total> <speed>"),
// then "status <code>". The exit code is 0 for a complete file (status 0 or 1)
// and the status otherwise; 64 for a bad command line.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>

#include "download/downloader_manager.h"
#include "foundation/http/tls_settings.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"

namespace {

constexpr int kTaskId = 1;
constexpr int kUsageError = 64;

class FinalStatus : public ns_FYR::IDownloaderManagerCallBack {
public:
    std::atomic<int> status{-1};
    // Set with the status, so that the program ends as soon as the download
    // does rather than at its next progress line (the benchmark times it).
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    ~FinalStatus()
    {
        if (finished != nullptr) {
            CloseHandle(finished);
        }
    }
    void OnFinished(int, int value) override { SetStatus(value); }
    void OnFailed(int, int value) override { SetStatus(value); }
    void SetStatus(int value)
    {
        status.store(value);
        if (finished != nullptr) {
            SetEvent(finished);
        }
    }
    void OnFileName(int, const std::wstring&) override {}
    void OnFileSize(int, int64_t) override {}
    void OnProgress(int, int64_t, int64_t, int) override {}
    void OnSegmentEvent(int, int, int, int64_t) override {}
    void OnStarted(int) override {}
    void OnRangeIp(int, const std::string&) override {}
    void OnRetry(int, int attempt) override
    {
        if (attempt > 0) {
            printf("retry %d\n", attempt);
            fflush(stdout);
        }
    }
    void OnDownloadEnd(int, int attempt, int value) override
    {
        printf("attempt %d ended %d\n", attempt, value);
        fflush(stdout);
    }
    void OnFileMd5(int, const std::string&) override {}
    void OnMatchMd5(int) override {}
    void OnPkgOptFailed(int, int, int) override {}
    void OnGetPkgInfoFailed(int, int) override {}
    void OnClearDnsCache(int, int) override {}
    void OnQueryDns(int, const std::string&, const std::string&) override {}
    void OnPrepareDownload(int) override {}
    void OnThreadBuffer(int, int connections, int bufferSize) override
    {
        printf("connections %d buffer %d\n", connections, bufferSize);
        fflush(stdout);
    }
};

int Usage()
{
    fprintf(stderr,
            "usage: download_cli <url> <folder> [--md5 <hex>] [--connections <n>] [--log <file>] [--ca <pem>] "
            "[--quiet]\n");
    return kUsageError;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        return Usage();
    }
    const std::wstring url = argv[1];
    const std::wstring folder = argv[2];
    std::wstring md5;
    std::wstring logPath;
    int connections = 0;
    bool quiet = false;
    for (int i = 3; i < argc; ++i) {
        const std::wstring option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == L"--md5" && hasValue) {
            md5 = argv[++i];
        } else if (option == L"--connections" && hasValue) {
            connections = _wtoi(argv[++i]);
            if (connections < 1) {
                fprintf(stderr, "download_cli: --connections needs a count of at least 1\n");
                return kUsageError;
            }
        } else if (option == L"--log" && hasValue) {
            logPath = argv[++i];
        } else if (option == L"--ca" && hasValue) {
            SetHttpCaFile(argv[++i]);
        } else if (option == L"--quiet") {
            quiet = true;
        } else {
            return Usage();
        }
    }

    simpleLog* log = nullptr;
    if (!logPath.empty()) {
        log = new simpleLog(WideToUtf8(logPath));
        log->SetRotate(0);
        g_simpleLog = log;
        simpleLog::Log();
    }

    FinalStatus final;
    int status = -1;
    {
        ns_FYR::DownloaderManager manager;
        manager.SetCallBack(&final);
        const int flags = connections > 0 ? 1 : 0;
        if (manager.AddTask(url.c_str(), folder.c_str(), L"", kTaskId, L"1.0", md5.c_str(), 0, flags, connections,
                            connections) != kTaskId) {
            fprintf(stderr, "download_cli: the engine refused the task\n");
            manager.Shutdown();
            return kUsageError;
        }
        while (final.status.load() < 0) {
            if (final.finished != nullptr) {
                WaitForSingleObject(final.finished, 500);
            } else {
                Sleep(500);
            }
            if (final.status.load() >= 0) {
                break;
            }
            ns_FYR::TaskProgress progress;
            if (!quiet && manager.GetTaskProgress(kTaskId, &progress) && progress.total > 0) {
                printf("progress %lld %lld %d\n", static_cast<long long>(progress.downloaded),
                       static_cast<long long>(progress.total), progress.speed);
                fflush(stdout);
            }
        }
        status = final.status.load();
        manager.Shutdown();
    }
    printf("status %d\n", status);
    fflush(stdout);
    g_simpleLog = nullptr;
    delete log;
    return status == 0 || status == 1 ? 0 : status;
}
