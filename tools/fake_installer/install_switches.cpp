/*
 * Turns a raw command line into a list of named switches. The text left by SkipProgramName is what
 * SplitArguments expects, since that puts a program name of its own in front; its arguments then
 * go to SplitInstallSwitches, and FindSwitch searches the resulting list. Nothing is kept between
 * calls.
 */
#include "tools/fake_installer/install_switches.h"

#include <windows.h>
#include <shellapi.h>

#include <cwctype>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    }
    return true;
}

}  // namespace

std::wstring SkipProgramName(const std::wstring& commandLine) {
    size_t pos = 0;
    while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
    if (pos < commandLine.size() && commandLine[pos] == L'"') {
        size_t close = commandLine.find(L'"', pos + 1);
        // An opening quote without a partner makes the whole rest of the line the program name, so
        // no arguments remain.
        pos = close == std::wstring::npos ? commandLine.size() : close + 1;
    } else {
        while (pos < commandLine.size() && !IsBlank(commandLine[pos])) ++pos;
    }
    return commandLine.substr(pos);
}

std::vector<std::wstring> SplitArguments(const std::wstring& commandLine) {
    std::vector<std::wstring> arguments;
    int count = 0;
    // An empty line would give the running program's own path as argument 0.
    LPWSTR* list = CommandLineToArgvW((L"program " + commandLine).c_str(), &count);
    if (!list) return arguments;
    // Index 0 is the word "program" added above, so an empty command line gives an empty list.
    for (int i = 1; i < count; ++i) arguments.push_back(list[i]);
    LocalFree(list);
    return arguments;
}

std::vector<InstallSwitch> SplitInstallSwitches(const std::vector<std::wstring>& arguments) {
    std::vector<InstallSwitch> switches;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != L'/') continue;
        // The first separator ends the name: "/LOG=C:\a.log" splits at index 4 and the later colon
        // stays in the value.
        const size_t end = argument.find_first_of(L"=:", 1);
        InstallSwitch item;
        item.name = argument.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
        if (end != std::wstring::npos) {
            item.value = argument.substr(end + 1);
            const bool nextIsValue = argument[end] == L':' && item.value.empty() && i + 1 < arguments.size() &&
                                     (arguments[i + 1].empty() || arguments[i + 1][0] != L'/');
            // Moving i on keeps the value from being looked at again as an argument. An empty
            // value after "=" stays empty.
            if (nextIsValue) item.value = arguments[++i];
        }
        if (!item.name.empty()) switches.push_back(item);
    }
    return switches;
}

bool FindSwitch(const std::vector<InstallSwitch>& switches, const std::wstring& name, std::wstring& value) {
    // The earliest of several equal names wins, and value is left untouched when none matches.
    for (const InstallSwitch& item : switches) {
        if (SameNoCase(item.name, name)) {
            value = item.value;
            return true;
        }
    }
    return false;
}
