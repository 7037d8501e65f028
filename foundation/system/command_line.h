#pragma once
// The program's own command line: KEY=VALUE arguments.
#include <map>
#include <string>

// Splits the command line into arguments the way the shell does (the program
// path is the first argument) and each argument at its first "=" into key and
// value; an argument without "=" is a key with an empty value. A key that
// occurs again takes the later value. Pairs are added to the map; returns true.
bool ParseCommandLine(const std::wstring& commandLine, std::map<std::wstring, std::wstring>& pairs);
