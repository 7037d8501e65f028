// Installed-product detection over registry records written by the test in
// both views of HKEY_LOCAL_MACHINE (in the Wine prefix), with the relation ids
// scripted on the substitute. The relation cache lives for the whole process,
// so every case asks about product ids of its own.
#include "installer/installed_products.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "foundation/system/registry.h"
#include "foundation/system/text_convert.h"
#include "installer/ixo_mgr.h"
#include "tests/services/support/web_services.h"

using testsupport::ApiHostsScope;
using testsupport::CapturedLog;
using testsupport::ScriptReply;
using testsupport::TestId;
using testsupport::UniqueToken;

namespace {

// HKLM\Software is one of the keys Windows keeps apart for 32-bit and 64-bit programs. Naming the
// view in each open or create makes the test reach the intended half whatever its own bitness.
const REGSAM k64 = KEY_WOW64_64KEY;
const REGSAM k32 = KEY_WOW64_32KEY;

// One subkey of Software\<brand>: PID written as a DWORD (or as a string when
// pidAsText), then the given string values.
struct Record {
    // The record borrows its strings as raw pointers, so whatever they point into must live until
    // Write has returned. Literals do; a c_str() of a temporary does only within the same full
    // expression.
    REGSAM view;
    const wchar_t* subkey;
    DWORD pid;
    bool pidAsText;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> values;
};

// A brand of its own under HKLM\Software in both views, removed afterwards.
class RegistryBrand {
public:
    RegistryBrand() {
        std::string token = UniqueToken("brand");
        // The token is widened one char at a time, which keeps the text only for plain ASCII
        // characters.
        m_brand = L"IxoTest" + std::wstring(token.begin(), token.end());
    }
    ~RegistryBrand() {
        // The tree is deleted through a handle opened in the same view, so both views need a pass
        // of their own. A view whose Software key can't be opened is skipped, and the result of
        // the deletion isn't checked, so a brand that was never written does no harm here.
        for (REGSAM view : {k64, k32}) {
            RegKey software;
            if (software.Open(HKEY_LOCAL_MACHINE, L"Software", KEY_ALL_ACCESS | view))
                RegDeleteTreeW(software.Get(), m_brand.c_str());
        }
    }
    const std::wstring& Name() const { return m_brand; }

    // A failed ASSERT leaves only this method, not the calling test, which goes on with an
    // incomplete record. The macros also need the return type to stay void.
    void Write(const Record& record) const {
        RegKey key;
        ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, L"Software\\" + m_brand + L"\\" + record.subkey,
                               KEY_ALL_ACCESS | record.view));
        // With pidAsText the number 8103 is stored as the string "8103" instead of a four-byte
        // REG_DWORD. The value name and the digits stay the same, so only the type can make
        // detection pass it over.
        if (record.pidAsText) {
            ASSERT_TRUE(WriteRegStringValue(key.Get(), L"PID", std::to_wstring(record.pid)));
        } else {
            ASSERT_EQ(RegSetValueExW(key.Get(), L"PID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&record.pid),
                                     sizeof(record.pid)),
                      ERROR_SUCCESS);
        }
        for (const auto& value : record.values) ASSERT_TRUE(WriteRegStringValue(key.Get(), value.first, value.second));
    }

private:
    std::wstring m_brand;
};

std::string RelationPath(int pid) { return "/v5/product/get-relation-pid/" + std::to_string(pid); }

struct DetectionCase {
    const char* name;
    int pid;
    // A case compares this text with kNoRelation to tell how many relation requests to expect, so
    // a failing reply has to be given as exactly that constant.
    std::string relationReply;  // scripted reply of the relation query
    std::vector<Record> records;
    bool installed;
    const wchar_t* version;
    const wchar_t* path;
    std::vector<std::wstring> allVersions;
    const char* logLine;
};

