#pragma once
// The road of one run as the main window takes it, without the window: its
// start-up values, the prepare thread, the install click with its checks, the
// download and install threads, the success with the product start and the
// pages, and the closing sequence with the end-of-run reports, each calling
// IxoMgr in the window's order and from a thread of its own as the window's
// threads do. An ordinary start, a resumed one (Status "1" in the run-config
// file) and the fork instance's hidden one take their own ways, as in the
// window. The user's part is
// fixed: the agreement is given, the language kept, the install folder the
// one named, every question answered with the main button.
#include <string>

#include "installer/ixo_mgr.h"
#include "installer/lang_table.h"

enum class RoadEnd {
    kInstalled,  // every task installed; the product start and the pages followed
    kFailed,     // a download or an installer failed for good
    kStopped,    // the run ended before its installation (a check refused it, a cancel)
};

// Called after IxoMgr::LoadLocalXml and ReadRunConfig, with the strings
// loaded; returns once the closing sequence has run.
RoadEnd RunWindowRoad(IxoMgr& mgr, LangTable& languages, const std::wstring& chosenInstallPath);
