#pragma once
// The product configuration the program carries as its XML resource 106: what
// to install, from where, with which pages and switches, plus the dependent
// products. IxoMgr::LoadLocalXml fills it once at start; the server's runtime
// configuration may later override values (a server value wins when sent).
#include <string>
#include <vector>

// One dependent product: a <Dependent><item> of the product configuration or
// a <bind><item> of the server's runtime configuration. The MD5 lists and
// filesize come only from the server.
struct DependentProduct {
    std::wstring ProductID;
    std::wstring ProductName;
    std::wstring ProductExe;
    std::wstring ProductArg;
    std::wstring ProductInstallArg;
    std::wstring ProductInsCmple;
    std::wstring Url_Down;
    std::wstring Url_Downx64;
    std::wstring Url_Down_arm64;
    std::wstring ForceInstall;
    std::wstring md5;
    std::wstring history_md5_32;
    std::wstring md5_64;
    std::wstring history_md5_64;
    std::wstring md5_arm64;
    std::wstring history_md5_arm64;
    std::wstring filesize;
    std::wstring ForkInstall;
};

// One member per key of the document, in reading order; the grouped keys are
// named <group>_<key>. A key the document lacks keeps its default.
struct ProductConfig {
    std::wstring ProductSkin;
    std::wstring ProductBrand;
    std::wstring ProductName;
    std::wstring ProductExe;
    std::wstring ProductArg;
    std::wstring FoldBottom;
    std::wstring ProductInstallArg;
    std::wstring ProductInsCmple;
    std::wstring CustomInstallPath;
    std::wstring PrivacyPost;
    std::wstring IsAllowInstallAdminPath;
    std::wstring ServerHost;
    std::wstring ProductID;
    std::wstring AppID;
    std::wstring Channel;
    std::wstring DownloadFirstUrl;
    std::wstring Downurl_OnlyUseLocalUrl;
    std::wstring Downurl_Url_Down;
    std::wstring Downurl_arm64_OnlyUseLocalUrl;
    std::wstring Downurl_arm64_Url_Down;
    std::wstring Downurl_x64_OnlyUseLocalUrl;
    std::wstring Downurl_x64_Url_Down;
    std::wstring InstallTime;
    std::wstring Installurl_OnlyUseLocalUrl;
    std::wstring Installurl_Url_Install;
    std::wstring Url_License;
    std::wstring UserAgreementUrl;
    std::wstring PrivacyAgreementUrl;
    std::wstring Languages;
    std::wstring Dotnetminver;
    std::wstring Dotneturl;
    std::wstring AgreeUserLicense;
    std::wstring StartupProduct;
    std::wstring Url_Jump;
    std::wstring InstallErrorUrl;
    std::wstring InstallSalvageTitle;
    std::wstring InstallSalvageContent;
    std::wstring NotSupportWin32;
    std::wstring SceneCode;
    std::wstring BannerImg;
    std::wstring AllowRunTimeInstall;
    std::wstring IsDelInstaller;
    std::wstring InstallerStorageDirectory;
    std::wstring InstallationConfirmation;

    std::vector<DependentProduct> dependents;
};

class CXmlDocument;

// Reads the current <item> element into a dependent product. The keys the
// product configuration carries are always read (ForceInstall "true" and
// ProductInsCmple "" when absent); withServerValues adds the MD5 lists and
// filesize that only the server sends.
DependentProduct ReadDependentItem(CXmlDocument& document, bool withServerValues);

// A dependent is kept only with a product id and at least one package URL.
bool IsUsableDependent(const DependentProduct& dependent);
