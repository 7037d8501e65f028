#pragma once
// The skin archive as the installer carries it: resource 133 of type
// "ZIPRES" in the running program (every test program links the program's
// resources), its entries read through the framework's zip layer and its
// layouts through the framework's skin parser.
#include <map>
#include <string>
#include <vector>

namespace skintest {

// The six layouts the installer's windows are built from.
extern const wchar_t* const kSkinFiles[6];

// A name or text for a failure message (ASCII kept, the rest cut to a byte).
std::string Narrow(const std::wstring& text);

// One element of a layout, flattened: its tag and its attributes as written
// (names lower-cased, since the framework compares them without case).
struct SkinElement {
    std::wstring tag;
    std::map<std::wstring, std::wstring> attributes;
    std::wstring Attribute(const std::wstring& name) const;
};

// The embedded archive. Null data when the program carries no skin.
struct SkinResource {
    const void* data = nullptr;
    unsigned long size = 0;
};
SkinResource FindEmbeddedSkin();

// The bytes of an entry of the embedded archive; false when it is missing.
bool ReadSkinEntry(const std::wstring& name, std::string* bytes);

// The names of every entry of the embedded archive.
std::vector<std::wstring> SkinEntryNames();

// Every element of the layout, in document order; false (with the parser's
// message in error) when the entry is missing or does not parse.
bool ReadLayout(const std::wstring& file, std::vector<SkinElement>* elements, std::wstring* error);

// The image files a description names: "file='x.png' corner='...'" or a
// bare "x.png". Empty when it names none.
std::wstring ImageFileOf(const std::wstring& description);

}  // namespace skintest
