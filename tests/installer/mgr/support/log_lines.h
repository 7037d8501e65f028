#pragma once
// Whole-line matches in a captured program log.
#include <string>

namespace testsupport {

// True when the log holds a line whose message (after the time stamp and
// thread id) is exactly message.
bool HasLogLine(const std::string& logText, const std::string& message);

}  // namespace testsupport
