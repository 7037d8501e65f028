// The product configuration: defaults and overrides, failures with their log
// lines, the architecture groups, dependents, the clipboard parameter, the
// product series request and the program's own resource 106.
#include "installer/product_config.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "foundation/system/client_sign.h"
#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "foundation/system/ulvcx_registry.h"
#include "foundation/system/wow64.h"
#include "installer/clipboard_param.h"
#include "installer/config_defaults.h"
#include "installer/ixo_mgr.h"
#include "installer/xml_resource.h"
#include "services/track/track_records.h"
#include "tests/installer/mgr/support/log_lines.h"
#include "tests/installer/mgr/support/mgr_test_support.h"
#include "tests/services/support/web_services.h"

using testsupport::ApiHostsScope;
using testsupport::ApiJournal;
using testsupport::CapturedLog;
using testsupport::DownloadManagerRecord;
using testsupport::HasLogLine;
using testsupport::JournalEntry;
using testsupport::ProductDocument;
using testsupport::ProductResourceScope;
using testsupport::RecordingFactory;
using testsupport::ScratchVolumes;
using testsupport::TestId;

namespace {

std::wstring TrackBaseUrl() {
    return GetTrackBaseUrl();
}

// Puts text on the clipboard as CF_TEXT, owned by a message-only window (a
// clipboard opened without an owner refuses new data).
class ClipboardText {
public:
    // Every failure on the way leaves m_set false instead of throwing, so a test has to check
    // set() before it trusts what is on the clipboard.
    explicit ClipboardText(const std::string& text) {
        m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (!OpenClipboard(m_window)) return;
        EmptyClipboard();
        // SetClipboardData needs movable memory, and CF_TEXT ends at a null character, hence the
        // extra byte: "abc" takes four bytes.
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        memcpy(GlobalLock(data), text.c_str(), text.size() + 1);
        GlobalUnlock(data);
        // After a successful call the system owns the memory block, so nothing here frees it.
        m_set = SetClipboardData(CF_TEXT, data) != nullptr;
        CloseClipboard();
    }
    // The text is removed so that a later test does not find it. The window goes last, because it
    // is the owner that the clipboard is opened with here too.
    ~ClipboardText() {
        if (OpenClipboard(m_window)) {
            EmptyClipboard();
            CloseClipboard();
        }
        DestroyWindow(m_window);
    }
    bool set() const { return m_set; }

private:
    HWND m_window = nullptr;
    bool m_set = false;
};

const wchar_t kSharedKeysParent[] = L"Software\\IxoTests\\ProductConfig";

// One manager per test over a mapped drive, with a captured log, the web-API
// requests marked with the test's id, and the maker's shared key in a key of
// the test's own: other test programs run beside this one start products
// that write the machine's shared key (product 10482 among them).
class ProductConfigTest : public ::testing::Test {
protected:
    // The initialisers follow the order in which the members are declared: m_id comes first
    // because the key path and both host settings are built from it, and m_record exists before
    // mgr because the factory takes it. The two machine flags are then set to false, so that the
    // results do not depend on the machine that runs the tests.
    ProductConfigTest()
        : m_id(TestId("pc")),
          m_sharedKey(std::wstring(kSharedKeysParent) + L"\\" + Utf8ToWide(m_id) + L"\\UlvCX\\"),
          m_hosts("id=" + m_id, "id=" + m_id),
          mgr(RecordingFactory(m_record)) {
        mgr.isWow64 = false;
        mgr.isArm64 = false;
        SetUlvCXKeyPath(m_sharedKey);
    }
    // The body runs before the members are destroyed, so m_id can still name the subtree to
    // delete. RegDeleteTreeW removes the subkey named by this test's id with everything below it,
    // while the parent key stays for other tests that may be using it.
    ~ProductConfigTest() override {
        SetUlvCXKeyPath(L"");
        RegKey parent;
        if (parent.Open(HKEY_LOCAL_MACHINE, kSharedKeysParent, KEY_ALL_ACCESS | Registry32ViewOn64BitWindows()))
            RegDeleteTreeW(parent.Get(), Utf8ToWide(m_id).c_str());
    }

