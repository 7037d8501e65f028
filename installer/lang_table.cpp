/*
 * Keeps the user-interface texts by key and the language preselected for the user. Construction
 * fills the fixed language rows and then tries the user's locale; loadLangXML later decodes the
 * XML resource, puts the brand into the texts and swaps the finished map in. Lookups hold the lock
 * shared, while the swap and a language change hold it alone. The language rows are const and are
 * read without it.
 */
#include "installer/lang_table.h"

#include <windows.h>

#include <mutex>

#include "foundation/log/simple_log.h"
#include "foundation/system/string_util.h"
#include "foundation/system/text_convert.h"
#include "foundation/xml/xml_document.h"
#include "installer/locale_table.h"
#include "installer/user_locale.h"
#include "installer/xml_resource.h"

namespace {

constexpr int kLangResourceId = 131;
const wchar_t kOwnBrand[] = L"Talvenor";

// GetLangCode compares these names character for character, and InitLangCode takes its name from
// the locale table, so a spelling changed here must change there too or the code falls back to
// ENG.
std::vector<LangInfo> LanguageRows()
{
    return {
        {L"English", L"ENG"},
        {L"Deutsch", L"DEU"},
        {L"Français", L"FRA"},
        {L"Italiano", L"ITA"},
        {L"Português", L"PTG"},
        {L"Español", L"ESP"},
        {L"Dutch", L"NLD"},
        // The first letter is the Latin capital P: the product configuration's
        // Languages value spells it so, and the combo filter compares exactly.
        {L"P\u0443\u0441\u0441\u043A\u0438\u0439", L"RUS"},
        {L"日本語", L"JPN"},
        {L"中文繁體", L"CHA"},
        {L"中文简体", L"CHS"},
        {L"العربية", L"ARA"},
        {L"한국어", L"KOR"},
        {L"Bahasa Indonesia", L"INA"},
        {L"Svenska", L"SWE"},
        {L"తెలుగు", L"INDTE"},
        {L"தமிழ்", L"INDTA"},
        {L"हिन्दी", L"INDHI"},
        {L"বাংলা", L"INDBN"},
        {L"मराठी", L"INDMR"},
        {L"ไทย", L"THA"},
    };
}

void Log(LogLevel level, const char* message)
{
    if (g_simpleLog)
        g_simpleLog->Write(level, "%s", message);
}

// The search goes on behind the inserted text, so a replacement that holds the pattern is not
// expanded again: "Talvenor" replaced by "Talvenor Pro" ends after one pass. The pattern must not
// be empty, or find would match without end.
void ReplaceAll(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement)
{
    for (size_t at = text.find(pattern); at != std::wstring::npos;
         at = text.find(pattern, at + replacement.size())) {
        text.replace(at, pattern.size(), replacement);
    }
}

// An empty brand would cut the maker's name out of sentences; the texts keep
// it then, as they do for our own brand.
bool KeepsOwnBrand(const std::wstring& brand)
{
    return brand.empty() || EqualsNoCase(brand, kOwnBrand);
}

// Fills strings from a <Lang> document; false when it cannot be parsed or
// has no <Lang> root.
bool ReadLangDocument(const std::wstring& text, const std::wstring& brand,
                      std::map<std::wstring, std::wstring>& strings)
{
    CXmlDocument document;
    if (!document.SetDocument(text.c_str())) {
        Log(LOG_ERROR, "[ERROR] loadLangXML, the strings cannot be parsed.");
        return false;
    }
    if (!document.FindElement(L"Lang")) {
        Log(LOG_ERROR, "[ERROR] loadLangXML, no <Lang> root.");
        return false;
    }
    document.IntoElement();
    const bool replaceBrand = !KeepsOwnBrand(brand);
    while (document.FindElement(L"item")) {
        std::wstring value = document.GetData();
        if (replaceBrand)
            ReplaceAll(value, kOwnBrand, brand);
        // The brand goes into the text only, never into the key. When a name occurs twice, the
        // later item wins.
        strings[document.GetAttribute(L"name")] = value;
    }
    return true;
}

} // namespace

LangTable::LangTable()
    : m_langs(LanguageRows()), m_curLangName(L"English")
{
    InitLangCode();
}

bool LangTable::InitLangCode()
{
    const uint32_t userLcid = GetUserLcid();
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] InitLangCode SystemDefaultLCID: %d", static_cast<int>(GetSystemDefaultLCID()));
        g_simpleLog->Write(LOG_INFO, "[INFO] InitLangCode GetUserDefaultLCID: %d", static_cast<int>(userLcid));
    }
    const int index = FindLocaleRecord(userLcid);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] InitLangCode set: %d", index);
    // A negative index has to stop here, before it reaches the array; the name set by the
    // constructor then stays.
    if (index < 0)
        return false;
    SetCurLangName(kLocaleTable[index].nativeName);
    return true;
}

bool LangTable::loadLangXML(const std::wstring& brand)
{
    Log(LOG_INFO, "[INFO] loadLangXML");
    std::string bytes;
    const XmlResourceStatus status = ReadXmlResource(kLangResourceId, bytes);
    if (status != XmlResourceStatus::Found) {
        Log(LOG_ERROR, status == XmlResourceStatus::Empty ? "[ERROR] loadLangXML, the strings resource is empty."
                                                           : "[ERROR] loadLangXML, no strings resource.");
        return false;
    }
    std::wstring text = Utf8ToWide(bytes);
    // An empty resource was already turned away above, so empty text here means that the
    // conversion failed.
    if (text.empty()) {
        Log(LOG_ERROR, "[ERROR] loadLangXML, the strings are not UTF-8.");
        return false;
    }
    // A leading byte order mark decodes to this character and is no part of the markup.
    if (text[0] == L'\uFEFF')
        text.erase(0, 1);

    // Parsed aside and swapped in whole: a bad document leaves the table as it was.
    std::map<std::wstring, std::wstring> strings;
    if (!ReadLangDocument(text, brand, strings))
        return false;
    // Taken only after parsing, so readers wait for no more than the swap. The guard is destroyed
    // before strings, which by then holds the old map, so the old texts are freed outside the
    // lock.
    std::unique_lock<std::shared_mutex> guard(m_lock);
    m_strings.swap(strings);
    return true;
}

// Dialogs ask from their own threads, so a miss must not add an entry: the
// key comes back without touching the map.
std::wstring LangTable::GetString(const std::wstring& key) const
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    auto found = m_strings.find(key);
    if (found == m_strings.end() || found->second.empty())
        return key;
    return found->second;
}

std::wstring LangTable::GetStringOrEmpty(const std::wstring& key) const
{
    // Missing and empty texts both come back as "", where GetString would give the key.
    std::shared_lock<std::shared_mutex> guard(m_lock);
    auto found = m_strings.find(key);
    return found == m_strings.end() ? std::wstring() : found->second;
}

std::wstring LangTable::GetLangCode(const std::wstring& nativeName) const
{
    for (const LangInfo& lang : m_langs) {
        if (lang.nativeName == nativeName)
            return lang.code;
    }
    return L"ENG";
}

std::wstring LangTable::GetCurLangName() const
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    return m_curLangName;
}

void LangTable::SetCurLangName(const std::wstring& nativeName)
{
    // The name is not checked against the language rows; one that matches no row makes GetLangCode
    // answer ENG.
    std::unique_lock<std::shared_mutex> guard(m_lock);
    m_curLangName = nativeName;
}

std::string GetDefaultLangCode()
{
    return "ENG";
}
