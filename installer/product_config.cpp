/*
 * Turns the embedded product XML into productConfig and sets up what depends on it: the tracking
 * address and fields, the save folder, the run-config path, the dependents with their force flags,
 * and the default install folder. LoadLocalXml reads and derives in one pass, so a value must be
 * read before the step that uses it. isWow64 and isArm64 must be set beforehand, because they
 * decide which download groups are read. PostProductInfo sends the loaded product id and therefore
 * comes after the load.
 */
#include "installer/product_config.h"

#include <cstdlib>

#include "foundation/log/simple_log.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/text_convert.h"
#include "foundation/system/ulvcx_registry.h"
#include "foundation/xml/xml_document.h"
#include "installer/clipboard_param.h"
#include "installer/config_defaults.h"
#include "installer/config_xml.h"
#include "installer/ixo_mgr.h"
#include "installer/product_series.h"
#include "installer/storage_folder.h"
#include "installer/xml_resource.h"
#include "services/track/track_records.h"

namespace {

const int kProductResourceId = 106;
const wchar_t kMakerName[] = L"Talvenor";

void Log(LogLevel level, const char* text)
{
    if (g_simpleLog) g_simpleLog->Write(level, "%s", text);
}

// The key's text, or defaultValue (when given) for an absent key; an absent key
// without a default keeps the value it had.
void ReadKey(CXmlDocument& document, const wchar_t* key, std::wstring& value,
             const wchar_t* defaultValue = nullptr)
{
    if (!ReadXmlChildText(document, key, value) && defaultValue) value = defaultValue;
}

// <group><OnlyUseLocalUrl/><urlKey/></group>
void ReadUrlGroup(CXmlDocument& document, const wchar_t* group, const wchar_t* urlKey, std::wstring& onlyLocal,
                  std::wstring& url)
{
    // A group that cannot be entered leaves both values as they were. Leave must follow each
    // successful enter, or later reads would search inside this group.
    if (!EnterXmlChildElement(document, group)) return;
    ReadKey(document, L"OnlyUseLocalUrl", onlyLocal);
    ReadKey(document, urlKey, url);
    LeaveXmlChildElement(document);
}

} // namespace

// The document must already stand inside the item, and the caller steps out again afterwards.
// Without withServerValues the six digest fields and filesize keep their initial values.
DependentProduct ReadDependentItem(CXmlDocument& document, bool withServerValues)
{
    DependentProduct item;
    ReadKey(document, L"ProductID", item.ProductID);
    ReadKey(document, L"ProductName", item.ProductName);
    ReadKey(document, L"ProductExe", item.ProductExe);
    ReadKey(document, L"Url_Down", item.Url_Down);
    ReadKey(document, L"Url_Downx64", item.Url_Downx64);
    ReadKey(document, L"Url_Down_arm64", item.Url_Down_arm64);
    if (withServerValues) {
        ReadKey(document, L"md5", item.md5);
        ReadKey(document, L"history_md5_32", item.history_md5_32);
        ReadKey(document, L"md5_64", item.md5_64);
        ReadKey(document, L"history_md5_64", item.history_md5_64);
        ReadKey(document, L"md5_arm64", item.md5_arm64);
        ReadKey(document, L"history_md5_arm64", item.history_md5_arm64);
        ReadKey(document, L"filesize", item.filesize);
    }
    // An item that says nothing is forced. LoadLocalXml compares with exactly "true", so "True" or
    // "1" in the document means not forced.
    ReadKey(document, L"ForceInstall", item.ForceInstall, L"true");
    ReadKey(document, L"ProductArg", item.ProductArg);
    ReadKey(document, L"ProductInstallArg", item.ProductInstallArg);
    ReadKey(document, L"ProductInsCmple", item.ProductInsCmple, L"");
    ReadKey(document, L"ForkInstall", item.ForkInstall);
    return item;
}

// One address for whichever architecture is enough; whether it suits this machine is not looked
// at. An item with an id and only Url_Down_arm64 passes on an x86 machine too.
bool IsUsableDependent(const DependentProduct& dependent)
{
    return !dependent.ProductID.empty() &&
           (!dependent.Url_Down.empty() || !dependent.Url_Downx64.empty() || !dependent.Url_Down_arm64.empty());
}

