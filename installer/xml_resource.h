#pragma once
// The XML resources the program carries (type "XML": 106 the product
// configuration, 131 the language strings), read from the running program.
// Tests replace a resource's text, or make it missing, for the whole process
// until they clear the replacement.
#include <string>

enum class XmlResourceStatus {
    Found,
    NotFound, // no resource of that id, or it cannot be loaded
    Empty,    // found, but without data
};

// The resource's bytes as stored (UTF-8); text is set only when Found.
XmlResourceStatus ReadXmlResource(int id, std::string& text);

// From now on ReadXmlResource(id) answers text (Found, or Empty for "").
void ReplaceXmlResource(int id, const std::string& text);
// From now on ReadXmlResource(id) answers NotFound.
void HideXmlResource(int id);
// Back to the program's own resource.
void RestoreXmlResource(int id);
