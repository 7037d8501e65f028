/*
 * Turns result numbers into English text. Codes that run without gaps index an array directly
 * after a range check, the sparse ShellExecute codes are searched in a table of pairs, and curl
 * codes are passed on to libcurl. The arrays depend on position: an entry added or removed in the
 * middle shifts the text of each later code.
 */
#include "foundation/system/error_texts.h"

#include <curl/curl.h>

namespace {

struct CodeText {
    int code;
    const char* text;
};

const char kUnknownError[] = "Unknown error";

// Indexed by the code itself.
const char* const kDownloadErrorTexts[] = {
    "",                                 // 0
    "Already downloaded",               // 1
    "Connection failed",                // 2
    "Receive failed",                   // 3
    "Send failed",                      // 4
    "Get site information failed",      // 5
    "Download task allocation failed",  // 6
    "Buffer error",                     // 7
    "Parameter error",                  // 8
    "File operation failed",            // 9
    "Insufficient disk space",          // 10
    "MD5 verification failed",          // 11
    "File size error",                  // 12
    "User canceled",                    // 13
    "Download failed",                  // 14
    "Unknown error",                    // 15
    "End event error",                  // 16
    "Save path error",                  // 17
    "PID error",                        // 18
    "URL error",                        // 19
    "URL parsing error",                // 20
    "Thread creation error",            // 21
    "Timeout",                          // 22
    "SSL verification failed",          // 23
    "DNS resolve failed",               // 24
    "Too many redirects",               // 25
    "Server closed connection",         // 26
};

// Codes with gaps between them, so each entry carries its own number and the order does not
// matter.
const CodeText kShellExecuteErrorTexts[] = {
    {0, "The operating system is out of memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "Access denied."},
    {8, "There was not enough memory to complete the operation."},
    {26, "A sharing violation occurred."},
    {27, "File association information is incomplete or invalid."},
    {28, "The DDE transaction could not be completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
    {31, "There is no application associated with the given file name extension."},
    {32, "The dynamic-link library was not found."},
};

// Indexed by the exit code itself.
const char* const kSetupExitCodeTexts[] = {
    "",
    "Setup failed to initialize.",
    "The user clicked Cancel in the wizard before the actual installation started, or chose \"No\" on the "
    "opening \"This will install...\" message box.",
    "A fatal error occurred while preparing to move to the next installation phase.",
    "A fatal error occurred during the actual installation process.",
    "The user clicked Cancel during the actual installation process, or chose Abort at an Abort-Retry-Ignore box.",
    "The Setup process was forcefully terminated by the debugger.",
    "The Preparing to Install stage determined that Setup cannot proceed with installation.",
    "The Preparing to Install stage determined that Setup cannot proceed with installation, and that the system "
    "needs to be restarted in order to correct the problem.",
};

// The highest code handed to libcurl; larger numbers get the generic text even if the linked
// library knows them.
const int kLastCurlCode = 92;

// Takes the array by reference, so passing a plain pointer does not compile. The int result lets
// the signed codes be compared without a signed/unsigned mix.
template <typename T, size_t N>
constexpr int CountOf(const T (&)[N]) {
    return static_cast<int>(N);
}

}  // namespace

std::string GetDownloadErrorText(int code) {
    // The table has 27 entries, so 26 is the last valid index and DOWNLOAD_OTHER_TRANSFER_ERROR
    // (27) ends up here. The negative test must come before the indexing.
    if (code < 0 || code >= CountOf(kDownloadErrorTexts)) return kUnknownError;
    return kDownloadErrorTexts[code];
}

std::string GetShellExecuteErrorText(int result) {
    // ShellExecute reports success as a value above 32, so 0 is a failure here, unlike in the
    // other lookups. For example, 33 gives empty text, 31 finds its entry, and 1 has none and
    // falls through to the generic text.
    if (result > 32) return std::string();
    for (const CodeText& entry : kShellExecuteErrorTexts) {
        if (entry.code == result) return entry.text;
    }
    return kUnknownError;
}

std::string GetSetupExitCodeText(int exitCode) {
    if (exitCode < 0) return "Installer failed to launch (process not created).";
    // The table covers 0 to 8, so an exit code of 9 is the first without a text.
    if (exitCode >= CountOf(kSetupExitCodeTexts)) return "Unknown error code.";
    return kSetupExitCodeTexts[exitCode];
}

std::string GetCurlErrorText(int code) {
    if (code == 0) return std::string();
    // Checked before the cast, so only numbers from 1 to 92 are turned into a CURLcode.
    if (code < 0 || code > kLastCurlCode) return kUnknownError;
    return curl_easy_strerror(static_cast<CURLcode>(code));
}