// Each return of false comes before productConfig is touched; from there on, absent keys get
// defaults or keep their values and the result is true. Dependents are appended, not replaced, so
// a second call would list them twice.
bool IxoMgr::LoadLocalXml()
{
    Log(LOG_INFO, "[INFO] LoadLocalXml");
    std::string bytes;
    const XmlResourceStatus status = ReadXmlResource(kProductResourceId, bytes);
    if (status == XmlResourceStatus::NotFound) {
        Log(LOG_ERROR, "[ERROR] LoadLocalXml, find failed!");
        return false;
    }
    if (status == XmlResourceStatus::Empty) {
        Log(LOG_ERROR, "[ERROR] LoadLocalXml, size error!");
        return false;
    }
    // compare cuts its range to the text's length, so a resource shorter than three bytes simply
    // does not match.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);

    CXmlDocument document;
    if (!document.SetDocument(Utf8ToWide(bytes).c_str())) {
        Log(LOG_ERROR, "[ERROR] LoadLocalXml err 3");
        return false;
    }
    if (!document.FindElement(L"Product")) {
        Log(LOG_ERROR, "[ERROR] LoadLocalXml, not find product.");
        return false;
    }

    ProductConfig& c = productConfig;
    ReadKey(document, L"ProductSkin", c.ProductSkin);
    ReadKey(document, L"ProductBrand", c.ProductBrand);
    ReadKey(document, L"ProductName", c.ProductName);
    ReadKey(document, L"ProductExe", c.ProductExe);
    ReadKey(document, L"ProductArg", c.ProductArg, L"");
    ReadKey(document, L"FoldBottom", c.FoldBottom, L"1");
    ReadKey(document, L"ProductInstallArg", c.ProductInstallArg, L"");
    ReadKey(document, L"ProductInsCmple", c.ProductInsCmple, L"");
    ReadKey(document, L"CustomInstallPath", c.CustomInstallPath, L"");
    ReadKey(document, L"PrivacyPost", c.PrivacyPost, L"1");
    ReadKey(document, L"IsAllowInstallAdminPath", c.IsAllowInstallAdminPath, L"");

    // An empty ServerHost would make every server request a relative path.
    if (!ReadXmlChildText(document, L"ServerHost", c.ServerHost) || c.ServerHost.empty())
        c.ServerHost = GetDefaultServerHost();
    // back() needs a non-empty string, which is why the default host is filled in first. The slash
    // lets paths be appended directly: "host/api" becomes "host/api/". It must be there before the
    // tracking address is set from it.
    if (c.ServerHost.back() != L'/') c.ServerHost += L'/';
    SetTrackBaseUrl(c.ServerHost);
    // Needs ProductBrand, read above.
    saveFolder = GetSaveFolder(c.ProductBrand, false);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] config folder=[%s].", UnicodeToAnsi(saveFolder).c_str());

    // Has to be read before the run-config path is built from it: id 12 gives IXO_DOWNTASK_12.xml,
    // joined to saveFolder with no separator added.
    ReadKey(document, L"ProductID", c.ProductID);
    // Without a save folder there is no run-config file: the name alone would
    // be a path in whatever the current folder is.
    runConfigPath = saveFolder.empty() ? std::wstring() : saveFolder + L"IXO_DOWNTASK_" + c.ProductID + L".xml";
    ReadKey(document, L"AppID", c.AppID);
    ReadKey(document, L"Channel", c.Channel);
    ReadKey(document, L"DownloadFirstUrl", c.DownloadFirstUrl);
    ReadUrlGroup(document, L"Downurl", L"Url_Down", c.Downurl_OnlyUseLocalUrl, c.Downurl_Url_Down);
    // A machine with both flags set reads this group and the x64 one; with isWow64 false neither
    // is read, and their fields keep their initial values.
    if (isWow64 && isArm64)
        ReadUrlGroup(document, L"Downurl_arm64", L"Url_Down", c.Downurl_arm64_OnlyUseLocalUrl,
                     c.Downurl_arm64_Url_Down);
    if (isWow64)
        ReadUrlGroup(document, L"Downurl_x64", L"Url_Down", c.Downurl_x64_OnlyUseLocalUrl, c.Downurl_x64_Url_Down);
    ReadKey(document, L"InstallTime", c.InstallTime);
    ReadUrlGroup(document, L"Installurl", L"Url_Install", c.Installurl_OnlyUseLocalUrl, c.Installurl_Url_Install);
    ReadKey(document, L"Url_License", c.Url_License);
    if (c.Url_License.empty()) c.Url_License = GetDefaultLicenseUrl();
    ReadKey(document, L"UserAgreementUrl", c.UserAgreementUrl);
    ReadKey(document, L"PrivacyAgreementUrl", c.PrivacyAgreementUrl);
    ReadKey(document, L"Languages", c.Languages);
    ReadKey(document, L"Dotnetminver", c.Dotnetminver);
    ReadKey(document, L"Dotneturl", c.Dotneturl);
    ReadKey(document, L"AgreeUserLicense", c.AgreeUserLicense);
    ReadKey(document, L"StartupProduct", c.StartupProduct);
    ReadKey(document, L"Url_Jump", c.Url_Jump);
    ReadKey(document, L"InstallErrorUrl", c.InstallErrorUrl);
    ReadKey(document, L"InstallSalvageTitle", c.InstallSalvageTitle);
    ReadKey(document, L"InstallSalvageContent", c.InstallSalvageContent);
    ReadKey(document, L"NotSupportWin32", c.NotSupportWin32);
    ReadKey(document, L"SceneCode", c.SceneCode);
    ReadKey(document, L"BannerImg", c.BannerImg);
    ReadKey(document, L"AllowRunTimeInstall", c.AllowRunTimeInstall);
    ReadKey(document, L"IsDelInstaller", c.IsDelInstaller, L"0");
    ReadKey(document, L"InstallerStorageDirectory", c.InstallerStorageDirectory, L"0");
    ReadKey(document, L"InstallationConfirmation", c.InstallationConfirmation, L"0");

    if (EnterXmlChildElement(document, L"Dependent")) {
        while (document.FindChildElement(L"item")) {
            // The find only marks the item; stepping in makes its children the ones that
            // ReadDependentItem reads. Stepping out must come before the next find, which would
            // otherwise search inside this item.
            document.IntoElement();
            DependentProduct item = ReadDependentItem(document, false);
            document.OutOfElement();
            if (g_simpleLog)
                g_simpleLog->Write(LOG_INFO, "[INFO] LoadLocalXml, dependent.item pid=[%s].",
                                   UnicodeToAnsi(item.ProductID).c_str());
            // Dropped before its force flag is set: an empty id would convert to 0 and set the
            // flag for task 0.
            if (!IsUsableDependent(item)) continue;
            // Must come before the push_back, which moves the strings out of item.
            SetBindTaskForce(_wtoi(item.ProductID.c_str()), item.ForceInstall == L"true");
            c.dependents.push_back(std::move(item));
        }
        LeaveXmlChildElement(document);
    }

    if (EnterXmlChildElement(document, L"Clipboard")) {
        std::wstring access;
        std::wstring keyword;
        ReadKey(document, L"Access", access);
        ReadKey(document, L"Keyword", keyword);
        LeaveXmlChildElement(document);
        // The clipboard is read only when Access is exactly "1"; a keyword alone has no effect.
        if (access == L"1") clipboardParam = AnsiToUnicode(GetClipboardParam(UnicodeToAnsi(keyword)));
    }

    // Without a name the write would land on the key's default value, which
    // the maker's other programs read as their channel.
    if (!c.AppID.empty() || !c.ProductID.empty()) WriteUlvCXValue(c.ProductID, c.AppID, c.Channel);

    const std::wstring installPath = ResolveInstallPath();
    // An empty answer keeps the default folder as it was.
    if (!installPath.empty()) defaultInstallDir = installPath;

    const std::wstring clientSign = GetClientSign(kMakerName);
    SetTrackString("product_id", c.ProductID);
    SetTrackString("client_sign", clientSign);
    SetTrackString("channel", c.Channel);
    // This is the default value that the guarded write above stays away from, so defchannel may
    // differ from this product's own channel.
    SetTrackString("defchannel", ReadUlvCXDefault());
    SetTrackString("scene_code", c.SceneCode);
    return true;
}

void IxoMgr::PostProductInfo()
{
    PostProductSeries(WideToUtf8(productConfig.ProductID), WideToUtf8(GetClientSign(kMakerName)));
}
