#pragma once
// Whether this program runs elevated (with administrator rights it was given
// at its start). The one place that decides it, so that what an elevated
// program may start itself is judged the same way everywhere, and so that
// tests can say which kind of run they stand for.
#include <windows.h>

// True when the process token is elevated (TokenElevation), and when that
// cannot be read: the program is built to run elevated, and the judgements
// that depend on this answer are the stricter for it.
bool IsRunningElevated();

// The same reading for any token opened with TOKEN_QUERY: true when it is
// elevated or cannot be read.
bool IsTokenElevated(HANDLE token);

// For tests: what IsRunningElevated answers from now on.
enum class ElevationAnswer { Token, Elevated, NotElevated };
void SetElevationAnswer(ElevationAnswer answer);
