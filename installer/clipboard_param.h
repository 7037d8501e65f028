#pragma once
// The clipboard parameter: a text the user copied from the maker's web page,
// handed on to the product installer when it starts with the agreed keyword.
#include <string>

// The clipboard's whole ANSI text when the keyword is not empty, the clipboard
// can be opened and its text begins with the keyword; "" otherwise.
std::string GetClipboardParam(const std::string& keyword);
