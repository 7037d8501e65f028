// The plain-text readers of strategy replies: what they read, and that no
// reply makes them loop or read past the text.
#include <gtest/gtest.h>

#include "services/strategy/download_strategy.h"

namespace {

struct IntCase {
    const char* text;
    int value;
};

TEST(GetRawJsonInt, ReadsTheDigitsAfterTheFirstKey) {
    const IntCase cases[] = {
        {R"({"a":12,"b":3})", 12},
        {R"({"a" :   7})", 7},           // blanks before and after the colon
        {R"({"a":-5})", 0},              // a minus sign is not read
        {R"({"a":"9"})", 0},             // a string is not a number
        {R"({"b":4})", 0},               // no such key
        {R"({"a")", 0},                  // key without a colon
        {R"("a":)", 0},                  // colon at the very end
        {R"({"a":42)", 42},              // digits up to the end of the text
        {R"({"a":1.9})", 1},             // the run of digits only
        {R"({"a":99999999999999})", 2147483647},  // saturates instead of overflowing
        {R"({"xa":5,"a":6})", 6},        // the key in quotes, not a suffix of another
        {R"({"a":1,"a":2})", 1},         // the first occurrence
    };
    for (const IntCase& c : cases) EXPECT_EQ(GetRawJsonInt(c.text, "a"), c.value) << c.text;
}

TEST(GetRawJsonStringAndBool, ReadOnlyWhatFollowsTheKey) {
    EXPECT_EQ(GetRawJsonString(R"({"v": "s-1.2"})", "v"), "s-1.2");
    EXPECT_EQ(GetRawJsonString(R"({"v":""})", "v"), "");
    EXPECT_EQ(GetRawJsonString(R"({"v":5})", "v"), "");
    EXPECT_EQ(GetRawJsonString(R"({"v":"unterminated)", "v"), "");
    EXPECT_EQ(GetRawJsonString(R"({"v":)", "v"), "");
    EXPECT_EQ(GetRawJsonString(R"({"v":"a\"b"})", "v"), "a\\");  // no escapes are decoded

    EXPECT_TRUE(GetRawJsonBool(R"({"h": true})", "h"));
    EXPECT_FALSE(GetRawJsonBool(R"({"h":false})", "h"));
    EXPECT_FALSE(GetRawJsonBool(R"({"h":"true"})", "h"));
    EXPECT_FALSE(GetRawJsonBool(R"({"h":tru)", "h"));  // cut short: nothing read past the end
    EXPECT_FALSE(GetRawJsonBool(R"({"x":true})", "h"));
}

struct ListCase {
    const char* text;
    std::vector<int> ids;
};

TEST(ParseRelationIdList, KeepsPositiveIdsAndStepsOverAnythingElse) {
    const ListCase cases[] = {
        {"12, 0, 34", {12, 34}},
        {"", {}},
        {"7", {7}},
        {" , ,9,", {9}},
        {"12 34\t56", {12, 34, 56}},      // blanks alone separate ids too
        {"\"5\", 6", {5, 6}},             // quoted ids
        {"-3, 4", {4}},                    // a negative id is not read as 3
        {"1.5, 2", {2}},                   // nor a fraction as 1 and 5
        {"x, 8, \"", {8}},                 // words and a stray quote
        {"99999999999, 3", {3}},           // beyond the int range
        {"\"", {}},
    };
    for (const ListCase& c : cases) EXPECT_EQ(ParseRelationIdList(c.text), c.ids) << "[" << c.text << "]";
}

}  // namespace