    // The configuration, then the series request the start makes with it.
    bool Load(const std::string& inner) {
        // The scope object lives until Load returns, so both the load and the series request run
        // while the test's document is in place.
        ProductResourceScope resource(ProductDocument(inner));
        // A document that cannot be loaded ends here, before any series request. The result of
        // PostProductInfo is not looked at, so true means that the configuration was loaded and
        // says nothing about the request.
        if (!mgr.LoadLocalXml()) return false;
        mgr.PostProductInfo();
        return true;
    }

    std::string m_id;
    std::wstring m_sharedKey;  // the maker's shared key, as this test sees it
    ApiHostsScope m_hosts;
    ScratchVolumes volumes;
    CapturedLog log;
    std::shared_ptr<DownloadManagerRecord> m_record = std::make_shared<DownloadManagerRecord>();
    IxoMgr mgr;
};

struct KeyCase {
    const char* name;
    const char* inner;                 // the <Product> children
    // A pointer to member lets one test body check whichever string field the case names, through
    // mgr.productConfig.*c.key.
    std::wstring ProductConfig::*key;  // the value looked at
    const wchar_t* expected;           // null: the default server host
};

class ProductConfigKeys : public ProductConfigTest, public ::testing::WithParamInterface<KeyCase> {};

// Loads one small document and compares a single field. The expected default host is fetched while
// the test runs, because a null in the table stands for a value that is not written there.
TEST_P(ProductConfigKeys, AppliesDefaultsAndOverrides) {
    const KeyCase& c = GetParam();
    ASSERT_TRUE(Load(c.inner));
    const std::wstring expected = c.expected ? c.expected : GetDefaultServerHost();
    EXPECT_EQ(mgr.productConfig.*c.key, expected);
    if (c.key == &ProductConfig::ServerHost) {
        EXPECT_EQ(TrackBaseUrl(), expected);
    }
}

// The cases keep the pointer from c_str(), so this string has to live as long as the program and
// must not be changed.
const std::wstring kDefaultLicense = L"https://ixo-web.test/license";

// For the host and the licence, an absent key and an empty one give the same default, and the
// licence cases add the self-closing tag. Other keys have defaults of their own, such as "1" for
// PrivacyPost and "0" for IsDelInstaller. The last case shows that FileName does not fill
// ProductExe. The names become part of the test names, so they must be unique and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProductConfigKeys,
    ::testing::Values(
        KeyCase{"HostAbsent", "<ProductID>1</ProductID>", &ProductConfig::ServerHost, nullptr},
        KeyCase{"HostEmpty", "<ServerHost></ServerHost>", &ProductConfig::ServerHost, nullptr},
        KeyCase{"HostWithoutSlash", "<ServerHost>https://srv.test/base</ServerHost>", &ProductConfig::ServerHost,
                L"https://srv.test/base/"},
        KeyCase{"HostWithSlash", "<ServerHost>https://srv.test/base/</ServerHost>", &ProductConfig::ServerHost,
                L"https://srv.test/base/"},
        KeyCase{"LicenseAbsent", "", &ProductConfig::Url_License, kDefaultLicense.c_str()},
        KeyCase{"LicenseEmpty", "<Url_License></Url_License>", &ProductConfig::Url_License, kDefaultLicense.c_str()},
        KeyCase{"LicenseEmptyTag", "<Url_License/>", &ProductConfig::Url_License, kDefaultLicense.c_str()},
        KeyCase{"LicenseGiven", "<Url_License>https://lic.test/q</Url_License>", &ProductConfig::Url_License,
                L"https://lic.test/q"},
        KeyCase{"PrivacyPostAbsent", "", &ProductConfig::PrivacyPost, L"1"},
        KeyCase{"PrivacyPostOff", "<PrivacyPost>0</PrivacyPost>", &ProductConfig::PrivacyPost, L"0"},
        KeyCase{"FoldBottomAbsent", "", &ProductConfig::FoldBottom, L"1"},
        KeyCase{"IsDelInstallerAbsent", "", &ProductConfig::IsDelInstaller, L"0"},
        KeyCase{"StorageAbsent", "", &ProductConfig::InstallerStorageDirectory, L"0"},
        KeyCase{"StorageGiven", "<InstallerStorageDirectory>3</InstallerStorageDirectory>",
                &ProductConfig::InstallerStorageDirectory, L"3"},
        KeyCase{"ConfirmationAbsent", "", &ProductConfig::InstallationConfirmation, L"0"},
        KeyCase{"CData", "<ProductName><![CDATA[Quill & <Co>]]></ProductName>", &ProductConfig::ProductName,
                L"Quill & <Co>"},
        KeyCase{"Entities", "<ProductArg>-a &amp; -b</ProductArg>", &ProductConfig::ProductArg, L"-a & -b"},
        // Keys stand in any order; a later key is still found after an earlier one was read.
        KeyCase{"AnyOrder", "<SceneCode>s1</SceneCode><ProductBrand>Brandon</ProductBrand>",
                &ProductConfig::SceneCode, L"s1"},
        KeyCase{"UnreadKey", "<FileName>x.exe</FileName>", &ProductConfig::ProductExe, L""}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The brand names the save folder and the product id becomes part of the file name, so id 10482
// gives IXO_DOWNTASK_10482.xml. The expected folder comes from the scratch volumes, so the test
// does not depend on the drives of the machine.
TEST_F(ProductConfigTest, SettlesTheSaveFolderAndTheRunConfigPath) {
    ASSERT_TRUE(Load("<ProductBrand>Brandon</ProductBrand><ProductID>10482</ProductID>"));
    EXPECT_EQ(mgr.saveFolder, volumes.SaveFolder(L"Brandon"));
    EXPECT_EQ(mgr.runConfigPath, volumes.SaveFolder(L"Brandon") + L"IXO_DOWNTASK_10482.xml");
    EXPECT_TRUE(HasLogLine(log.Text(), "[INFO] config folder=[" + UnicodeToAnsi(mgr.saveFolder) + "]."));
}

TEST_F(ProductConfigTest, TheLicenceDefaultIsASettingOfTheRun) {
    SetDefaultLicenseUrl(L"https://elsewhere.test/terms");
    const bool loaded = Load("<Url_License></Url_License>");
    // The default is put back before the first ASSERT, because a failing ASSERT leaves the
    // function at once and the changed address would then reach the tests that follow.
    SetDefaultLicenseUrl(kDefaultLicense);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(mgr.productConfig.Url_License, L"https://elsewhere.test/terms");
}

struct FailureCase {
    const char* name;
    // For kind 0 the bytes are ignored. An empty string with kind 1 is a different case: the
    // resource is there but has no content.
    int kind;  // 0 hidden, 1 the bytes below
    std::string bytes;
    const char* logLine;
};

class ProductConfigFailures : public ProductConfigTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs LoadLocalXml directly instead of through Load, because these bytes must reach the parser as
// they stand, without the wrapping of ProductDocument.
TEST_P(ProductConfigFailures, FailCleanlyWithTheirLogLine) {
    const FailureCase& c = GetParam();
    if (c.kind == 0)
        HideXmlResource(106);
    else
        ReplaceXmlResource(106, c.bytes);
    const bool loaded = mgr.LoadLocalXml();
    // Resource 106 is restored before the checks, so that a failed check cannot leave the broken
    // document in place for the next test.
    RestoreXmlResource(106);

    EXPECT_FALSE(loaded);
    const std::string text = log.Text();
    EXPECT_TRUE(HasLogLine(text, "[INFO] LoadLocalXml")) << text;
    EXPECT_TRUE(HasLogLine(text, c.logLine)) << text;
    // A failed load must leave no half-filled state: the id and the run-config path stay empty,
    // and the journal shows no request to the primary host.
    EXPECT_TRUE(mgr.productConfig.ProductID.empty());
    EXPECT_TRUE(mgr.runConfigPath.empty());
    EXPECT_TRUE(ApiJournal(m_id, "https_primary").empty());
}

// Three kinds of broken XML share one message: a closing tag that does not match, a document cut
// in the middle of a tag, and a byte sequence that is not UTF-8 (C3 has to be followed by a byte
// from 80 to BF, and 28 is not one). The last case is well formed but its root is Config, so it
// gets a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Documents, ProductConfigFailures,
    ::testing::Values(
        FailureCase{"Missing", 0, "", "[ERROR] LoadLocalXml, find failed!"},
        FailureCase{"Empty", 1, "", "[ERROR] LoadLocalXml, size error!"},
        FailureCase{"Unparsable", 1, "<Product><ProductID>1</ProductName></Product>", "[ERROR] LoadLocalXml err 3"},
        FailureCase{"Truncated", 1, "<?xml version=\"1.0\"?><Product><ProductID>1</Produ",
                    "[ERROR] LoadLocalXml err 3"},
        FailureCase{"NotUtf8", 1, "<Product>\xC3\x28</Product>", "[ERROR] LoadLocalXml err 3"},
        FailureCase{"NoProduct", 1, "<Config><ProductID>1</ProductID></Config>",
                    "[ERROR] LoadLocalXml, not find product."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct ArchCase {
    const char* name;
    bool wow64;
    bool arm64;
    // The expected result is written out beside the machine flags rather than computed from them,
    // so that the test does not repeat the rule it checks.
    bool readsX64;
    bool readsArm64;
};

class ProductConfigArchitecture : public ProductConfigTest, public ::testing::WithParamInterface<ArchCase> {};

TEST_P(ProductConfigArchitecture, ReadsThe64BitGroupsOnlyWhenTheMachineHasThem) {
    const ArchCase& c = GetParam();
    // The flags have to be set before Load, because the choice of groups is made while the
    // document is read.
    mgr.isWow64 = c.wow64;
    mgr.isArm64 = c.arm64;
    // The x64 group holds "0" for OnlyUseLocalUrl where the others hold "1", and the addresses all
    // differ, so a value taken from the wrong group would show. The arm64 group stands before the
    // x64 one, so a skipped group must not stop the reading of those after it.
    ASSERT_TRUE(Load("<Downurl><OnlyUseLocalUrl>1</OnlyUseLocalUrl><Url_Down>https://p.test/x86.exe</Url_Down></Downurl>"
                     "<Downurl_arm64><OnlyUseLocalUrl>1</OnlyUseLocalUrl><Url_Down>https://p.test/arm.exe</Url_Down>"
                     "</Downurl_arm64>"
                     "<Downurl_x64><OnlyUseLocalUrl>0</OnlyUseLocalUrl><Url_Down>https://p.test/x64.exe</Url_Down>"
                     "</Downurl_x64>"
                     "<Installurl><OnlyUseLocalUrl>1</OnlyUseLocalUrl><Url_Install>https://p.test/ty</Url_Install>"
                     "</Installurl>"));
    const ProductConfig& p = mgr.productConfig;
    EXPECT_EQ(p.Downurl_Url_Down, L"https://p.test/x86.exe");
    EXPECT_EQ(p.Downurl_OnlyUseLocalUrl, L"1");
    EXPECT_EQ(p.Installurl_Url_Install, L"https://p.test/ty");
    EXPECT_EQ(p.Installurl_OnlyUseLocalUrl, L"1");
    // The fields of a group that is not read stay empty and get no default. On the plain 64-bit
    // machine, for example, the x64 flag is "0" while the arm64 flag is "".
    EXPECT_EQ(p.Downurl_x64_Url_Down, c.readsX64 ? L"https://p.test/x64.exe" : L"");
    EXPECT_EQ(p.Downurl_x64_OnlyUseLocalUrl, c.readsX64 ? L"0" : L"");
    EXPECT_EQ(p.Downurl_arm64_Url_Down, c.readsArm64 ? L"https://p.test/arm.exe" : L"");
    EXPECT_EQ(p.Downurl_arm64_OnlyUseLocalUrl, c.readsArm64 ? L"1" : L"");
}

INSTANTIATE_TEST_SUITE_P(Machines, ProductConfigArchitecture,
                         ::testing::Values(ArchCase{"Windows32", false, false, false, false},
                                           ArchCase{"Windows64", true, false, true, false},
                                           ArchCase{"Arm64", true, true, true, true},
                                           // ARM64 alone, without 64-bit Windows, reads neither.
                                           ArchCase{"Arm64Without64BitWindows", false, true, false, false}),
                         [](const ::testing::TestParamInfo<ArchCase>& info) { return std::string(info.param.name); });

// Five items go in and three come out, in document order: 503 has no address and the fourth has no
// id. The fixture leaves both machine flags false, yet 502 with just an x64 address and 504 with
// just an arm64 one are kept, so any of the three address keys is enough here.
TEST_F(ProductConfigTest, KeepsOnlyDependentsWithAnIdAndAUrl) {
    ASSERT_TRUE(Load("<Dependent>"
                     "<item><ProductID>501</ProductID><ProductName>Ink</ProductName><ProductExe>ink.exe</ProductExe>"
                     "<Url_Down>https://p.test/ink.exe</Url_Down><md5>ABC</md5><filesize>9</filesize>"
                     "<ProductArg>-q</ProductArg><ForkInstall>1</ForkInstall></item>"
                     "<item><ProductID>502</ProductID><Url_Downx64>https://p.test/b64.exe</Url_Downx64>"
                     "<ForceInstall>True</ForceInstall><ProductInsCmple>WIN7RTM</ProductInsCmple></item>"
                     "<item><ProductID>503</ProductID><ProductName>No URL</ProductName></item>"
                     "<item><ProductName>No id</ProductName><Url_Down>https://p.test/n.exe</Url_Down></item>"
                     "<item><Url_Down_arm64>https://p.test/arm.exe</Url_Down_arm64><ProductID>504</ProductID>"
                     "<ForceInstall>false</ForceInstall></item>"
                     "</Dependent>"));
    const std::vector<DependentProduct>& kept = mgr.productConfig.dependents;
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].ProductID, L"501");
    EXPECT_EQ(kept[0].ProductName, L"Ink");
    EXPECT_EQ(kept[0].ProductExe, L"ink.exe");
    EXPECT_EQ(kept[0].ProductArg, L"-q");
    EXPECT_EQ(kept[0].ForkInstall, L"1");
    // The first item has no ForceInstall, and the missing value reads as "true". A value that is
    // given is kept as written, which is why the second item still holds "True" below.
    EXPECT_EQ(kept[0].ForceInstall, L"true");
    EXPECT_EQ(kept[0].ProductInsCmple, L"");
    // The MD5 lists and the size come only from the server.
    EXPECT_EQ(kept[0].md5, L"");
    EXPECT_EQ(kept[0].filesize, L"");
    EXPECT_EQ(kept[1].ProductID, L"502");
    EXPECT_EQ(kept[1].Url_Downx64, L"https://p.test/b64.exe");
    EXPECT_EQ(kept[1].ForceInstall, L"True");
    EXPECT_EQ(kept[1].ProductInsCmple, L"WIN7RTM");
    // In this item the address stands before the id, so the order of the keys inside an item does
    // not matter either.
    EXPECT_EQ(kept[2].ProductID, L"504");

    // The task table is shared global state, so it is read under its lock. The dropped id 503 is
    // looked up with count(), because indexing with [] would itself add the entry.
    std::lock_guard<std::mutex> guard(g_bindTaskLock);
    EXPECT_EQ(g_bindTasks[501].force, 1);
    EXPECT_EQ(g_bindTasks[502].force, 0);  // "True" is not "true"
    EXPECT_EQ(g_bindTasks[504].force, 0);
    EXPECT_EQ(g_bindTasks.count(503), 0u);

    // The line is expected for dropped items as well, with empty brackets for the item that has no
    // id, so the log tells which items the document held.
    const std::string text = log.Text();
    for (const char* pid : {"501", "502", "503", "", "504"})
        EXPECT_TRUE(HasLogLine(text, std::string("[INFO] LoadLocalXml, dependent.item pid=[") + pid + "].")) << pid;
}

struct ClipboardCase {
    const char* name;
    const char* access;
    const char* keyword;
    const char* clipboard;
    const wchar_t* expected;
};

class ProductConfigClipboard : public ProductConfigTest, public ::testing::WithParamInterface<ClipboardCase> {};

TEST_P(ProductConfigClipboard, TakesTheClipboardTextOnlyWhenItStartsWithTheKeyword) {
    const ClipboardCase& c = GetParam();
    // The text has to be on the clipboard before Load, which fills clipboardParam, and it stays
    // there until the object is destroyed at the end of the test.
    ClipboardText clipboard(c.clipboard);
    // The clipboard belongs to the whole desktop session and another program may hold it open.
    // Stopping here keeps such a case from looking like a wrong configuration.
    ASSERT_TRUE(clipboard.set());
    ASSERT_TRUE(Load(std::string("<Clipboard><Access>") + c.access + "</Access><Keyword>" + c.keyword +
                     "</Keyword></Clipboard>"));
    EXPECT_EQ(mgr.clipboardParam, c.expected);
}

// On a match the whole text is taken, keyword included: "abcdef" with the keyword "abc" gives
// "abcdef", not "def". A text that holds the keyword further in, or is shorter than it, gives
// nothing, and so do a missing permission and an empty keyword.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProductConfigClipboard,
    ::testing::Values(ClipboardCase{"Prefix", "1", "abc", "abcdef", L"abcdef"},
                      ClipboardCase{"Whole", "1", "abc", "abc", L"abc"},
                      ClipboardCase{"Inside", "1", "abc", "xabc", L""},
                      ClipboardCase{"Shorter", "1", "abc", "ab", L""},
                      ClipboardCase{"NoAccess", "0", "abc", "abcdef", L""},
                      ClipboardCase{"NoKeyword", "1", "", "abcdef", L""}),
    [](const ::testing::TestParamInfo<ClipboardCase>& info) { return std::string(info.param.name); });

// This test puts no text of its own on the clipboard, so the result has to be empty whatever
// happens to be there.
TEST(GetClipboardParam, AnEmptyKeywordNeverReadsTheClipboard) {
    EXPECT_EQ(GetClipboardParam(""), "");
}

// The request compared whole with what the substitute received: the series
// POST with its two header lines and exact body, right after the token
// request that gave it its token. (The installed copy's lookup before it asks
// for a token of its own, unless an earlier test of the program left the
// lookup's answer in the cache.)
TEST_F(ProductConfigTest, PostsTheProductSeriesAndRecordsTheTrackValues) {
    // A machine where no program of the maker has named a channel yet: the
    // test's shared key does not exist.
    ASSERT_TRUE(Load("<ProductID>10482</ProductID><AppID></AppID><Channel>chan-q</Channel>"
                     "<SceneCode>scene-7</SceneCode>"));
    // The expected signature is computed with the same function instead of being written out,
    // because it is not a constant of the test. It then has to turn up in the token request's
    // header, in the body of the series request and among the track values.
    const std::string sign = WideToUtf8(GetClientSign(L"Talvenor"));
    ASSERT_FALSE(sign.empty());

    const std::vector<JournalEntry> requests = ApiJournal(m_id, "https_primary");
    std::string received;
    for (const JournalEntry& request : requests) received += request.method + " " + request.target + "\n";
    // At least two requests are needed before the indexes below are valid: the series request is
    // the last one and the token request is the one before it, at size() - 2.
    ASSERT_GE(requests.size(), 2u) << received;
    // Whatever comes before the last request has to be a token call. The count is left open
    // because the lookup may or may not have been answered from the cache.
    for (size_t i = 0; i + 1 < requests.size(); ++i)
        EXPECT_NE(requests[i].target.find("/v3/user/client/token"), std::string::npos) << received;
    const JournalEntry& tokenRequest = requests[requests.size() - 2];
    EXPECT_EQ(tokenRequest.Header("X-Prod-Id"), "10482");
    EXPECT_EQ(tokenRequest.Header("X-Prod-Ver"), "1.1.1");
    EXPECT_EQ(tokenRequest.Header("X-Client-Sn"), sign);
    std::string token;
    // The token is taken from the note in the journal: "token=abc" gives "abc", since the prefix
    // is six characters long. It differs from run to run, so the Authorization header can be
    // checked only against this value.
    for (const std::string& note : tokenRequest.notes)
        if (note.compare(0, 6, "token=") == 0) token = note.substr(6);
    ASSERT_FALSE(token.empty());

    const JournalEntry& series = requests.back();
    EXPECT_EQ(series.method, "POST");
    EXPECT_EQ(series.target, "/x/id=" + m_id + "/v1/product/series");
    EXPECT_EQ(series.version, "HTTP/1.0");
    // Only these two headers are collected, in the order in which they arrived. Comparing the
    // whole list therefore also catches a swapped order or a header sent twice, while other
    // headers may come and go.
    std::vector<std::string> chosen;
    for (const std::string& h : series.headers)
        if (h.compare(0, 13, "Content-Type:") == 0 || h.compare(0, 14, "Authorization:") == 0) chosen.push_back(h);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Content-Type: application/json", "Authorization: Bearer " + token}));
    // The body is compared byte for byte: the id is a bare number, the signature a quoted string,
    // and one space follows the comma.
    EXPECT_EQ(series.body, "{\"product_id\":10482, \"client_sign\":\"" + sign + "\"}");
    // The primary host has answered, so the fallback host must not see the series request.
    EXPECT_TRUE(ApiJournal(m_id, "https_fallback", "/v1/product/series").empty());
    EXPECT_TRUE(HasLogLine(log.Text(), "[INFO] post info ok."));

    EXPECT_EQ(GetTrackValue("product_id"), "10482");
    EXPECT_EQ(GetTrackValue("client_sign"), sign);
    EXPECT_EQ(GetTrackValue("channel"), "chan-q");
    EXPECT_EQ(GetTrackValue("scene_code"), "scene-7");
    // No default channel was stored before, so the channel of this run also becomes the default
    // one.
    EXPECT_EQ(GetTrackValue("defchannel"), "chan-q");

    // Without an AppID the channel is stored under the product id.
    RegKey key;
    // The key did not exist before Load, so opening it already shows that the load created it. The
    // extra access flag has to match the one used for writing, or 64-bit Windows could show a
    // different view of the registry.
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, m_sharedKey, KEY_READ | Registry32ViewOn64BitWindows()));
    std::wstring channel;
    ASSERT_TRUE(ReadRegStringValue(key.Get(), L"10482", 64, channel));
    EXPECT_EQ(channel, L"chan-q");
}

