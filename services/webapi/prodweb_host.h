#pragma once
// The base address of the maker's product-web host, which hands out the run's
// track id: "https://host[:port][/path]" without a trailing slash. A build
// names it with the CMake cache value IXO_PRODWEB_BASE; a test run points it
// at the local substitute with SetProductWebBase before its first request.
#include <string>

// UTF-8 text; the getter returns a copy, so a change never tears a request.
void SetProductWebBase(const std::string& base);
std::string GetProductWebBase();
