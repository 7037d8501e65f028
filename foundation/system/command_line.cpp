/*
 * Turns a command line into key and value pairs, using the shell's own quoting rules.
 */
#include "foundation/system/command_line.h"

#include <windows.h>
#include <shellapi.h>

bool ParseCommandLine(const std::wstring& commandLine, std::map<std::wstring, std::wstring>& pairs) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!arguments) return true;
    for (int i = 0; i < count; ++i) {
        std::wstring argument = arguments[i];
        size_t equals = argument.find(L'=');
        if (equals == std::wstring::npos) {
            pairs[argument] = std::wstring();
        } else {
            // Later equals signs stay in the value: "A=b=c" gives key "A" and value "b=c".
            pairs[argument.substr(0, equals)] = argument.substr(equals + 1);
        }
    }
    LocalFree(arguments);
    return true;
}