// With an AppID the channel is stored under the AppID and not under the
// product id; a default value that a program of the maker set before stays,
// and it is the run's "defchannel".
TEST_F(ProductConfigTest, StoresTheChannelUnderTheAppIdAndKeepsAnEarlierDefault) {
    const std::string appId = TestId("app");
    const std::wstring appIdW(appId.begin(), appId.end());
    const std::wstring productId = L"10497";
    RegKey shared;
    // The key and its unnamed default value are created before Load, which makes this run look
    // like one that follows an earlier product. A null value name stands for that default value.
    ASSERT_TRUE(shared.Create(HKEY_LOCAL_MACHINE, m_sharedKey, KEY_ALL_ACCESS | Registry32ViewOn64BitWindows()));
    ASSERT_TRUE(WriteRegStringValue(shared.Get(), nullptr, L"first-chan"));

    ASSERT_TRUE(Load("<ProductID>10497</ProductID><AppID>" + appId + "</AppID><Channel>chan-a</Channel>"));

    // All three values are read before anything is checked. The result of the second read is not
    // kept, because the comparison with "first-chan" below fails anyway if nothing was read.
    std::wstring channel;
    const bool stored = ReadRegStringValue(shared.Get(), appIdW.c_str(), 64, channel);
    std::wstring defaultChannel;
    ReadRegStringValue(shared.Get(), nullptr, 64, defaultChannel);
    std::wstring underProductId;
    const bool storedUnderProductId = ReadRegStringValue(shared.Get(), productId.c_str(), 64, underProductId);

    EXPECT_TRUE(stored);
    EXPECT_EQ(channel, L"chan-a");
    EXPECT_EQ(defaultChannel, L"first-chan");
    EXPECT_FALSE(storedUnderProductId) << UnicodeToAnsi(underProductId);
    EXPECT_EQ(GetTrackValue("channel"), "chan-a");
    // This is the difference from the test before: "channel" is the channel of this run, while
    // "defchannel" comes from the value that was already stored.
    EXPECT_EQ(GetTrackValue("defchannel"), "first-chan");
}

