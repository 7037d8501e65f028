#pragma once
// Checks on host and address texts before they go into URLs or resolve lists.
#include <string>

// Strict dotted IPv4 text: four decimal numbers 0-255 without signs, blanks or
// leading zeros ("010" is octal to some parsers, so it is refused).
bool IsDottedIPv4(const std::string& text);

// A host name made only of letters, digits, ".", "-" and "_", not empty: safe
// to place in a URL's query or host part without escaping.
bool IsPlainHostName(const std::string& text);
