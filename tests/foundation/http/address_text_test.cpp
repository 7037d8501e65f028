/*
 * Checks two text functions for addresses, each with one table of cases. IsDottedIPv4 accepts or
 * refuses a text as an IPv4 address. PinHostToAddress takes a URL whose host is such an address
 * and gives the same URL with a host name in its place, plus the host:port:address text that ties
 * the name to the address.
 */
#include "foundation/http/address_text.h"
#include "foundation/http/host_pin.h"

#include <gtest/gtest.h>

TEST(IsDottedIPv4, AcceptsOnlyFourPlainDecimalOctets) {
    struct Case {
        const char* text;
        // True only for exactly four octets of 0 to 255 with nothing around them; a leading zero,
        // sign, blank or quote makes the text fail.
        bool expected;
    } cases[] = {
        {"1.2.3.4", true},      {"0.0.0.0", true},      {"255.255.255.255", true}, {"10.20.30.40", true},
        {"256.1.1.1", false},   {"1.2.3", false},       {"1.2.3.4.5", false},      {"1.2.3.", false},
        {".1.2.3", false},      {"01.2.3.4", false},    {"1.2.3.4 ", false},       {" 1.2.3.4", false},
        {"1.2.3.-4", false},    {"1.2.3.+4", false},    {"::1", false},            {"a.b.c.d", false},
        {"1..2.3", false},      {"1234.1.1.1", false},  {"", false},               {"\"1.2.3.4\"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDottedIPv4(c.text), c.expected) << c.text;
}

TEST(PinHostToAddress, KeepsTheHostNameInTheUrlAndPinsItToTheAddress) {
    struct Case {
        const char* url;
        const char* host;
        bool pinned;
        const char* expectedUrl;
        // The port is the URL's own or else the scheme's default, 80 or 443. A default port
        // appears only here and is not added to the URL.
        const char* expectedResolve;
    } cases[] = {
        {"http://10.0.0.5/a/b.exe?x=1", "cdn.example.test", true, "http://cdn.example.test/a/b.exe?x=1",
         "cdn.example.test:80:10.0.0.5"},
        {"https://10.0.0.5/a", "cdn.example.test", true, "https://cdn.example.test/a", "cdn.example.test:443:10.0.0.5"},
        {"https://10.0.0.5:8443/a", "cdn.example.test", true, "https://cdn.example.test:8443/a",
         "cdn.example.test:8443:10.0.0.5"},
        {"http://10.0.0.5", "h.test", true, "http://h.test", "h.test:80:10.0.0.5"},
        {"http://10.0.0.5?q", "h.test", true, "http://h.test?q", "h.test:80:10.0.0.5"},
        // Nothing to pin, or nothing safe to pin.
        {"http://cdn.example.test/a", "cdn.example.test", false, "", ""},
        {"http://10.0.0.5/a", "", false, "", ""},
        {"http://10.0.0.5/a", "evil.test:80:6.6.6.6", false, "", ""},
        {"http://10.0.0.5:/a", "h.test", false, "", ""},
        {"http://10.0.0.5:8x/a", "h.test", false, "", ""},
        {"ftp://10.0.0.5/a", "h.test", false, "", ""},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a refusal is seen to leave both texts empty.
        PinnedUrl pinned;
        ASSERT_EQ(PinHostToAddress(c.url, c.host, &pinned), c.pinned) << c.url << " " << c.host;
        EXPECT_EQ(pinned.url, c.expectedUrl) << c.url;
        EXPECT_EQ(pinned.resolve, c.expectedResolve) << c.url;
    }
}
