/*
 * Runs ExtractJsonString over a table of texts, keys and expected values. The cases fix it as a
 * search for an exact character pattern, not a JSON parser: a blank before the colon or a key in
 * other case finds nothing, and no match gives the same empty text as an empty value.
 */
#include "app/bridge/bridge_messages.h"

#include <gtest/gtest.h>

#include <string>

TEST(ExtractJsonString, ReadsTheTextBetweenTheExactPatternAndTheNextQuote) {
    struct Case {
        const wchar_t* text;
        const wchar_t* key;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"{\"url\":\"http://a/b\",\"x\":\"y\"}", L"url", L"http://a/b"},
        {L"{\"myurl\":\"no\",\"url\":\"yes\"}", L"url", L"yes"},
        {L"{\"url\":\"\"}", L"url", L""},
        {L"{\"url\":\"first\",\"url\":\"second\"}", L"url", L"first"},
        {L"{\"url\" : \"spaced\"}", L"url", L""},
        {L"{\"url\":7}", L"url", L""},
        {L"{\"url\":\"unterminated", L"url", L""},
        {L"{\"url\":\"a\\\"b\"}", L"url", L"a\\"},  // no unescaping: the escaped quote ends it
        {L"{\"URL\":\"upper\"}", L"url", L""},
        {L"", L"url", L""},
        {L"{\"mode\":\"h5_to_app\"}", L"mode", L"h5_to_app"},
    };
    for (const Case& c : cases) {
        // The failure message narrows the text character by character, which suffices for these
        // ASCII cases.
        EXPECT_EQ(std::wstring(c.expected), ExtractJsonString(c.text, c.key))
            << std::string(c.text, c.text + wcslen(c.text));
    }
}
