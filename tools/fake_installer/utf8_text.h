#pragma once
// UTF-8 for what the fake installer writes to its logs.
#include <string>

std::string ToUtf8(const std::wstring& text);
