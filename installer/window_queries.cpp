// IxoMgr's small queries for the windows (declared in ixo_mgr.h): privacy
// mode, the progress threshold, names, agreement links and the member-benefit
// texts; and the eased progress percentage.
#include "installer/window_queries.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"

namespace {

const double kDefaultThreshold = 40;
const double kMinThreshold = 10;
const double kMaxThreshold = 80;

}  // namespace

// The eased value leads in the early and middle part, and x itself takes over near the end: x = 50
// gives about 77, while at x = 100 the curve has reached only about 98.4 and the result is 100.
// The floor of 1 covers x = 0 and negative input. Nothing caps the result, so an x above 100 is
// returned as it is.
double EaseProgressPercent(double x)
{
    // 100 * erf(0.024 x / sqrt 2): about 1.9 x near 0, flattening towards 100.
    const double eased = 100.0 * (std::erfc(-0.024 * x / std::sqrt(2.0)) - 1.0);
    // erfc(-z) - 1 equals erf(z), which is how the line above gets the curve.
    return std::max({x, eased, 1.0});
}

bool IxoMgr::IsPrivacyMode() const
{
    return productConfig.PrivacyPost == L"1";
}

// The open dialog counts only in privacy mode; outside it the answer is true even while
// folderDialogOpen is set.
bool IxoMgr::IsFolderDialogIdle() const
{
    return !IsPrivacyMode() || !folderDialogOpen;
}

double IxoMgr::GetDownloadProcessThreshold() const
{
    const std::wstring& text = serverConfig.download_process_config;
    if (text.empty()) return kDefaultThreshold;
    // The fraction is dropped before the bounds apply: "55.9" gives 55, "5" gives 10, "95" gives
    // 80, and text without a number parses as 0 and so gives 10. Only an empty setting gets the
    // default of 40.
    double value = std::trunc(std::wcstod(text.c_str(), nullptr));
    // "nan" parses as a NaN, which no bound would hold: like any other text
    // that is no number it reads as 0.
    if (std::isnan(value)) value = 0;
    return std::min(std::max(value, kMinThreshold), kMaxThreshold);
}

bool IxoMgr::IsNotSupportX86() const
{
    const std::wstring& local = productConfig.NotSupportWin32;
    const std::wstring& server = serverConfig.not_support_win32;
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] IsNotSupportX86 local config = %s", UnicodeToAnsi(local).c_str());
        g_simpleLog->Write(LOG_INFO, "[INFO] IsNotSupportX86 server config = %s", UnicodeToAnsi(server).c_str());
    }
    // Any server text that is not empty decides alone: server "0" with local "1" gives false. The
    // local value counts only when the server sent nothing.
    if (!server.empty()) {
        if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] IsNotSupportX86 use server judge");
        return server == L"1";
    }
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] IsNotSupportX86 use local judge");
    return local == L"1";
}

std::wstring IxoMgr::GetProductDisplayName() const
{
    return serverConfig.name.empty() ? productConfig.ProductName : serverConfig.name;
}

// The first task in list order that is marked startup and is a product or a dependent decides. A
// PT_DOTNET task marked startup is passed over and the search goes on. For a product the name
// comes from productConfig, not from the task's own productName, and it ignores the server's name
// that GetProductDisplayName prefers.
std::wstring IxoMgr::GetStartupProductName() const
{
    for (const TaskInfo& task : tasks) {
        if (!task.startup) continue;
        if (task.type == PT_PRODUCT) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO, "[INFO] GetStartupProductName, found startup PT_PRODUCT, use main product=[%s].",
                                   UnicodeToAnsi(productConfig.ProductName).c_str());
            return productConfig.ProductName;
        }
        if (task.type == PT_DEPENDENT) {
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO,
                                   "[INFO] GetStartupProductName, found startup PT_DEPENDENT, use dependent product=[%s].",
                                   UnicodeToAnsi(task.productName).c_str());
            return task.productName;
        }
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] GetStartupProductName, no startup product found, use default=[%s].",
                           UnicodeToAnsi(productConfig.ProductName).c_str());
    return productConfig.ProductName;
}

// The server's link wins whenever it is not empty, as in GetPrivacyAgreementUrl.
std::wstring IxoMgr::GetUserAgreementUrl() const
{
    return serverConfig.user_agreement_url.empty() ? productConfig.UserAgreementUrl : serverConfig.user_agreement_url;
}

std::wstring IxoMgr::GetPrivacyAgreementUrl() const
{
    return serverConfig.privacy_agreement_url.empty() ? productConfig.PrivacyAgreementUrl
                                                      : serverConfig.privacy_agreement_url;
}

std::wstring IxoMgr::GetRedeemTitle() const
{
    return Utf8ToWide(redeemClient.GetTipsTitle());
}

std::wstring IxoMgr::GetRedeemContent() const
{
    return Utf8ToWide(redeemClient.GetTipsContent());
}
