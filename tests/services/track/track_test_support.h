#pragma once
// What the track tests share: the process-wide statistics put back to their
// start values, the report as the substitute received it, and the report
// copies in the temporary folder.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/local_server.h"

namespace tracktest {

// Empties every record and restores the flags and the base URL.
void ResetTrackRecords();

// Clears the records before and after each test.
class TrackRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTrackRecords(); }
    void TearDown() override { ResetTrackRecords(); }
};

// One report as the substitute decoded it: the member names in order and
// their values (strings without quotes, other values as compact JSON).
struct ReceivedReport {
    testsupport::JournalEntry request;
    std::vector<std::string> keys;
    std::map<std::string, std::string> values;
    std::string Value(const std::string& key) const;
};

// Points the track base URL at the plain listener with the faults (which should
// begin with a unique "id=<token>") and returns the token to match.
std::string UseTrackServer(const std::string& faults);
std::vector<ReceivedReport> ReceivedReports(const std::string& token, const std::string& listener = "http");

// Report copies "IXO_<productId>_T*.json" in the program's own folder.
std::vector<std::wstring> ReportCopies(const std::string& productId);
void RemoveReportCopies(const std::string& productId);

}  // namespace tracktest
