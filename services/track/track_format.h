#pragma once
// The texts of the track report that are derived from the statistics rather
// than stored: the CDN lists, the download and install states and the lists
// of the bound products.
#include <map>
#include <string>

// The keys in map order separated by ",", in ANSI; "-" for an empty map.
std::string FormatCdnList(const std::map<std::wstring, int>& counts);

// "10" + two digits for the download status (0 not started, 1 downloading,
// 2 failed with downloadCode, 3 downloaded), read together with closetype,
// resumedown and the crash record.
std::string FormatDownState(int downloadStatus, int downloadCode);

// "20" + two digits for the install status and the installer's code.
std::string FormatInstallState(int installStatus, int installCode);

// The bound products' statistics, separated by ";" (empty while the report is
// per bound product):
enum BindListKind {
    BIND_LIST_FORCE = 0,          // "id,force"
    BIND_LIST_DOWNLOAD_TIME = 1,  // "id:start,end"
    BIND_LIST_DOWNLOAD_ERROR = 2, // "id,error"; "-" when empty
    BIND_LIST_INSTALL_TIME = 3,   // "id:start,end"
    BIND_LIST_INSTALL_ERROR = 4,  // "id,error"; "-" when empty
};
std::string FormatBindList(int kind);
