// The host and type names that the download events carry.
#include "installer/task_queries.h"

#include <gtest/gtest.h>

TEST(GetUrlHost, TakesTheTextBetweenTheSchemeAndTheNextSlash) {
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"https://cdn.example.test/pkg/setup.exe", "cdn.example.test"},
        {"http://127.0.0.1:8080/x/a?b=/c", "127.0.0.1:8080"},
        {"https://cdn.example.test", "cdn.example.test"},     // no path: to the end
        {"https://cdn.example.test?a=b", "cdn.example.test?a=b"},
        {"cdn.example.test/pkg/setup.exe", "cdn.example.test/pkg/setup.exe"},  // no scheme: all of it
        {"https:///setup.exe", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetUrlHost(c.url), c.host) << c.url;
}

TEST(GetTaskTypeName, NamesEachTypeAndTreatsAnyOtherValueAsTheProduct) {
    EXPECT_EQ(GetTaskTypeName(PT_DOTNET), "donet");
    EXPECT_EQ(GetTaskTypeName(PT_DEPENDENT), "depend");
    EXPECT_EQ(GetTaskTypeName(PT_PRODUCT), "product");
    EXPECT_EQ(GetTaskTypeName(static_cast<TaskType>(7)), "product");
}
