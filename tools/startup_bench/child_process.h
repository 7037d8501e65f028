#pragma once
// Starting the programs that the start-up benchmark measures: each run gets a
// temporary folder of its own, so that it starts without the logs and staging
// files of earlier runs and its own log lines can be counted afterwards.
#include <windows.h>

#include <string>
#include <vector>

namespace startupbench {

// The words joined into one command line, each quoted as the C runtime's
// argument split expects.
std::wstring JoinCommandLine(const std::vector<std::wstring>& words);

// Starts the command line with TEMP and TMP pointing at tempFolder (the
// inherited values when it is empty). The caller closes both handles.
bool StartChild(const std::wstring& commandLine, const std::wstring& tempFolder, PROCESS_INFORMATION& process);

}  // namespace startupbench
