/*
 * Runs LangTable against string documents that the fixture puts in place of XML resource 131. A
 * test feeds a document, calls loadLangXML with a brand and then looks texts up by key; the
 * resource is shared by the whole test program, so feeding has to come before loading and the
 * fixture restores it afterwards. The tests cover the built-in language list, the brand put into
 * the texts, the answers for missing or empty texts, loads that fail, and lookups from many
 * threads during a language change.
 */
#include "installer/lang_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "installer/xml_resource.h"

namespace {

constexpr int kLangTableResource = 131;

// Each test feeds the strings resource its own document and gives the
// program's own back afterwards.
class LangTableTest : public ::testing::Test {
protected:
    // Also runs after a failed ASSERT, which only leaves the test body, so a replaced or hidden
    // resource does not reach the next test.
    void TearDown() override { RestoreXmlResource(kLangTableResource); }

    // Changes only what the next loadLangXML reads; a table that is already loaded keeps its texts
    // until then.
    static void Feed(const std::string& document) { ReplaceXmlResource(kLangTableResource, document); }
};

TEST_F(LangTableTest, ListsTheLanguagesWithTheirCodesInComboOrder)
{
    LangTable table;
    const std::vector<std::wstring> codes = {
        L"ENG", L"DEU", L"FRA", L"ITA", L"PTG", L"ESP", L"NLD", L"RUS", L"JPN", L"CHA", L"CHS",
        L"ARA", L"KOR", L"INA", L"SWE", L"INDTE", L"INDTA", L"INDHI", L"INDBN", L"INDMR", L"THA",
    };
    const std::vector<LangInfo>& langs = table.GetLangInfos();
    // Has to stop the test on a mismatch, because the loop indexes langs by the size of codes and
    // would read past a shorter list.
    ASSERT_EQ(codes.size(), langs.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i], langs[i].code) << "row " << i;
        // The way back from name to code: two rows with the same native name would fail here,
        // since one name can give only one code.
        EXPECT_EQ(codes[i], table.GetLangCode(langs[i].nativeName)) << "row " << i;
    }
}

