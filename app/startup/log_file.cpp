#include "app/startup/log_file.h"

#include <windows.h>

#include <string>

#include "foundation/log/simple_log.h"
#include "foundation/system/own_temp_folder.h"
#include "foundation/system/text_convert.h"

void InitLogFile(const wchar_t* name) {
    if (g_simpleLog) return;
    const std::wstring folder = OwnTempFolder();
    // Without a folder of its own the program writes no log: an empty path
    // logs nothing and rotates nothing.
    g_simpleLog = new simpleLog(folder.empty() ? std::string() : UnicodeToAnsi(folder + name));
    simpleLog::Log();
    const std::string note = OwnTempFolderNote();
    if (!note.empty())
        g_simpleLog->Write(LOG_WARN, "[WARN] log folder=[%s], the maker's folder was refused: %s.",
                           UnicodeToAnsi(folder).c_str(), note.c_str());
}
