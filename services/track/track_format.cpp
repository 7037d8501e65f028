/*
 * Turns track statistics into the short codes and lists that the report carries. A state code is a
 * fixed prefix, 10 for download or 20 for install, followed by the outcome. The download state and
 * the bound-product lists read the shared records at the moment of the call, so a caller must hold
 * neither g_trackValueLock nor g_bindTaskLock: both are plain mutexes that a thread cannot take
 * twice.
 */
#include "services/track/track_format.h"

#include <cstdio>
#include <mutex>

#include "foundation/system/text_convert.h"
#include "services/track/track_records.h"

std::string FormatCdnList(const std::map<std::wstring, int>& counts) {
    if (counts.empty())
        return "-";
    std::wstring list;
    bool first = true;
    for (const auto& entry : counts) {
        if (!first)
            list += L",";
        first = false;
        list += entry.first;
    }
    return UnicodeToAnsi(list);
}

// The stored closetype and resumedown also decide the result, so equal arguments can give
// different codes.
std::string FormatDownState(int downloadStatus, int downloadCode) {
    std::string closeType = GetTrackValue("closetype");
    std::string part;
    switch (downloadStatus) {
    case 0:
        part = closeType == "13" ? "13" : "17";
        break;
    case 1:
        part = g_crashInfo.crashed ? "16" : "15";
        break;
    case 2: {
        char text[16];
        // Pads to at least two digits, so code 7 ends up as "1007".
        std::snprintf(text, sizeof(text), "%02d", downloadCode);
        part = text;
        break;
    }
    case 3:
        part = "00";
        break;
    default:
        part = "99";
        break;
    }
    if (part.empty())
        part = "99";
    // A download resumed from the previous run, or a run the user ended after
    // its download, counts as downloaded whatever the last status says.
    if (GetTrackValue("resumedown") == "2" || closeType == "3")
        part = "00";
    return "10" + part;
}

// The installer's code matters only for status 2: 5 gives "2002", 1 gives "2001", anything else
// "2003". A status outside 1 to 3 keeps "2005".
std::string FormatInstallState(int installStatus, int installCode) {
    const char* part = "05";
    if (installStatus == 3)
        part = "00";
    else if (installStatus == 2)
        part = installCode == 5 ? "02" : installCode == 1 ? "01" : "03";
    else if (installStatus == 1)
        part = "04";
    return std::string("20") + part;
}

std::string FormatBindList(int kind) {
    std::string list;
    if (!g_isBindReport) {
        std::lock_guard<std::mutex> guard(g_bindTaskLock);
        for (const auto& entry : g_bindTasks) {
            const BindTaskStat& stat = entry.second;
            // Cleared for each product, so an unknown kind adds an empty item. The longest form,
            // an id with two 32-bit times, needs 34 characters including the terminator.
            char text[64] = {};
            switch (kind) {
            case BIND_LIST_FORCE:
                std::snprintf(text, sizeof(text), "%d,%d", entry.first, stat.force);
                break;
            case BIND_LIST_DOWNLOAD_TIME:
                std::snprintf(text, sizeof(text), "%d:%lu,%lu", entry.first,
                              static_cast<unsigned long>(stat.downloadStart),
                              static_cast<unsigned long>(stat.downloadEnd));
                break;
            case BIND_LIST_DOWNLOAD_ERROR:
                std::snprintf(text, sizeof(text), "%d,%d", entry.first, stat.downloadError);
                break;
            case BIND_LIST_INSTALL_TIME:
                std::snprintf(text, sizeof(text), "%d:%lu,%lu", entry.first,
                              static_cast<unsigned long>(stat.installStart),
                              static_cast<unsigned long>(stat.installEnd));
                break;
            case BIND_LIST_INSTALL_ERROR:
                std::snprintf(text, sizeof(text), "%d,%d", entry.first, stat.installError);
                break;
            default:
                break;
            }
            // Map keys are unique, so only the first entry goes without a separator.
            if (entry.first != g_bindTasks.begin()->first)
                list += ";";
            list += text;
        }
    }
    // A per-product report skips the loop and gets here too: its error lists read "-", its other
    // lists stay empty.
    if (list.empty() && (kind == BIND_LIST_DOWNLOAD_ERROR || kind == BIND_LIST_INSTALL_ERROR))
        return "-";
    return list;
}