TEST_F(LangTableTest, GetLangCodeMatchesTheNativeNameExactly)
{
    LangTable table;
    struct Case {
        std::wstring name;
        std::wstring code;
    };
    // A name without a match gives ENG, the same answer as for English, so there is no separate
    // error result. The near misses show that case, accents and trailing spaces all count:
    // "deutsch", "Espanol" and "Deutsch " find nothing.
    const Case cases[] = {
        {L"P\u0443\u0441\u0441\u043A\u0438\u0439", L"RUS"},       // Latin capital P first, as the table spells it
        {L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439", L"ENG"},  // Cyrillic capital Er first
        {L"Español", L"ESP"},
        {L"Espanol", L"ENG"},
        {L"deutsch", L"ENG"},
        {L"Deutsch ", L"ENG"},
        {L"Bahasa Indonesia", L"INA"},
        {L"हिन्दी", L"INDHI"},
        {L"", L"ENG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, table.GetLangCode(c.name)) << testing::PrintToString(c.name);
    EXPECT_EQ("ENG", GetDefaultLangCode());
}

TEST_F(LangTableTest, ReplacesTheMakersNameUnlessTheBrandIsOurs)
{
    // The offer names the maker twice, so replacing just the first occurrence would fail. The
    // second item shows that the search inside the texts is case-sensitive, although the brand
    // itself is compared without regard to case.
    Feed("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Lang>\n"
         "<item name=\"offer\">{f 1}Agree to install Talvenor Lumahub{/f}, by Talvenor</item>\n"
         "<item name=\"lower\">talvenor and TALVENOR stay</item>\n"
         "<item name=\"plain\">Install</item>\n"
         "</Lang>\n");
    struct Case {
        std::wstring brand;
        std::wstring offer;
    };
    // "Talvenor2" guards two things: the brand must be compared as a whole, not by its beginning,
    // and the inserted text must not be searched again, or "Talvenor2" would grow to "Talvenor22".
    const Case cases[] = {
        {L"Talvenor", L"{f 1}Agree to install Talvenor Lumahub{/f}, by Talvenor"},
        {L"talvenor", L"{f 1}Agree to install Talvenor Lumahub{/f}, by Talvenor"},
        {L"TALVENOR", L"{f 1}Agree to install Talvenor Lumahub{/f}, by Talvenor"},
        {L"Acme Soft", L"{f 1}Agree to install Acme Soft Lumahub{/f}, by Acme Soft"},
        {L"acme", L"{f 1}Agree to install acme Lumahub{/f}, by acme"},
        {L"Talvenor2", L"{f 1}Agree to install Talvenor2 Lumahub{/f}, by Talvenor2"},
        // An empty brand would cut the name out of the sentence.
        {L"", L"{f 1}Agree to install Talvenor Lumahub{/f}, by Talvenor"},
    };
    for (const Case& c : cases) {
        // A fresh table for each brand, so no text from the previous row can satisfy a check.
        LangTable table;
        ASSERT_TRUE(table.loadLangXML(c.brand));
        EXPECT_EQ(c.offer, table.GetString(L"offer")) << "brand " << testing::PrintToString(c.brand);
        EXPECT_EQ(L"talvenor and TALVENOR stay", table.GetString(L"lower"));
        EXPECT_EQ(L"Install", table.GetString(L"plain"));
    }
}

TEST_F(LangTableTest, MissingAndEmptyTextsGiveTheKeyOrNothing)
{
    Feed("<Lang>"
         "<item name=\"title\">Information</item>"
         "<item name=\"tail\"></item>"
         "<item name=\"twice\">first</item>"
         "<item name=\"twice\">second</item>"
         "<item name=\"escaped\">a &amp; b &lt;c&gt;</item>"
         "</Lang>");
    LangTable table;
    ASSERT_TRUE(table.loadLangXML(L"Talvenor"));
    const LangTable& reader = table;  // lookups work on a const table: they cannot add entries
    struct Case {
        std::wstring key;
        std::wstring text;
        std::wstring textOrEmpty;
    };
    // GetString answers with the key both for an unknown key and for an empty text, so only
    // GetStringOrEmpty suits a text that may rightly be empty. Keys are case-sensitive ("Title"
    // misses "title"), and of two items with the same name the later one wins.
    const Case cases[] = {
        {L"title", L"Information", L"Information"},
        {L"tail", L"tail", L""},
        {L"missing", L"missing", L""},
        {L"Title", L"Title", L""},
        {L"twice", L"second", L"second"},
        {L"escaped", L"a & b <c>", L"a & b <c>"},
    };
    for (int round = 0; round < 2; ++round) {  // a miss leaves nothing behind that changes the next answer
        for (const Case& c : cases) {
            EXPECT_EQ(c.text, reader.GetString(c.key)) << testing::PrintToString(c.key);
            EXPECT_EQ(c.textOrEmpty, reader.GetStringOrEmpty(c.key)) << testing::PrintToString(c.key);
        }
    }
}

TEST_F(LangTableTest, BadResourcesFailAndKeepTheLoadedStrings)
{
    struct Case {
        const char* what;
        bool hidden;
        std::string document;
    };
    // In the third case 0xC3 opens a two-byte sequence that 0x28 cannot continue. Where a bad
    // document has an "ok" item, its text differs from "OK", so a load that stored entries before
    // failing would show.
    const Case cases[] = {
        {"missing", true, ""},
        {"empty", false, ""},
        {"not UTF-8", false, "<Lang><item name=\"ok\">\xC3\x28</item></Lang>"},
        {"unparsable", false, "<Lang><item name=\"ok\">Broken</Lang>"},
        {"no <Lang> root", false, "<Strings><item name=\"ok\">Other</item></Strings>"},
        {"text only", false, "just text"},
    };
    for (const Case& c : cases) {
        // Every round starts from a good document, which also ends the hiding done by the first
        // case.
        Feed("<Lang><item name=\"ok\">OK</item></Lang>");
        LangTable table;
        ASSERT_TRUE(table.loadLangXML(L"Talvenor"));
        if (c.hidden)
            HideXmlResource(kLangTableResource);
        else
            Feed(c.document);
        EXPECT_FALSE(table.loadLangXML(L"Talvenor")) << c.what;
        EXPECT_EQ(L"OK", table.GetString(L"ok")) << c.what;
    }
}

TEST_F(LangTableTest, AcceptsAByteOrderMarkAndAnEmptyRoot)
{
    Feed("\xEF\xBB\xBF<Lang><item name=\"ok\">OK</item></Lang>");
    LangTable table;
    EXPECT_TRUE(table.loadLangXML(L"Talvenor"));
    EXPECT_EQ(L"OK", table.GetString(L"ok"));
    // An empty root is a valid document with no strings, unlike the empty resource above: the load
    // succeeds and the earlier "ok" is gone, so a successful load replaces the texts and does not
    // merge them.
    Feed("<Lang/>");
    EXPECT_TRUE(table.loadLangXML(L"Talvenor"));
    EXPECT_EQ(L"", table.GetStringOrEmpty(L"ok"));
}

// Dialogs read the table from their own threads while the window picks a
// language: many readers, misses among them, and a writer at once.
TEST_F(LangTableTest, ConcurrentReadersSeeStableTexts)
{
    Feed("<Lang><item name=\"ok\">OK</item><item name=\"cancel\">Cancel</item></Lang>");
    LangTable table;
    ASSERT_TRUE(table.loadLangXML(L"Talvenor"));
    // The starting language follows the user's locale, so it is read here, before the writer
    // starts, and not spelled out.
    const std::wstring initial = table.GetCurLangName();
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&table, &wrong, &initial, t] {
            for (int i = 0; i < 4000; ++i) {
                // The key is unique to thread and round, 8 * 4000 = 32000 different misses. A
                // lookup that inserted missing keys would change the map under the other readers.
                const std::wstring missing = L"missing_" + std::to_wstring(t) + L"_" + std::to_wstring(i);
                if (table.GetString(missing) != missing) ++wrong;
                if (table.GetString(L"ok") != L"OK") ++wrong;
                if (!table.GetStringOrEmpty(missing).empty()) ++wrong;
                const std::wstring name = table.GetCurLangName();
                if (name != initial && name != L"Deutsch" && name != L"Svenska") ++wrong;
            }
        });
    }
    // The writer is the test's own thread. It alternates between two names of different letters,
    // so a torn or half-copied name matches none of the three that readers accept.
    for (int i = 0; i < 4000; ++i)
        table.SetCurLangName(i % 2 ? L"Deutsch" : L"Svenska");
    // The readers hold references to table, wrong and initial, so they must end before these go
    // out of scope and before the count is judged.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