TEST_F(ProductConfigTest, AFailedSeriesRequestIsLoggedAndTheLoadStillSucceeds) {
    // This second scope sets new hosts over those of the fixture, with the same id so that the
    // journal can still be searched by it. The two codes differ so that the log shows which host's
    // answer was reported: it is 1002, the fallback's.
    ApiHostsScope failing("id=" + m_id + ",code=1001", "id=" + m_id + ",code=1002");
    ASSERT_TRUE(Load("<ProductID>10482</ProductID>"));
    EXPECT_EQ(ApiJournal(m_id, "https_fallback", "/v1/product/series").size(), 1u);
    EXPECT_TRUE(HasLogLine(log.Text(),
                           "[ERROR] post info failed! result=[{\"code\":1002,\"msg\":\"failing on purpose (1002)\"}]."))
        << log.Text();
}

// The configuration the program ships: our product with every key, and
// placeholder hosts that reach nothing.
TEST_F(ProductConfigTest, TheProgramsOwnConfigurationNamesQuilloryWithEveryKey) {
    // The resource is read as raw bytes, with no test document in its place, so this is the text
    // that is built into the program.
    std::string bytes;
    ASSERT_EQ(ReadXmlResource(106, bytes), XmlResourceStatus::Found);
    // The search is for the exact opening tag, such as "<Access>", so a key written as a
    // self-closing tag or with attributes would count as missing.
    for (const char* key :
         {"ProductSkin", "ProductBrand", "ProductName", "ProductExe", "ProductArg", "FoldBottom", "ProductInstallArg",
          "ProductInsCmple", "CustomInstallPath", "PrivacyPost", "IsAllowInstallAdminPath", "ServerHost", "ProductID",
          "AppID", "Channel", "DownloadFirstUrl", "Downurl", "Downurl_arm64", "Downurl_x64", "OnlyUseLocalUrl",
          "Url_Down", "InstallTime", "Installurl", "Url_Install", "Url_License", "UserAgreementUrl",
          "PrivacyAgreementUrl", "Languages", "Dotnetminver", "Dotneturl", "AgreeUserLicense", "StartupProduct",
          "Url_Jump", "InstallErrorUrl", "InstallSalvageTitle", "InstallSalvageContent", "NotSupportWin32",
          "SceneCode", "BannerImg", "AllowRunTimeInstall", "IsDelInstaller", "InstallerStorageDirectory",
          "InstallationConfirmation", "Dependent", "Clipboard", "Access", "Keyword"})
        EXPECT_NE(bytes.find(std::string("<") + key + ">"), std::string::npos) << key;

    // The x64 address is among those checked below and is read only with this flag set.
    // LoadLocalXml is called directly, so no series request is made.
    mgr.isWow64 = true;
    ASSERT_TRUE(mgr.LoadLocalXml());
    const ProductConfig& p = mgr.productConfig;
    EXPECT_EQ(p.ProductName, L"Quillory");
    EXPECT_EQ(p.ProductBrand, L"Talvenor");
    EXPECT_EQ(p.ProductID, L"10482");
    EXPECT_FALSE(p.ProductExe.empty());
    for (const std::wstring& url : {p.ServerHost, p.Downurl_Url_Down, p.Downurl_x64_Url_Down,
                                    p.Installurl_Url_Install, p.Url_License, p.UserAgreementUrl,
                                    p.PrivacyAgreementUrl, p.Dotneturl, p.Url_Jump, p.InstallErrorUrl, p.BannerImg}) {
        const size_t hostStart = url.find(L"://");
        ASSERT_NE(hostStart, std::wstring::npos) << url;
        const std::wstring host = url.substr(hostStart + 3, url.find(L'/', hostStart + 3) - hostStart - 3);
        EXPECT_EQ(host.substr(host.size() - 5), L".test") << url;
    }
    // The comma is part of the check: the list has to start with exactly "English" and be followed
    // by a separator.
    EXPECT_EQ(p.Languages.substr(0, 8), L"English,");
}

}  // namespace
