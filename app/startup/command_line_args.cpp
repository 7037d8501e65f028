/*
 * Turns a command line into a map through ParseCommandLine and answers lookups on it.
 */
#include "app/startup/command_line_args.h"

#include <windows.h>

#include "foundation/system/command_line.h"

CommandLineArgs ReadCommandLineArgs() {
    return SplitCommandLineArgs(GetCommandLineW());
}

CommandLineArgs SplitCommandLineArgs(const std::wstring& commandLine) {
    CommandLineArgs args;
    ParseCommandLine(commandLine, args);
    return args;
}

std::wstring ArgValue(const CommandLineArgs& args, const std::wstring& key) {
    // A lookup through find leaves the map unchanged; an absent key and an empty value look the
    // same to the caller.
    const auto found = args.find(key);
    return found == args.end() ? std::wstring() : found->second;
}

bool IsForkInstance(const CommandLineArgs& args) {
    return ArgValue(args, L"OnlyForkInstallDependent") == L"1";
}
