#pragma once
// The staging file of unsent analytics records: one JSON object per line.
// It is always replaced whole (written to a new file that then takes the old
// one's place), so a crash while writing leaves the old records; a line torn
// anyway (by an older writer) is skipped by the reader. Instances of the
// program that read and replace the same file take its StagingFileLock
// around each read-then-replace, so neither sees the other half done and a
// reader never holds off a replacement. The file lies in the program's own
// folder and is reached only as a plain file there (plain_file.h): a link at
// its name is neither read nor replaced. An empty path reads and writes
// nothing.
#include <string>
#include <vector>

#include "foundation/system/named_lock.h"

namespace analytics_sdk {

// A named mutex, one per staging path, shared by every process. Waits up to
// five seconds; a holder that died leaves it to the next (the file is whole
// either way). Without it the work goes on unguarded.
class StagingFileLock {
public:
    explicit StagingFileLock(const std::wstring& path);

private:
    static std::wstring NameOf(const std::wstring& path);

    NamedLock m_lock;
};

// The lines of the file that start with "{" and end with "}", in file order;
// empty when the file is missing or unreadable.
std::vector<std::string> ReadStagingRecords(const std::wstring& path);

// Replaces the file by one holding the records, each followed by a line feed.
// False (logged) when the new file cannot be written or cannot take the old
// one's place; the old file is then left as it was.
bool ReplaceStagingFile(const std::wstring& path, const std::vector<std::string>& records);

// Adds the records staged in the file at from (left by an earlier run in a
// folder that is about to be removed) to the file at to, after what that
// holds, keeping the newest limit records; under to's StagingFileLock. True
// when from holds no record or they now lie in to; the file at from is left
// as it was.
bool CarryOverStagingFile(const std::wstring& from, const std::wstring& to, size_t limit);

}  // namespace analytics_sdk
