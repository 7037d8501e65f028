// The log upload after a failed download or install.
#include <string>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "services/reporters/log_reporter.h"
#include "services/track/track_records.h"

// Returns SendFile's answer after logging it as 1 or 0. InstallTask passes a remark such as
// "pid=9876, install err=5" and calls this only when CountErrorReport gives 1 for that code.
bool IxoMgr::AutoReportErrorLog(bool withInstallerLog, const std::string& remark)
{
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] auto report error log, remark=[%s].", remark.c_str());
    CLogReporter reporter;
    reporter.SetReportProduct(WideToUtf8(productConfig.ProductID), WideToUtf8(serverConfig.version));
    reporter.SetRemark(remark);
    // Without the installer log, SendFile is still called, with an empty path.
    const bool result = reporter.SendFile(withInstallerLog ? GetInstallerLogPath() : std::wstring());
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] auto report error log, result=[%d].", result ? 1 : 0);
    return result;
}
