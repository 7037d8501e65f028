/*
 * Runs a table of URL and address pairs through BuildResolveEntries and compares the whole list of
 * host:port:address texts, order included: 443 first, then 80, then the URL's own port when it is
 * neither.
 */
#include "download/url_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(BuildResolveEntries, PinsPorts80And443AndTheUrlsOwnPort)
{
    using Entries = std::vector<std::string>;
    struct Case {
        const char* url;
        const char* address;
        // Empty when there is no address to pin to or the URL has no scheme.
        Entries expected;
    } cases[] = {
        {"https://cdn.example/p.exe", "1.2.3.4", {"cdn.example:443:1.2.3.4", "cdn.example:80:1.2.3.4"}},
        {"http://cdn.example:80/p.exe", "1.2.3.4", {"cdn.example:443:1.2.3.4", "cdn.example:80:1.2.3.4"}},
        {"http://cdn.example:8080/p.exe", "1.2.3.4",
         {"cdn.example:443:1.2.3.4", "cdn.example:80:1.2.3.4", "cdn.example:8080:1.2.3.4"}},
        {"https://cdn.example:8443", "1.2.3.4",
         {"cdn.example:443:1.2.3.4", "cdn.example:80:1.2.3.4", "cdn.example:8443:1.2.3.4"}},
        {"https://cdn.example/p.exe", "", {}},
        {"no scheme", "1.2.3.4", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ns_FYR::BuildResolveEntries(c.url, c.address), c.expected) << c.url;
    }
}
