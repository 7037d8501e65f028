/*
 * Drives the static Tracker functions and reads the resulting records back from the tracker's
 * in-memory queue, with no server configured. The tracker is one instance for the whole process,
 * so each test needs an Init before it and a Shutdown after it; the fixture does both, while the
 * test of Init itself manages them by hand. Records are compared as exact text, which works
 * because keys are written in byte order.
 */
#include "services/analytics/tracker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/test_paths.h"

using analytics_sdk::PropertiesNode;
using analytics_sdk::Tracker;

namespace {

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here makes the framework skip the test body, so the tests can rely on
        // an instance with the id "did-1".
        ASSERT_TRUE(Tracker::Init(m_dir.File(L"ixo_analytics"), {}, "did-1"));
    }
    // An Init on top of a living instance keeps the old one, so without this the next test would
    // see this test's records and super properties.
    void TearDown() override { Tracker::Shutdown(); }

    static std::vector<std::string> Records() {
        auto queue = Tracker::Queue();
        return queue ? queue->Records() : std::vector<std::string>();
    }
    // The "properties" object of a record.
    static std::string PropertiesOf(const std::string& record) {
        const size_t start = record.find("\"properties\":{");
        const size_t end = record.find("},\"time\":");
        if (start == std::string::npos || end == std::string::npos) return "";
        // The text "properties": has 13 characters, so the copy starts at the opening brace, and
        // the length takes in the closing one. With start 0 and {"n":1} as the object, end is 19
        // and the length is 19 - 12 = 7.
        return record.substr(start + 13, end - start - 12);
    }

    testsupport::ScratchDir m_dir;
};

TEST_F(TrackerTest, RecordTextForAFixedTime) {
    PropertiesNode props;
    // "$time" does not stay among the properties: it becomes the record's own time in
    // milliseconds, 1700000000 * 1000 + 123.
    props.SetDateTime("$time", 1700000000, 123);
    props.SetInt("count", 5);
    props.SetString("name", "x");
    EXPECT_TRUE(Tracker::AddEvent("track", "ev_done", props, "did-1", ""));

    PropertiesNode withProject = props;
    // "$project" is lifted out as well and becomes the top-level "project", which sorts between
    // "lib" and "properties".
    withProject.SetString("$project", "p1");
    // Track is given neither type nor id; the record still shows "track" and the id passed to
    // Init.
    Tracker::Track("ev_two", withProject);

    const std::vector<std::string> records = Records();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("{\"distinct_id\":\"did-1\",\"event\":\"ev_done\","
              "\"lib\":{\"$lib\":\"cpp\",\"$lib_method\":\"code\",\"$lib_version\":\"0.8\"},"
              "\"properties\":{\"$lib\":\"cpp\",\"$lib_version\":\"0.8\",\"count\":5,\"name\":\"x\"},"
              "\"time\":1700000000123,\"type\":\"track\"}",
              records[0]);
    EXPECT_EQ("{\"distinct_id\":\"did-1\",\"event\":\"ev_two\","
              "\"lib\":{\"$lib\":\"cpp\",\"$lib_method\":\"code\",\"$lib_version\":\"0.8\"},"
              "\"project\":\"p1\","
              "\"properties\":{\"$lib\":\"cpp\",\"$lib_version\":\"0.8\",\"count\":5,\"name\":\"x\"},"
              "\"time\":1700000000123,\"type\":\"track\"}",
              records[1]);
}

