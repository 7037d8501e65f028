/*
 * Checks how the stored track records become the short texts of a report: the download and install
 * states, the CDN list and the lists of bound products. The state functions get a status and a
 * code, but the download state also depends on stored values and the crash record, so its cases
 * start from reset records. The bound-product lists are read from the shared map g_bindTasks and
 * the flag g_isBindReport, which the last test fills and then changes.
 */
#include "services/track/track_format.h"

#include <gtest/gtest.h>

#include "services/track/track_records.h"
#include "tests/services/track/track_test_support.h"

namespace {

using tracktest::TrackRecordsTest;

struct DownStateCase {
    const char* closeType;
    const char* resumeDown;
    int crashed;
    int status;
    int code;
    const char* expected;
};

TEST_F(TrackRecordsTest, DownStateFollowsStatusCloseTypeAndResume) {
    const DownStateCase cases[] = {
        {"", "", 0, 0, 0, "1017"},     // never started
        {"13", "", 0, 0, 0, "1013"},   // closed before starting
        {"", "", 0, 1, 0, "1015"},     // still downloading
        {"", "", 1, 1, 0, "1016"},     // crashed while downloading
        {"", "", 0, 2, 7, "1007"},     // failed with code 7
        {"", "", 0, 2, 26, "1026"},
        {"", "", 0, 3, 0, "1000"},
        {"", "", 0, 5, 0, "1099"},     // no such status
        {"3", "", 0, 2, 7, "1000"},    // closed after the download
        {"", "2", 0, 0, 0, "1000"},    // resumed from the previous run
        {"", "2", 0, 2, 7, "1000"},
    };
    for (const DownStateCase& c : cases) {
        tracktest::ResetTrackRecords();
        // An empty text in a row leaves the value unset after the reset, so those rows cover a
        // missing key rather than an empty value.
        if (*c.closeType)
            SetTrackString("closetype", std::wstring(c.closeType, c.closeType + strlen(c.closeType)));
        if (*c.resumeDown)
            SetTrackString("resumedown", std::wstring(c.resumeDown, c.resumeDown + strlen(c.resumeDown)));
        g_crashInfo.crashed = c.crashed;
        EXPECT_EQ(FormatDownState(c.status, c.code), c.expected)
            << "closetype=" << c.closeType << " resumedown=" << c.resumeDown << " crashed=" << c.crashed
            << " status=" << c.status << " code=" << c.code;
    }
}

// Status 3 gives 2000 whatever the code is. With status 2 the code decides: 1 gives 2001, 5 gives
// 2002, and 0 or -1 falls back to 2003.
TEST(TrackFormat, InstallStateFollowsStatusAndCode) {
    const struct {
        int status;
        int code;
        const char* expected;
    } cases[] = {
        {3, 0, "2000"}, {3, 5, "2000"}, {2, 5, "2002"}, {2, 1, "2001"}, {2, 0, "2003"},
        {2, -1, "2003"}, {1, 0, "2004"}, {0, 0, "2005"}, {7, 0, "2005"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatInstallState(c.status, c.code), c.expected) << c.status << "/" << c.code;
}

TEST(TrackFormat, CdnListNamesKeysInMapOrderWithoutCounts) {
    EXPECT_EQ(FormatCdnList({}), "-");
    EXPECT_EQ(FormatCdnList({{L"10.0.0.2", 7}, {L"10.0.0.10", 1}, {L"1.1.1.1", 3}}), "1.1.1.1,10.0.0.10,10.0.0.2");
}

TEST_F(TrackRecordsTest, BindListsDescribeEveryBoundProductInIdOrder) {
    SetBindTaskForce(204, true);
    SetBindDownloadError(204, 7);
    SetBindTaskForce(17, false);
    SetBindInstallError(17, -1);
    {
        // The times are written straight into the map, so the test takes the map's lock itself and
        // drops it before formatting.
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        g_bindTasks[204].downloadStart = 1700000000;
        g_bindTasks[204].downloadEnd = 1700000060;
        g_bindTasks[17].installStart = 1700000100;
        g_bindTasks[17].installEnd = 1700000200;
    }
    EXPECT_EQ(FormatBindList(BIND_LIST_FORCE), "17,0;204,1");
    // The time lists put a colon after the id and a comma between start and end; times never set
    // read as 0,0.
    EXPECT_EQ(FormatBindList(BIND_LIST_DOWNLOAD_TIME), "17:0,0;204:1700000000,1700000060");
    EXPECT_EQ(FormatBindList(BIND_LIST_DOWNLOAD_ERROR), "17,0;204,7");
    EXPECT_EQ(FormatBindList(BIND_LIST_INSTALL_TIME), "17:1700000100,1700000200;204:0,0");
    EXPECT_EQ(FormatBindList(BIND_LIST_INSTALL_ERROR), "17,-1;204,0");

    // A per-product report lists no bound products; nor does a run without any.
    for (bool perProduct : {true, false}) {
        // The first pass sets the flag with both products still in the map, the second clears the
        // flag and empties the map, so each condition is shown to be enough alone.
        g_isBindReport = perProduct;
        if (!perProduct) {
            std::lock_guard<std::mutex> guard(g_bindTaskLock);
            g_bindTasks.clear();
        }
        EXPECT_EQ(FormatBindList(BIND_LIST_FORCE), "");
        EXPECT_EQ(FormatBindList(BIND_LIST_DOWNLOAD_TIME), "");
        EXPECT_EQ(FormatBindList(BIND_LIST_DOWNLOAD_ERROR), "-");
        EXPECT_EQ(FormatBindList(BIND_LIST_INSTALL_TIME), "");
        EXPECT_EQ(FormatBindList(BIND_LIST_INSTALL_ERROR), "-");
    }
}

}  // namespace
