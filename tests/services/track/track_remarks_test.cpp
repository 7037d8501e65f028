/*
 * Checks the two lists of free-form report entries: page events, which arrive as JSON text and are
 * rewritten to a shorter member, and remarks, which are built from a name and a value. Both end up
 * in shared lists that the tests read directly. Their limits on length, number and repetition are
 * tested on both sides of the boundary.
 */
#include "services/track/track_remarks.h"

#include <gtest/gtest.h>

#include <string>

#include "services/track/track_records.h"
#include "tests/services/track/track_test_support.h"

namespace {

using tracktest::TrackRecordsTest;

// A page event of exactly n characters, padded in its data.
std::wstring PageEvent(size_t n) {
    // The filler goes in before the closing quote and brace, so it lands in the data value. n must
    // be at least the length of the unpadded text, or the unsigned subtraction wraps.
    std::wstring text = L"{\"key\":\"banner\",\"event\":\"click\",\"time\":\"1700000000\",\"data\":\"\"}";
    text.insert(text.size() - 2, n - text.size(), L'x');
    return text;
}

// The value of key becomes the member's name; event, time and data are joined with commas as its
// value.
TEST_F(TrackRecordsTest, PageEventBecomesOneMemberNamedByItsFirstValue) {
    EXPECT_TRUE(AddPageEvent(L"{\"key\":\"banner\",\"event\":\"click\",\"time\":\"1700000000\",\"data\":\"slot 2\"}"));
    ASSERT_EQ(g_pageEvents.size(), 1u);
    EXPECT_EQ(g_pageEvents.front(), L"{\"banner\":\"click,1700000000,slot 2\"}");
}

TEST_F(TrackRecordsTest, PageEventsTooLongIncompleteOrDisorderedAreDropped) {
    // Having the four members is not enough: the reversed text has them all and is still refused,
    // so their order counts.
    const std::wstring dropped[] = {
        PageEvent(257),
        L"{\"key\":\"banner\",\"time\":\"1\",\"data\":\"d\"}",                         // no event
        L"{\"key\":\"banner\",\"event\":\"click\",\"data\":\"d\"}",                    // no time
        L"{\"key\":\"banner\",\"event\":\"click\",\"time\":\"1\"}",                    // no data
        L"{\"key\":\"banner\",\"data\":\"d\",\"time\":\"1\",\"event\":\"click\"}",     // members reversed
        L",\"event\"\",\"time\":\"\",\"data\":\"",                                     // markers only
        L"",
    };
    for (const std::wstring& text : dropped)
        EXPECT_FALSE(AddPageEvent(text)) << std::string(text.begin(), text.end());
    EXPECT_TRUE(g_pageEvents.empty());

    // 256 characters is the longest text accepted; 257 was dropped above.
    EXPECT_TRUE(AddPageEvent(PageEvent(256)));
    EXPECT_EQ(g_pageEvents.size(), 1u);
}

TEST_F(TrackRecordsTest, PageEventsStopAtOneHundred) {
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(AddPageEvent(L"{\"key\":\"p" + std::to_wstring(i) + L"\",\"event\":\"e\",\"time\":\"1\",\"data\":\"d\"}"));
    // The hundred-and-first event is refused and the older ones stay, so the first and last
    // entries remain p0 and p99.
    EXPECT_FALSE(AddPageEvent(L"{\"key\":\"last\",\"event\":\"e\",\"time\":\"1\",\"data\":\"d\"}"));
    ASSERT_EQ(g_pageEvents.size(), 100u);
    EXPECT_EQ(g_pageEvents.front(), L"{\"p0\":\"e,1,d\"}");
    EXPECT_EQ(g_pageEvents.back(), L"{\"p99\":\"e,1,d\"}");
}

TEST_F(TrackRecordsTest, RemarksAreQuotedOnRequestAndKeptOnce) {
    AddTrackRemark(L"dns", L"10.0.0.1", true);
    AddTrackRemark(L"retries", L"3", false);
    AddTrackRemark(L"dns", L"10.0.0.1", true);
    AddTrackRemark(L"dns", L"10.0.0.2", true);
    EXPECT_EQ(JoinTrackRemarks(g_trackRemarks), "{\"dns\":\"10.0.0.1\"},{\"retries\":3},{\"dns\":\"10.0.0.2\"}");
}

// The separating commas count towards the length: three remarks give 3 * 999 + 2 = 2999.
TEST(TrackRemarks, JoiningStopsAfterTheRemarkThatCrossesTwoThousand) {
    const std::wstring remark(999, L'r');
    // 999 + 1 + 999 = 1999 characters: still under the limit.
    EXPECT_EQ(JoinTrackRemarks({remark, remark}).size(), 1999u);
    // The third crosses the limit and stays; the fourth is not joined.
    EXPECT_EQ(JoinTrackRemarks({remark, remark, remark, L"{\"late\":1}"}).size(), 2999u);
    // 2000 exactly does not stop the joining.
    EXPECT_EQ(JoinTrackRemarks({std::wstring(2000, L'r'), L"x"}), std::string(2000, 'r') + ",x");
    EXPECT_EQ(JoinTrackRemarks({}), "");
}

}  // namespace
