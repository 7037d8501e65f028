/*
 * Pins the texts that four lookup functions return for numeric error codes. Three tests walk a
 * table of codes and exact texts, including gaps and values at the ends of the int range; the
 * fourth compares with libcurl's own strings. The meaning of a code depends on its function: 0 is
 * success for downloads, setup and libcurl, but a real error for ShellExecute.
 */
#include "foundation/system/error_texts.h"

#include <climits>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

// A code and the exact text expected for it; an empty text means that there is no error to report.
struct TextCase {
    int code;
    const char* text;
};

TEST(ErrorTextsTest, DownloadErrorTexts) {
    // Success gives an empty text. Negative codes, 15, and the codes from 28 up get the generic
    // text, so a new download error needs its own row here.
    const TextCase cases[] = {
        {INT_MIN, "Unknown error"},
        {-1, "Unknown error"},
        {0, ""},
        {1, "Already downloaded"},
        {2, "Connection failed"},
        {3, "Receive failed"},
        {4, "Send failed"},
        {5, "Get site information failed"},
        {6, "Download task allocation failed"},
        {7, "Buffer error"},
        {8, "Parameter error"},
        {9, "File operation failed"},
        {10, "Insufficient disk space"},
        {11, "MD5 verification failed"},
        {12, "File size error"},
        {13, "User canceled"},
        {14, "Download failed"},
        {15, "Unknown error"},
        {16, "End event error"},
        {17, "Save path error"},
        {18, "PID error"},
        {19, "URL error"},
        {20, "URL parsing error"},
        {21, "Thread creation error"},
        {22, "Timeout"},
        {23, "SSL verification failed"},
        {24, "DNS resolve failed"},
        {25, "Too many redirects"},
        {26, "Server closed connection"},
        {DOWNLOAD_OTHER_TRANSFER_ERROR, "Unknown error"},
        {28, "Unknown error"},
        {INT_MAX, "Unknown error"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the code is printed to tell which rows
    // failed.
    for (const TextCase& c : cases) EXPECT_EQ(c.text, GetDownloadErrorText(c.code)) << c.code;
}

TEST(ErrorTextsTest, ShellExecuteErrorTexts) {
    // ShellExecute reports success with a value above 32, so 33 and INT_MAX give no text while 0
    // means out of memory or resources. 1, 4 and 25 lie in gaps between the known codes and get
    // the generic text.
    const TextCase cases[] = {
        {-1, "Unknown error"},
        {0, "The operating system is out of memory or resources."},
        {1, "Unknown error"},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {4, "Unknown error"},
        {5, "Access denied."},
        {8, "There was not enough memory to complete the operation."},
        {25, "Unknown error"},
        {26, "A sharing violation occurred."},
        {27, "File association information is incomplete or invalid."},
        {28, "The DDE transaction could not be completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
        {31, "There is no application associated with the given file name extension."},
        {32, "The dynamic-link library was not found."},
        {33, ""},
        {INT_MAX, ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.text, GetShellExecuteErrorText(c.code)) << c.code;
}

TEST(ErrorTextsTest, SetupExitCodeTexts) {
    // A negative code stands for a process that was never created, and 1 to 8 have their own
    // texts. Anything tested above that, such as 9 or 1603, gets a fallback worded differently
    // from the one in the other tables.
    const TextCase cases[] = {
        {INT_MIN, "Installer failed to launch (process not created)."},
        {-5, "Installer failed to launch (process not created)."},
        {0, ""},
        {1, "Setup failed to initialize."},
        {2, "The user clicked Cancel in the wizard before the actual installation started, or chose \"No\" on the "
            "opening \"This will install...\" message box."},
        {3, "A fatal error occurred while preparing to move to the next installation phase."},
        {4, "A fatal error occurred during the actual installation process."},
        {5, "The user clicked Cancel during the actual installation process, or chose Abort at an "
            "Abort-Retry-Ignore box."},
        {6, "The Setup process was forcefully terminated by the debugger."},
        {7, "The Preparing to Install stage determined that Setup cannot proceed with installation."},
        {8, "The Preparing to Install stage determined that Setup cannot proceed with installation, and that the "
            "system needs to be restarted in order to correct the problem."},
        {9, "Unknown error code."},
        {1603, "Unknown error code."},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.text, GetSetupExitCodeText(c.code)) << c.code;
}

// libcurl's own wording for every code it may report, nothing for success, and
// the generic text beyond.
TEST(ErrorTextsTest, CurlErrorTexts) {
    EXPECT_EQ("", GetCurlErrorText(0));
    // The expected text comes from the libcurl the test is linked with, so its wording is not
    // repeated here. The bound belongs together with the 93 checked below: if the range grows,
    // both must move.
    for (int code = 1; code <= 92; ++code) {
        EXPECT_EQ(curl_easy_strerror(static_cast<CURLcode>(code)), GetCurlErrorText(code)) << code;
    }
    // The loop would also pass if both sides were empty, so one known code must have some text.
    EXPECT_NE("", GetCurlErrorText(CURLE_COULDNT_CONNECT));
    EXPECT_EQ("Unknown error", GetCurlErrorText(93));
    EXPECT_EQ("Unknown error", GetCurlErrorText(-1));
}

}  // namespace
