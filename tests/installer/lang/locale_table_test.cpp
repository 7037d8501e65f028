/*
 * Checks the table that leads from a Windows locale id to a native language name, and the language
 * LangTable preselects from it. The first tests read kLocaleTable directly and compare its names
 * with the rows of the language table. The others replace the source of the user's locale id with
 * a function that returns g_fakeLcid, which must be set before a LangTable is built, because the
 * constructor already asks for it.
 */
#include "installer/locale_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "installer/lang_table.h"
#include "installer/user_locale.h"

namespace {

// The first letter is the Latin P and the rest is Cyrillic, as in the language table; the same
// word with a Cyrillic first letter looks alike but compares unequal.
const wchar_t kRussianLatinP[] = L"P\u0443\u0441\u0441\u043A\u0438\u0439";

TEST(LocaleTable, HoldsTheRecordsInSearchOrder)
{
    // The low ten bits of a locale id are the primary language, but they do not always decide the
    // name: 0x0C04 and 0x1004 share primary language 0x04, yet one leads to traditional and the
    // other to simplified Chinese.
    const std::vector<uint32_t> expected = {
        0x080C, 0x0C0C, 0x040C, 0x140C, 0x180C, 0x100C,
        0x0C07, 0x0407, 0x1407, 0x1007, 0x0807,
        0x0411,
        0x0416, 0x0816,
        0x2C0A, 0x400A, 0x340A, 0x240A, 0x140A, 0x1C0A, 0x300A, 0x440A, 0x100A, 0x480A,
        0x080A, 0x4C0A, 0x180A, 0x3C0A, 0x280A, 0x500A, 0x040A, 0x0C0A, 0x380A, 0x200A,
        0x0410, 0x0810,
        0x0404, 0x0C04,
        0x0804, 0x1004,
        0x0419, 0x0819,
        0x0413, 0x0813,
        0x0412,
        0x0421,
        0x001D, 0x041D, 0x081D,
        0x3801, 0x3C01, 0x1401, 0x0C01, 0x0801, 0x2C01, 0x3401, 0x3001, 0x1001, 0x1801,
        0x2001, 0x4001, 0x0401, 0x2801, 0x1C01, 0x2401,
        0x004E, 0x044E,
        0x004A, 0x044A,
        0x0049, 0x0449,
        0x0445,
        0x0039, 0x0439,
        0x041E,
    };
    ASSERT_EQ(expected.size(), kLocaleRecordCount);
    for (size_t i = 0; i < kLocaleRecordCount; ++i)
        EXPECT_EQ(expected[i], kLocaleTable[i].lcid) << "record " << i;
}

// A record whose name is not spelled exactly as a row of the language table
// would preselect a language that the combo and GetLangCode never find.
TEST(LocaleTable, NamesOnlyLanguagesOfTheTableAndNeverEnglish)
{
    LangTable table;
    std::set<std::wstring> rowNames;
    for (const LangInfo& lang : table.GetLangInfos())
        rowNames.insert(lang.nativeName);
    // A set, because many records share one name: all the Spanish records count once.
    std::set<std::wstring> named;
    for (const LocaleRecord& record : kLocaleTable) {
        const std::wstring name = record.nativeName;
        EXPECT_EQ(1u, rowNames.count(name)) << "record 0x" << std::hex << record.lcid;
        named.insert(name);
    }
    EXPECT_EQ(0u, named.count(L"English"));
    EXPECT_EQ(20u, named.size()) << "every language but English has a record";
}

// The fixture installs FakeLcid once per test; a test changes the answer by writing this variable.
uint32_t g_fakeLcid = 0;
uint32_t FakeLcid() { return g_fakeLcid; }

class InitLangCodeTest : public ::testing::Test {
protected:
    void SetUp() override { SetUserLcidSource(&FakeLcid); }
    // Takes the fake out again, so later tests do not see the last value left in g_fakeLcid.
    void TearDown() override { SetUserLcidSource(nullptr); }
};

TEST_F(InitLangCodeTest, PreselectsTheLanguageOfTheUserLocale)
{
    struct Case {
        uint32_t lcid;
        bool found;
        std::wstring name;
    };
    const Case cases[] = {
        {0x0C0A, true, L"Español"},    // Spanish, Spain
        {0x0409, false, L"English"},   // English, United States: no record
        {0x0809, false, L"English"},   // English, United Kingdom
        {0x001D, true, L"Svenska"},    // neutral Swedish
        {0x081D, true, L"Svenska"},    // Swedish, Finland
        {0x0419, true, kRussianLatinP},
        {0x0411, true, L"日本語"},
        {0x0C04, true, L"中文繁體"},
        {0x1004, true, L"中文简体"},
        {0x041E, true, L"ไทย"},
        {0x2401, true, L"العربية"},
        {0x0000, false, L"English"},
    };
    for (const Case& c : cases) {
        g_fakeLcid = c.lcid;
        LangTable table;  // the constructor asks InitLangCode
        EXPECT_EQ(c.name, table.GetCurLangName()) << "LCID 0x" << std::hex << c.lcid;
        // Asks a second time because the constructor cannot hand back whether a record was found.
        EXPECT_EQ(c.found, table.InitLangCode()) << "LCID 0x" << std::hex << c.lcid;
    }
}

TEST_F(InitLangCodeTest, AnUnknownLocaleKeepsAnEarlierChoice)
{
    // The table is built under a Spanish locale and the locale then changes to one without a
    // record. InitLangCode reports false and leaves the name alone, so the "English" seen for
    // unknown locales is the starting value and not something this call writes.
    g_fakeLcid = 0x0C0A;
    LangTable table;
    g_fakeLcid = 0x0409;
    EXPECT_FALSE(table.InitLangCode());
    EXPECT_EQ(L"Español", table.GetCurLangName());
}

}  // namespace
