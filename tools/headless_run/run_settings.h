#pragma once
// The run folder of a headless run: what the test world names before the
// driver starts. The folder holds
//   product.xml   the product configuration, in place of the program's resource 106;
//   settings.txt  UTF-8 KEY=VALUE lines (blank lines and lines starting with
//                 "#" are skipped), every key below exactly once:
//     api_primary, api_fallback  the web API's two bases (https://host:port[/path])
//     prodweb                    the product-web host's base (track ids)
//     analytics_host, analytics_port  the analytics collector
//     doh1, doh2                 the two DNS-over-HTTPS resolvers
//     ca_file                    the CA file every checked HTTPS server must chain to
//     app_paths_key              the HKLM key (ending in "\") holding the browsers' App Paths
//     drive                      the folder that stands for the machine's one fixed drive
//     install_path               the install folder the user picks on an ordinary start
//   and at most once, when the run wants it:
//     system_drive               the folder that stands for a second fixed drive,
//                                the one that holds the Windows folder; without
//                                it the Windows folder is the machine's
// Nothing of a run folder is changed while it is read.
#include <string>

struct RunSettings {
    std::wstring runFolder;  // ends in a backslash
    std::string productXml;  // the bytes of product.xml
    std::string apiPrimary;
    std::string apiFallback;
    std::string prodweb;
    std::string analyticsHost;
    int analyticsPort = 0;
    std::string doh1;
    std::string doh2;
    std::wstring caFile;
    std::wstring appPathsKey;
    std::wstring drive;        // ends in a backslash
    std::wstring installPath;  // ends in a backslash
    std::wstring systemDrive;  // ends in a backslash; empty: the machine's
};

// Reads the run folder; false with a description in error when a file is
// missing or unreadable, a line is no KEY=VALUE, a key is unknown, repeated
// or missing, or a value is empty or malformed.
bool ReadRunSettings(const std::wstring& runFolder, RunSettings& settings, std::string& error);

// Points the process's hosts, resolvers, CA file and browser registrations at
// the run's: called once, before any request.
void ApplyHostSettings(const RunSettings& settings);
