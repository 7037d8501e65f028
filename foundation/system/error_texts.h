#pragma once
// The fixed English texts that the windows show and analytics events carry
// for the program's result numbers. Pure lookups; unknown numbers get a
// generic text, never an empty one, unless the number means success.
#include <string>

#include "foundation/system/download_error_code.h"

// A DownloadErrorCode: empty for 0, "Unknown error" outside 0 to 26.
std::string GetDownloadErrorText(int code);
// A ShellExecute result: empty above 32 (success), "Unknown error" for other
// failures without a text of their own.
std::string GetShellExecuteErrorText(int result);
// An installer's exit code: empty for 0, a launch failure below 0,
// "Unknown error code." for codes without a text.
std::string GetSetupExitCodeText(int exitCode);
// A libcurl result code: empty for 0, libcurl's own description for 1 to 92,
// "Unknown error" otherwise.
std::string GetCurlErrorText(int code);
