/*
 * Checks two URL helpers: one that recognises http and https URLs, and one that appends the
 * current time in seconds as a query parameter.
 */
#include "foundation/http/url_util.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

TEST(IsHttpUrl, AcceptsOnlyHttpSchemesWithSomethingAfterThem) {
    struct Case {
        const wchar_t* text;
        bool expected;
    } cases[] = {
        {L"http://a", true},
        {L"https://a", true},
        {L"  https://example.test/x ", true},
        {L"http://", false},
        {L"https://", false},
        {L"  https://  ", false},
        {L"HTTP://a", false},
        {L"ftp://a", false},
        {L"", false},
        {L"example.test", false},
        {L"\thttp://a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsHttpUrl(c.text), c.expected) << std::wstring(c.text).c_str();
}

TEST(AppendTimestampParam, AddsTheCurrentSecondsAsAQueryParameter) {
    struct Case {
        const wchar_t* url;
        const wchar_t* expectedPrefix;
    } cases[] = {
        {L"http://a/b", L"http://a/b?_t="},
        {L"http://a/b?x=1", L"http://a/b?x=1&_t="},
        {L"http://a/b?", L"http://a/b?&_t="},
    };
    for (const Case& c : cases) {
        // The clock is read before and after the call, so a second that ticks over in between does
        // not fail the test.
        uint32_t before = static_cast<uint32_t>(time(nullptr));
        std::wstring result = AppendTimestampParam(c.url);
        uint32_t after = static_cast<uint32_t>(time(nullptr));
        std::wstring prefix = c.expectedPrefix;
        // This must hold before the substr below, which throws when the prefix is longer than the
        // result.
        ASSERT_EQ(result.compare(0, prefix.size(), prefix), 0) << result.c_str();
        std::wstring seconds = result.substr(prefix.size());
        ASSERT_FALSE(seconds.empty());
        // Digits only, checked before std::stoull, which would accept a sign or trailing text and
        // throws when it finds no number.
        ASSERT_EQ(seconds.find_first_not_of(L"0123456789"), std::wstring::npos) << result.c_str();
        uint32_t value = static_cast<uint32_t>(std::stoull(seconds));
        EXPECT_GE(value, before);
        EXPECT_LE(value, after);
    }
}
