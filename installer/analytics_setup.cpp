// IxoMgr::InitAnalytics and IxoMgr::ReportClick (declared in ixo_mgr.h): the
// analytics layer's endpoints, identities and super properties, and the
// start-up event, sent once per run.
#include <cstdio>
#include <mutex>

#include "foundation/log/simple_log.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/exe_path.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "installer/lang_table.h"
#include "services/analytics/analytics_hosts.h"
#include "services/analytics/analytics_mgr.h"

namespace {

const wchar_t kMakerName[] = L"Talvenor";

// The prepare and the download thread both set analytics up: one at a time,
// so that the start-up event follows a complete set of super properties and
// goes out only once.
std::mutex g_analyticsSetupLock;

}  // namespace

void IxoMgr::InitAnalytics(const std::string& project, const std::string& tid)
{
    std::lock_guard<std::mutex> guard(g_analyticsSetupLock);
    AnalyticsMgr* analytics = AnalyticsMgr::GetInstance();
    const std::wstring clientSign = GetClientSign(kMakerName);
    // Events the windows queued meanwhile (the start page's view) wait until
    // every super property below is set, so that each carries the product's.
    analytics->Init(GetAnalyticsServerUrls(project), UnicodeToAnsi(clientSign), tid, IsPrivacyMode(), true);

    char packageSizeText[24];
    std::snprintf(packageSizeText, sizeof(packageSizeText), "%llu", static_cast<unsigned long long>(packageSize));
    analytics->SetSuperProperty("downloader_ver", WideToUtf8(GetIxoVersion(true)));
    analytics->SetSuperProperty("scene_code", WideToUtf8(productConfig.SceneCode));
    analytics->SetSuperProperty("exe_name", WideToUtf8(GetExeFileName()));
    analytics->SetSuperProperty("clipboard_param", WideToUtf8(clipboardParam));
    analytics->SetSuperProperty("track_id", WideToUtf8(clientSign));
    analytics->SetSuperProperty("downloader_lang", GetDefaultLangCode());
    analytics->SetSuperProperty("downloader_url", WideToUtf8(productConfig.DownloadFirstUrl));
    analytics->SetSuperProperty("package_size", packageSizeText);
    analytics->SetSuperProperty("auto_install", IsPrivacyMode() ? "2" : "0");

    const LangTable languages;
    const std::wstring langCode = languages.GetLangCode(GetRunConfig().SelectLang);
    analytics->SetProductProperties(WideToUtf8(productConfig.ProductID), WideToUtf8(serverConfig.version),
                                    WideToUtf8(productConfig.Channel), WideToUtf8(productConfig.ProductBrand),
                                    WideToUtf8(langCode), WideToUtf8(GetProductDisplayName()));
    analytics->StartSending();

    if (startupEventSent) return;
    startupEventSent = true;
    analytics->Track("downloader_startup", std::string(), std::string());
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] report EVENT_STARTUP after all super properties set.");
}

void IxoMgr::ReportClick(const std::string& popName, const std::string& button, uint16_t progressRate)
{
    AnalyticsMgr::GetInstance()->TrackClick(popName, button, progressRate);
}
