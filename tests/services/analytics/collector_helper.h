#pragma once
// The analytics collector of the local test server as the analytics tests see
// it: URLs that carry a test's own token (and faults), and the records the
// collector decoded from the batches it received.
#include <string>
#include <vector>

#include "tests/support/local_server.h"

namespace analyticstest {

// "https://localhost:<collector port>/x/[<faults>,]id=<token>/sa?project=UA_Ixo_Web"
std::string CollectorUrl(const std::string& token, const std::string& faults = "");

// The collector's requests for the token, oldest first.
std::vector<testsupport::JournalEntry> CollectorRequests(const std::string& token);

// Every record the collector decoded for the token, in arrival order.
std::vector<std::string> CollectedRecords(const std::string& token);

// The records of one request.
std::vector<std::string> RecordsOf(const testsupport::JournalEntry& entry);

}  // namespace analyticstest
