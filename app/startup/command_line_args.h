#pragma once
// The program's KEY=VALUE arguments, read as wide text: a value that the
// ANSI code page cannot spell (a host language "日本語") arrives intact.
#include <map>
#include <string>

using CommandLineArgs = std::map<std::wstring, std::wstring>;

// The program's own command line (GetCommandLineW), split.
CommandLineArgs ReadCommandLineArgs();
// A command line split as the shell splits it, each argument at its first
// "=" (no "=": a key with an empty value; a later key wins).
CommandLineArgs SplitCommandLineArgs(const std::wstring& commandLine);

// The value of a key; empty when the key is absent.
std::wstring ArgValue(const CommandLineArgs& args, const std::wstring& key);
// The hidden companion instance: OnlyForkInstallDependent is exactly "1".
bool IsForkInstance(const CommandLineArgs& args);
