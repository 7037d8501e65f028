/*
 * Checks the exact JSON text that ObjectNode writes, which strings its setters take, and what
 * PropertiesNode does differently with nested objects and merges. Each case fills a node through
 * the setters and then compares either the text from ToJson or the value that Find returns.
 */
#include "services/analytics/object_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using analytics_sdk::PropertiesNode;
using analytics_sdk::utils::ObjectNode;

TEST(ObjectNodeTest, WritesEveryKindCompactInByteOrderOfKeys) {
    ObjectNode inner;
    inner.SetInt("z", 1);
    ObjectNode node;
    // This value is -(2^53 + 1), which a double cannot hold: a detour through floating point would
    // print ...992 instead of ...993.
    node.SetInt64("neg", -9007199254740993LL);
    // The sum is 0.30000000000000004 as a double. The expected 0.3, and 1.23457e+06 for the next
    // value, pin the output to six significant digits.
    node.SetDouble("dbl", 0.1 + 0.2);
    node.SetDouble("big", 1234567.0);
    node.SetString("str", std::string("q\"b\\c\b\t\n\f\r\x01/", 12));
    node.SetStringList("list", {"a", "\"", ""});
    // Without a second argument the stored value is true.
    node.SetBool("Yes");
    node.SetObject("obj", inner);
    node.SetStringList("empty", {});
    // Upper case sorts before lower case: keys compare byte-wise.
    EXPECT_EQ(std::string("{\"Yes\":true,\"big\":1.23457e+06,\"dbl\":0.3,\"empty\":[],\"list\":[\"a\",\"\\\"\",\"\"],"
                          "\"neg\":-9007199254740993,\"obj\":{\"z\":1},"
                          "\"str\":\"q\\\"b\\\\c\\b\\t\\n\\f\\r\x01/\"}"),
              node.ToJson());
    EXPECT_EQ("{}", ObjectNode().ToJson());
}

TEST(ObjectNodeTest, WritesDateTimeAsLocalTimeWithMilliseconds) {
    ObjectNode node;
    // This moment is 22:13:20 UTC on 14 November, so the local date is the 14th or the 15th
    // depending on the zone.
    node.SetDateTime("t", 1700000000, 7);
    const std::string json = node.ToJson();
    // {"t":"YYYY-MM-DD hh:mm:ss.007"}; the date depends on the local zone.
    ASSERT_EQ(std::string("{\"t\":\"2023-11-15 00:00:00.007\"}").size(), json.size()) << json;
    // The text {"t":" takes six characters, so the date starts at index 6; the day is left out
    // because it varies.
    EXPECT_EQ("2023-11-", json.substr(6, 8)) << json;
    EXPECT_EQ(".007\"}", json.substr(json.size() - 6)) << json;
}

TEST(ObjectNodeTest, StringsOverTheLimitOrNotUtf8AreRefusedAndKeepTheOldValue) {
    struct Case {
        const char* name;
        std::string value;
        bool accepted;
    };
    const Case cases[] = {
        {"8192 bytes", std::string(8192, 'a'), true},
        {"8193 bytes", std::string(8193, 'a'), false},
        {"empty", "", true},
        {"two-byte", "h\xC3\xA9llo", true},
        {"E0 A0 80", "\xE0\xA0\x80", true},
        {"last before surrogates", "\xED\x9F\xBF", true},
        {"four-byte", "\xF0\x9F\x98\x80", true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"surrogate ED A0 80", "\xED\xA0\x80", false},
        {"overlong C0 80", "\xC0\x80", false},
        {"overlong E0 9F BF", "\xE0\x9F\xBF", false},
        {"overlong F0 8F BF BF", "\xF0\x8F\xBF\xBF", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
        {"lone continuation", "a\x80", false},
        {"cut short", "ok\xE2\x82", false},
        {"bad continuation", "\xE2\x28\xA1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectNode node;
        // The old value lets a refusal be told from a setter that clears or half overwrites the
        // key.
        node.SetString("k", "old");
        EXPECT_EQ(c.accepted, node.SetString("k", c.value));
        ASSERT_NE(nullptr, node.Find("k"));
        EXPECT_EQ(c.accepted ? c.value : std::string("old"), node.Find("k")->stringValue);

        // On a node without the key, a refusal must not leave an empty entry behind.
        ObjectNode fresh;
        EXPECT_EQ(c.accepted, fresh.SetCString("k", c.value.c_str()));
        EXPECT_EQ(c.accepted, fresh.Find("k") != nullptr);
    }
}

TEST(ObjectNodeTest, EventPropertiesDropNestedObjectsAndMergeOverwritesEqualKeys) {
    ObjectNode inner;
    inner.SetInt("x", 1);
    PropertiesNode props;
    props.SetObject("nested", inner);
    props.SetInt("n", 2);
    props.SetInt("keep", 3);
    EXPECT_EQ("{\"keep\":3,\"n\":2}", props.ToJson());

    PropertiesNode other;
    // The merge replaces the value together with its type: the number 2 becomes a string, while
    // "keep", absent from the other node, stays.
    other.SetString("n", "over");
    props.MergeFrom(other);
    EXPECT_EQ("{\"keep\":3,\"n\":\"over\"}", props.ToJson());
}