TEST_F(TrackerTest, RefusedNamesAndTypedKeysDropTheEvent) {
    struct Case {
        const char* name;
        std::string event;
        std::string key;  // one property with this key (a string unless it names "$time")
        bool accepted;
    };
    // Together the cases fix the rule for names and keys: 1 to 100 characters, the first a letter,
    // underscore or dollar sign, with digits allowed only after it.
    const Case cases[] = {
        {"100 characters", std::string(100, 'e'), "k", true},
        {"101 characters", std::string(101, 'e'), "k", false},
        {"empty", "", "k", false},
        {"digit first", "1event", "k", false},
        {"dollar and underscore", "$_e1", "_k$2", true},
        {"dash", "ev-1", "k", false},
        {"non-ASCII letter", "\xC3\xA9v", "k", false},
        {"key with digit first", "ev", "9k", false},
        {"key of 101 characters", "ev", std::string(101, 'k'), false},
        {"$time as a string", "ev", "$time", false},
        {"$project as a number", "ev", "$project", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertiesNode props;
        // The two reserved keys each get a type they do not take: a number for "$project" here,
        // and a string for "$time" in the other branch.
        if (c.key == "$project")
            props.SetInt(c.key, 1);
        else
            props.SetString(c.key, "v");
        // The queue keeps growing from case to case, so the check is on the difference: one more
        // record if accepted, none if refused.
        const size_t before = Records().size();
        EXPECT_EQ(c.accepted, Tracker::AddEvent("track", c.event, props, "did-1", ""));
        EXPECT_EQ(before + (c.accepted ? 1 : 0), Records().size());
    }
}

// This test stays outside the fixture because it has to begin without an instance.
TEST(TrackerInitTest, RefusesBadDistinctIdsAndKeepsTheFirstInstance) {
    testsupport::ScratchDir dir;
    const std::wstring path = dir.File(L"ixo_analytics");
    EXPECT_FALSE(Tracker::Init(path, {}, ""));
    EXPECT_FALSE(Tracker::Init(path, {}, std::string(256, 'd')));
    // A refused Init must not leave a half-made instance behind.
    EXPECT_EQ(nullptr, Tracker::Queue());
    // Without an instance events go nowhere, and nothing breaks.
    Tracker::Track("ev", PropertiesNode());
    EXPECT_FALSE(Tracker::AddEvent("track", "ev", PropertiesNode(), "d", ""));

    ASSERT_TRUE(Tracker::Init(path, {}, std::string(255, 'd')));
    // A repeated Init reports success but changes nothing: the record below still carries the
    // first id, at the greatest accepted length of 255.
    EXPECT_TRUE(Tracker::Init(path, {}, "second"));
    Tracker::Track("ev", PropertiesNode());
    auto records = Tracker::Queue()->Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("{\"distinct_id\":\"" + std::string(255, 'd') + "\""));
    Tracker::Shutdown();
}

TEST_F(TrackerTest, EventPropertyOverridesASuperPropertyInThatRecordOnly) {
    PropertiesNode super;
    super.SetString("channel", "store");
    super.SetString("lang", "en");
    Tracker::MergeSuperProperties(super);

    PropertiesNode own;
    own.SetString("channel", "web");
    Tracker::Track("first", own);
    // An event without properties of its own shows whether the override was written back into the
    // shared super properties; it must see "store" again.
    Tracker::Track("second", PropertiesNode());

    const std::vector<std::string> records = Records();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("{\"$lib\":\"cpp\",\"$lib_version\":\"0.8\",\"channel\":\"web\",\"lang\":\"en\"}",
              PropertiesOf(records[0]));
    EXPECT_EQ("{\"$lib\":\"cpp\",\"$lib_version\":\"0.8\",\"channel\":\"store\",\"lang\":\"en\"}",
              PropertiesOf(records[1]));
}

TEST_F(TrackerTest, NestedObjectIsLeftOutOfTheEvent) {
    analytics_sdk::utils::ObjectNode inner;
    inner.SetInt("x", 1);
    PropertiesNode props;
    props.SetObject("nested", inner);
    // The plain property beside the nested object shows that only the object is dropped, not the
    // whole event.
    props.SetInt("n", 1);
    Tracker::Track("ev", props);
    const std::vector<std::string> records = Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("{\"$lib\":\"cpp\",\"$lib_version\":\"0.8\",\"n\":1}", PropertiesOf(records[0]));
}

// Super properties are merged on the thread that initialises analytics while
// the worker thread copies them into records.
TEST_F(TrackerTest, SuperPropertiesMayBeMergedWhileEventsAreRecorded) {
    std::atomic<bool> done{false};
    std::thread merger([&] {
        for (int i = 0; i < 2000; ++i) {
            PropertiesNode node;
            node.SetInt("k" + std::to_string(i), i);
            Tracker::MergeSuperProperties(node);
        }
        done = true;
    });
    int events = 0;
    // The lower bound of 50 keeps the test meaningful when the merging thread finishes before this
    // loop has really begun.
    while (!done || events < 50) {
        Tracker::Track("ev", PropertiesNode());
        ++events;
    }
    merger.join();
    // Recorded after the join, so this event must contain the last merge, key k1999. The events
    // before it may have seen any number of the merges.
    Tracker::Track("last", PropertiesNode());
    const std::vector<std::string> records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_NE(std::string::npos, PropertiesOf(records.back()).find("\"k1999\":1999"));
}

}  // namespace
