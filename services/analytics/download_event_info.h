#pragma once
// One "downloader_download" analytics event, filled by the installer core and
// the main window and sent with AnalyticsMgr::TrackDownload.
#include <string>

struct DownloadEventInfo {
    std::string type;
    std::string state;
    int times = 0;
    int resumedown = 0;
    std::string domain;
    int speed = 0;
    int duration = 0;
    int errorCode = 0;
    std::string errorMsg;
    int thread = 0;
    int buffer = 0;
    int preheatFileSize = 0;
    std::string isTimeout;
    std::string packageTier;
    std::string strategyVersion;
    std::string networkTier;
    int chunkCount = 0;
    std::string chunkSize;
    int concurrencyCount = 0;
};
