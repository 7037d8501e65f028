/*
 * Searches for " - " plus the message and accepts a hit only where the text ends or a line break
 * follows, otherwise searches on.
 */
#include "tests/installer/mgr/support/log_lines.h"

namespace testsupport {

bool HasLogLine(const std::string& logText, const std::string& message) {
    const std::string marked = " - " + message;
    for (size_t at = logText.find(marked); at != std::string::npos; at = logText.find(marked, at + 1)) {
        const size_t end = at + marked.size();
        if (end == logText.size() || logText[end] == '\n' || logText.compare(end, 2, "\r\n") == 0) return true;
    }
    return false;
}

}  // namespace testsupport
