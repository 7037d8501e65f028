#include "installer/task_info.h"

void TaskInfo::ResetForRetry()
{
    md5List.clear();
    historyMd5.clear();
    totalSize = 0;
    downloadedSize = 0;
    speed = 0;
    downStart = 0;
    downEnd = 0;
    lastRetryTime = 0;
    downloadEndTime = 0;
    downState = DOWN_NOT_STARTED;
    downError = 0;
    retryCount = 0;
    installStart = 0;
    installEnd = 0;
    installState = INSTALL_NOT_INSTALLED;
    installCode = 0;
    threadCount = 0;
    bufferSize = 0;
    // forceInstall stays: an optional dependent that failed to install is
    // still optional when it is tried again, so that its last failure is
    // skipped rather than ending the run.
}
