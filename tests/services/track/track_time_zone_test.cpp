// The report's time zone as a machine in another zone sends it. Under Wine a
// process takes its zone from TZ when it starts, so this test runs only in the
// extra ctest runs of this program that set TZ and the expected text
// (tests/services/track/CMakeLists.txt).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/track/track_records.h"
#include "services/track/track_report.h"
#include "tests/services/track/track_test_support.h"

namespace {

std::string ReadVariable(const char* name) {
    char value[256] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

using tracktest::TrackRecordsTest;

TEST_F(TrackRecordsTest, DISABLED_TimeZoneIsSentAsUnsignedHoursEastOfUtc) {
    std::string expected = ReadVariable("IXO_TRACK_EXPECT_TIMEZONE");
    ASSERT_FALSE(expected.empty()) << "run with TZ and IXO_TRACK_EXPECT_TIMEZONE set";
    const std::string productId = "9100051";
    std::string token = tracktest::UseTrackServer(testsupport::UniqueToken("track-zone") + "-t");
    g_isJoinExp = true;
    SetTrackString("client_sign", L"{00000000-0000-4000-8000-000000000000G}");
    SetTrackString("product_id", L"9100051");

    ReportTrack(false);
    tracktest::RemoveReportCopies(productId);

    std::vector<tracktest::ReceivedReport> reports = tracktest::ReceivedReports(token);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Value("timezone"), expected) << "TZ=" << ReadVariable("TZ");
}

}  // namespace
