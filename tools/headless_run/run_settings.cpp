/*
 * Loads a run's settings.txt and product.xml into one checked RunSettings and hands its network
 * and registry values to process-wide setters. ReadRunSettings reads both files, lets ParseLines
 * check the keys, then converts and checks the values. The first failure ends the read and leaves
 * its description in error. ApplyHostSettings checks nothing itself, so it needs a RunSettings
 * that was read successfully.
 */
#include "tools/headless_run/run_settings.h"

#include <windows.h>

#include <cstdlib>
#include <map>
#include <set>

#include "foundation/http/http_dns_config.h"
#include "foundation/http/tls_settings.h"
#include "foundation/system/text_convert.h"
#include "installer/browsers.h"
#include "services/analytics/analytics_hosts.h"
#include "services/webapi/api_hosts.h"
#include "services/webapi/prodweb_host.h"

namespace {

// Both files are a few lines; anything larger is not a run folder's.
const DWORD kMaxFileBytes = 1 << 20;

// Serves ParseLines twice, as names it accepts and as names it demands. A new required key goes
// here and also needs its assignment in ReadRunSettings.
const char* const kKeys[] = {"api_primary", "api_fallback", "prodweb",  "analytics_host", "analytics_port",
                             "doh1",        "doh2",         "ca_file",  "app_paths_key",  "drive",
                             "install_path"};
// Keys that may be left out.
const char* const kOptionalKeys[] = {"system_drive"};

bool ReadWholeFile(const std::wstring& path, std::string& bytes, std::string& error)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open " + WideToUtf8(path) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    LARGE_INTEGER size = {};
    // A file of exactly 1048576 bytes still passes. The limit also keeps the later casts to size_t
    // and DWORD from cutting the size.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kMaxFileBytes;
    if (!ok) {
        error = WideToUtf8(path) + " is larger than " + std::to_string(kMaxFileBytes) + " bytes or unreadable";
    } else {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file succeeds without a read; the callers decide what emptiness means. A read
        // that returns fewer bytes than the size counts as a failure.
        ok = bytes.empty() || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                               read == bytes.size());
        if (!ok) error = "cannot read " + WideToUtf8(path) + " (error " + std::to_string(GetLastError()) + ")";
    }
    CloseHandle(file);
    return ok;
}

std::string Trim(const std::string& text)
{
    // Lines are split at "\n" alone, so the "\r" of a Windows line ending is removed here.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// KEY=VALUE lines into values; false with the line that is wrong.
bool ParseLines(const std::string& text, std::map<std::string, std::string>& values, std::string& error)
{
    std::set<std::string> known(std::begin(kKeys), std::end(kKeys));
    known.insert(std::begin(kOptionalKeys), std::end(kOptionalKeys));
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first line and make
    // its key unknown.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the text's end; start then passes the size and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        // Only the first "=" separates, so "prodweb=a=b" gives the value "a=b".
        const size_t equals = line.find('=');
        const std::string where = "settings.txt line " + std::to_string(number);
        if (equals == std::string::npos) {
            error = where + ": no KEY=VALUE";
            return false;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (!known.count(key)) {
            error = where + ": unknown key \"" + key + "\"";
            return false;
        }
        if (values.count(key)) {
            error = where + ": \"" + key + "\" given twice";
            return false;
        }
        if (value.empty()) {
            error = where + ": \"" + key + "\" is empty";
            return false;
        }
        values[key] = value;
    }
    for (const char* key : kKeys) {
        if (!values.count(key)) {
            error = std::string("settings.txt: \"") + key + "\" missing";
            return false;
        }
    }
    return true;
}

std::wstring WithBackslash(const std::wstring& folder)
{
    // Empty stays empty, so that a system_drive left out is not turned into "\".
    return folder.empty() || folder.back() == L'\\' ? folder : folder + L"\\";
}

// A local absolute folder "X:\...".
bool IsAbsoluteFolder(const std::wstring& path)
{
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

}  // namespace

bool ReadRunSettings(const std::wstring& runFolder, RunSettings& settings, std::string& error)
{
    // Filled locally and copied out at the end, so a failed read leaves the caller's settings
    // untouched.
    RunSettings read;
    read.runFolder = WithBackslash(runFolder);
    if (!IsAbsoluteFolder(read.runFolder)) {
        error = "the run folder must be an absolute path: " + WideToUtf8(runFolder);
        return false;
    }
    std::string text;
    std::map<std::string, std::string> values;
    if (!ReadWholeFile(read.runFolder + L"settings.txt", text, error) || !ParseLines(text, values, error) ||
        !ReadWholeFile(read.runFolder + L"product.xml", read.productXml, error))
        return false;
    if (read.productXml.empty()) {
        error = "product.xml is empty";
        return false;
    }

    char* end = nullptr;
    const long port = std::strtol(values["analytics_port"].c_str(), &end, 10);
    // The whole value must be digits that strtol consumes: "443x" stops at "x" and is refused, as
    // are "0" and "70000". A number too large for long comes back as its maximum and fails the
    // range check too.
    if (!end || *end != '\0' || port <= 0 || port > 65535) {
        error = "settings.txt: analytics_port \"" + values["analytics_port"] + "\" is no port number";
        return false;
    }
    read.apiPrimary = values["api_primary"];
    read.apiFallback = values["api_fallback"];
    read.prodweb = values["prodweb"];
    read.analyticsHost = values["analytics_host"];
    read.analyticsPort = static_cast<int>(port);
    read.doh1 = values["doh1"];
    read.doh2 = values["doh2"];
    read.caFile = Utf8ToWide(values["ca_file"]);
    read.appPathsKey = WithBackslash(Utf8ToWide(values["app_paths_key"]));
    read.drive = WithBackslash(Utf8ToWide(values["drive"]));
    read.installPath = WithBackslash(Utf8ToWide(values["install_path"]));
    // When the key was left out, the map lookup yields an empty string, which stays empty through
    // both conversions.
    read.systemDrive = WithBackslash(Utf8ToWide(values["system_drive"]));
    for (const std::wstring* folder : {&read.drive, &read.installPath, &read.systemDrive}) {
        // Compares addresses, not text: only system_drive may be empty, while an empty drive or
        // install_path would still be refused.
        if (folder == &read.systemDrive && folder->empty()) continue;
        if (!IsAbsoluteFolder(*folder)) {
            error = "settings.txt: \"" + WideToUtf8(*folder) + "\" is no absolute folder";
            return false;
        }
    }
    settings = read;
    return true;
}

void ApplyHostSettings(const RunSettings& settings)
{
    SetHttpCaFile(settings.caFile);
    SetApiHosts(settings.apiPrimary, settings.apiFallback);
    SetProductWebBase(settings.prodweb);
    SetAnalyticsHosts(settings.analyticsHost, settings.analyticsHost, settings.analyticsPort);
    SetHttpDnsResolvers(settings.doh1, settings.doh2);
    SetAppPathsKey(settings.appPathsKey);
}