// Relation replies: a list, or a failure, which leaves the pid alone.
std::string Ids(std::initializer_list<int> ids) {
    // The comma goes in front of each id but the first: Ids({8101, 8901}) ends in
    // "data":[8101,8901]}.
    std::string list;
    for (int id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    return R"({"code":0,"msg":"ok","data":[)" + list + "]}";
}
const char kNoRelation[] = R"({"code":500,"msg":"down"})";

TEST(InstalledProducts, DetectionOverBothRegistryViews) {
    const std::string relatedTo8101 = Ids({8101, 8901});
    const std::string relatedTo8102 = Ids({8102});
    // In the 8105 case, subkey a has a version but no marker, so b with 5.0 is the first
    // installation. The collected versions 9.0, 5.0, 6.0 and 5.0 become 5.0, 6.0, 9.0. In the 8106
    // case the reply lists only 8906, so a record with PID 8106 no longer matches. An InstallInfo
    // that exists but is empty counts as no marker, as in the 8102 case.
    const DetectionCase cases[] = {
        {"DWORD PID with InstallInfo in the 64-bit view", 8101, relatedTo8101,
         {{k64, L"a", 8101, false, {{L"InstallInfo", L"1"}, {L"Version", L"3.1"}, {L"InstallPath", L"C:\\P\\Q"}}}},
         true, L"3.1", L"C:\\P\\Q", {L"3.1"}, "[INFO] GetProductInstalledWithKey, found in 64-bit view, product_id=[8101]"},
        {"related id with InstallDate", 8111, Ids({8111, 8911}),
         {{k64, L"other", 8911, false, {{L"InstallDate", L"20240101"}, {L"Version", L"2.0"}}}},
         true, L"2.0", L"", {L"2.0"}, "found matched pid=[8911], subkey=[other], view=[64bit]."},
        {"no install marker: not installed, its version still collected", 8102, relatedTo8102,
         {{k64, L"a", 8102, false, {{L"InstallInfo", L""}, {L"Version", L"1.5"}}}},
         false, L"", L"", {L"1.5"}, "[WARN] GetProductInstalledWithKey, not found in both views, product_id=[8102]"},
        {"PID as a string does not match", 8103, kNoRelation,
         {{k64, L"a", 8103, true, {{L"InstallInfo", L"1"}, {L"Version", L"1.0"}}}},
         false, L"", L"", {}, "[WARN] GetProductInstalledWithKey, not found in both views, product_id=[8103]"},
        {"only in the 32-bit view", 8104, kNoRelation,
         {{k32, L"wow", 8104, false, {{L"InstallInfo", L"1"}, {L"Version", L"4.0"}, {L"InstallPath", L"D:\\W"}}}},
         true, L"4.0", L"D:\\W", {L"4.0"}, "[INFO] GetProductInstalledWithKey, found in 32-bit view, product_id=[8104]"},
        {"the first installation in index order; versions sorted, each once", 8105, kNoRelation,
         {{k64, L"a", 8105, false, {{L"Version", L"9.0"}}},
          {k64, L"b", 8105, false, {{L"InstallInfo", L"x"}, {L"Version", L"5.0"}}},
          {k64, L"c", 8105, false, {{L"InstallInfo", L"x"}, {L"Version", L"6.0"}}},
          {k32, L"d", 8105, false, {{L"InstallInfo", L"x"}, {L"Version", L"5.0"}}}},
         true, L"5.0", L"", {L"5.0", L"6.0", L"9.0"}, "found [3] unique version(s)"},
        {"the relation list stands in for the pid", 8106, Ids({8906}),
         {{k64, L"a", 8106, false, {{L"InstallInfo", L"1"}, {L"Version", L"1.0"}}}},
         false, L"", L"", {}, "not found in both views, product_id=[8106]"},
        {"an installation without the value leaves the text alone", 8107, kNoRelation,
         {{k64, L"a", 8107, false, {{L"InstallInfo", L"1"}}}},
         true, L"", L"", {}, "found in 64-bit view, product_id=[8107]"},
    };
    for (const DetectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string id = TestId("inst");
        ApiHostsScope hosts("id=" + id, "id=" + id);
        // The reply has to be scripted before the first lookup, because a successful relation list
        // is cached for the process and a later script for the same product id would have no
        // effect.
        ASSERT_TRUE(ScriptReply(id, RelationPath(c.pid), c.relationReply));
        RegistryBrand brand;
        for (const Record& record : c.records) brand.Write(record);
        CapturedLog log;

        // These four lookups, this one and the next three, are what the request count at the end
        // of the loop measures. A failed relation reply isn't cached, so each lookup asks again
        // and the journal holds 4 requests; a good list is fetched by the first lookup and reused,
        // which leaves 1.
        EXPECT_EQ(IsProductInstalled(brand.Name(), c.pid), c.installed);
        EXPECT_EQ(GetInstalledProductVersion(brand.Name(), c.pid), c.version);
        EXPECT_EQ(GetInstalledProductPath(brand.Name(), c.pid), c.path);
        std::vector<std::wstring> versions;
        EXPECT_EQ(GetAllProductInstalledVersions(brand.Name(), c.pid, versions), static_cast<int>(c.allVersions.size()));
        EXPECT_EQ(versions, c.allVersions);
        EXPECT_TRUE(log.Contains(c.logLine)) << log.Text();
        // One relation query per product id: the cache answers the rest.
        EXPECT_EQ(testsupport::ApiJournal(id, "https_fallback", RelationPath(c.pid)).size(),
                  c.relationReply == kNoRelation ? 4u : 1u);
    }
}

TEST(InstalledProducts, AMissingBrandKeyIsNotInstalled) {
    // Both functions take the view and the list of ids directly, so no relation reply is scripted
    // here. The text starts as "kept" to show that a lookup without a result leaves the caller's
    // string untouched instead of clearing it.
    std::vector<std::wstring> versions;
    std::wstring text = L"kept";
    EXPECT_FALSE(GetProductInstalledWithKeyEx(L"IxoTestNoSuchBrand", L"Version", text, k64, {1}));
    EXPECT_EQ(text, L"kept");
    CollectProductVersionsEx(L"IxoTestNoSuchBrand", versions, k32, {1});
    EXPECT_TRUE(versions.empty());
}

TEST(InstalledProducts, TheBaseDirOfAnInstalledCopyEndsAfterTheBrandFolder) {
    struct Case {
        const wchar_t* installPath;  // null: no installation
        const wchar_t* baseDir;
    };
    RegistryBrand brand;
    const std::wstring b = brand.Name();
    // BRAND stands for the generated brand name. The result is cut after the first folder of that
    // name, its backslash included, so a path with two such folders keeps only the first. A path
    // without the folder gives an empty result, just like no installation.
    const Case cases[] = {
        {nullptr, L""},
        {L"E:\\Apps\\BRAND\\Quillory\\bin", L"E:\\Apps\\BRAND\\"},
        {L"E:\\Apps\\Quillory", L""},
        {L"E:\\BRAND\\BRAND\\Quillory", L"E:\\BRAND\\"},
    };
    // The cases share one brand, and the records of earlier cases stay in the registry. Each case
    // therefore takes the next product id, from 8201 up, and finds only its own record.
    int pid = 8201;
    for (const Case& c : cases) {
        std::string id = TestId("base");
        ApiHostsScope hosts("id=" + id, "id=" + id);
        ASSERT_TRUE(ScriptReply(id, RelationPath(pid), kNoRelation));
        std::wstring installPath = c.installPath ? c.installPath : L"";
        std::wstring expected = c.baseDir;
        // The search starts again at the front after each replacement of the 5 characters, so the
        // loop ends only while the brand name itself doesn't contain "BRAND" in capitals.
        for (std::wstring* text : {&installPath, &expected})
            for (size_t at = text->find(L"BRAND"); at != std::wstring::npos; at = text->find(L"BRAND"))
                text->replace(at, 5, b);
        // The c_str() of the temporary pid string stays valid until Write returns, because the
        // temporary lives to the end of the full expression. Storing the record in a variable
        // first would leave its subkey pointer dangling.
        if (c.installPath)
            brand.Write({k64, std::to_wstring(pid).c_str(), static_cast<DWORD>(pid), false,
                         {{L"InstallInfo", L"1"}, {L"InstallPath", installPath.c_str()}}});
        IxoMgr mgr(nullptr);
        mgr.productConfig.ProductBrand = b;
        mgr.productConfig.ProductID = std::to_wstring(pid);
        EXPECT_EQ(mgr.GetInstalledProductBaseDir(), expected) << WideToUtf8(installPath);
        ++pid;
    }
}

}  // namespace
