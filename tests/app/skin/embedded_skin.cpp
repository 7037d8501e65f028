/*
 * Finds the skin archive in the program's own resources, unpacks entries from it and turns a
 * layout's markup into a flat list of elements. ReadLayout builds on ReadSkinEntry, which shares
 * one archive handle with SkinEntryNames; that handle is opened at the first use.
 */
#include "tests/app/skin/embedded_skin.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "uiframework/core/markup/skin_xml.h"
#include "uiframework/core/resources/zip_archive.h"

namespace skintest {
namespace {

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// The archive opened once for the program's life, as the installer keeps it.
SkinUI::ZipHandle* Archive() {
    // The initialiser runs once, so a failure is remembered too: every later call then gets null,
    // which the callers check for.
    static SkinUI::ZipHandle* zip = [] {
        const SkinResource skin = FindEmbeddedSkin();
        return skin.data != nullptr ? SkinUI::OpenZipFromMemory(skin.data, skin.size, nullptr) : nullptr;
    }();
    return zip;
}

// Lists each element before its children and its children before its next sibling: a holding b and
// c, followed by d, gives a, b, c, d. The depth is not kept.
void Flatten(SkinUI::CSkinXmlNode node, std::vector<SkinElement>* out) {
    for (; node.IsValid(); node = node.GetSibling()) {
        SkinElement element;
        element.tag = node.GetName();
        const int count = node.GetAttributeCount();
        // Names are stored in lower case because Attribute looks them up that way; of two that
        // differ only in case, the later one wins.
        for (int i = 0; i < count; ++i)
            element.attributes[Lower(node.GetAttributeName(i))] = node.GetAttributeValue(i);
        out->push_back(element);
        if (node.HasChildren()) Flatten(node.GetChild(), out);
    }
}

}  // namespace

const wchar_t* const kSkinFiles[6] = {L"skin.xml",       L"installconfirm.xml", L"mask.xml",
                                      L"messagebox.xml", L"privacybox.xml",     L"redeembox.xml"};

// For ASCII text only: each wide character is cut to one char, without any encoding.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A missing attribute and an empty one both give an empty string.
std::wstring SkinElement::Attribute(const std::wstring& name) const {
    const auto found = attributes.find(Lower(name));
    return found != attributes.end() ? found->second : std::wstring();
}

SkinResource FindEmbeddedSkin() {
    SkinResource skin;
    HRSRC info = ::FindResourceW(nullptr, MAKEINTRESOURCEW(133), L"ZIPRES");
    if (info == nullptr) return skin;
    HGLOBAL loaded = ::LoadResource(nullptr, info);
    skin.data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    // The size is asked for only once the data is there, so null data goes with size 0. Resource
    // memory belongs to the module and is not freed.
    skin.size = skin.data != nullptr ? ::SizeofResource(nullptr, info) : 0;
    return skin;
}

bool ReadSkinEntry(const std::wstring& name, std::string* bytes) {
    SkinUI::ZipHandle* zip = Archive();
    if (zip == nullptr) return false;
    int index = -1;
    SkinUI::ZipEntryInfo entry;
    if (SkinUI::FindZipItem(zip, name.c_str(), true, &index, &entry) != 0 || index < 0) return false;
    bytes->assign(static_cast<size_t>(entry.uncompressedSize), '\0');
    // An empty entry counts as read; there is no buffer to unpack into.
    if (bytes->empty()) return true;
    const unsigned result = SkinUI::UnzipItem(zip, index, &(*bytes)[0], static_cast<unsigned>(bytes->size()));
    return result == 0 || result == 0x600;
}

std::vector<std::wstring> SkinEntryNames() {
    std::vector<std::wstring> names;
    SkinUI::ZipHandle* zip = Archive();
    if (zip == nullptr) return names;
    SkinUI::ZipEntryInfo entry;
    // Index -1 asks about the archive as a whole, and the index that comes back is the number of
    // entries.
    if (SkinUI::GetZipItem(zip, -1, &entry) != 0) return names;
    const int count = entry.index;
    for (int i = 0; i < count; ++i) {
        if (SkinUI::GetZipItem(zip, i, &entry) == 0) names.push_back(entry.name);
    }
    return names;
}

// Appends to the list without clearing it; the error is written only on failure.
bool ReadLayout(const std::wstring& file, std::vector<SkinElement>* elements, std::wstring* error) {
    std::string bytes;
    if (!ReadSkinEntry(file, &bytes)) {
        *error = L"not in the archive";
        return false;
    }
    SkinUI::CSkinXml markup;
    if (!markup.LoadFromMem(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()))) {
        *error = std::wstring(markup.GetLastErrorMessage()) + L" at " + markup.GetLastErrorLocation();
        return false;
    }
    Flatten(markup.GetRoot(), elements);
    return true;
}

// "file='a.png' x='1'" gives a.png: the key ends at 6 and the closing quote is at 11, so five
// characters are taken. A plain "a.png" is returned whole, while "x='1'" or an unclosed quote
// gives an empty string.
std::wstring ImageFileOf(const std::wstring& description) {
    const std::wstring key = L"file='";
    const size_t at = description.find(key);
    if (at == std::wstring::npos) {
        // A bare file name: no key='value' pairs at all.
        return description.find(L'=') == std::wstring::npos ? description : std::wstring();
    }
    const size_t start = at + key.size();
    const size_t end = description.find(L'\'', start);
    return end == std::wstring::npos ? std::wstring() : description.substr(start, end - start);
}

}  // namespace skintest
