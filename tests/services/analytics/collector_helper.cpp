/*
 * Ties the analytics tests to the local server by token: the token is put into the URL path, and
 * the journal is later searched for the same text to find that test's requests. The decoded
 * records are then read from the notes of those requests.
 */
#include "tests/services/analytics/collector_helper.h"

namespace analyticstest {

std::string CollectorUrl(const std::string& token, const std::string& faults) {
    const int port = testsupport::LocalServer::Get().Port("analytics");
    // The token last, so that "id=<token>/" matches this token only.
    std::string prefix = "/x/" + (faults.empty() ? "" : faults + ",") + "id=" + token;
    return "https://localhost:" + std::to_string(port) + prefix + "/sa?project=UA_Ixo_Web";
}

std::vector<testsupport::JournalEntry> CollectorRequests(const std::string& token) {
    return testsupport::LocalServer::Get().Journal("id=" + token + "/", "analytics");
}

std::vector<std::string> RecordsOf(const testsupport::JournalEntry& entry) {
    std::vector<std::string> records;
    for (const std::string& note : entry.notes) {
        // The prefix is seven characters long, so the note "record {}" gives "{}"; notes of other
        // kinds are passed over.
        if (note.compare(0, 7, "record ") == 0) {
            records.push_back(note.substr(7));
        }
    }
    return records;
}

std::vector<std::string> CollectedRecords(const std::string& token) {
    std::vector<std::string> records;
    for (const testsupport::JournalEntry& entry : CollectorRequests(token)) {
        std::vector<std::string> some = RecordsOf(entry);
        records.insert(records.end(), some.begin(), some.end());
    }
    return records;
}

}  // namespace analyticstest
