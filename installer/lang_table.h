#pragma once
// LangTable: the installer's user-interface strings (the program's XML
// resource 131) and the languages it can hand to product installers. WinMain
// owns the program's table and loads it on the UI thread before any window
// exists; the main window keeps its address and hands it to the dialogs,
// which read it from their own threads. Reads never change the table, and
// every member that can change is read and written under one lock.
#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

// One language the installers understand.
struct LangInfo {
    std::wstring nativeName;  // as the language combo shows it
    std::wstring code;        // three to five letters: "/LANG=", HostLang, analytics
};

class LangTable {
public:
    // Current language "English", then the user's locale through InitLangCode.
    LangTable();
    LangTable(const LangTable&) = delete;
    LangTable& operator=(const LangTable&) = delete;

    // Preselects the language of the user's locale. False, "English" kept,
    // when the locale has no record.
    bool InitLangCode();

    // Reads the strings of resource 131. Unless the brand is Talvenor (in any
    // case), every "Talvenor" in a text becomes the brand as given. False,
    // strings unchanged, when the resource is missing or empty, cannot be
    // parsed, or has no <Lang> root.
    bool loadLangXML(const std::wstring& brand);

    // The text of the key; the key itself when the text is missing or empty.
    std::wstring GetString(const std::wstring& key) const;
    // The text of the key; "" when missing.
    std::wstring GetStringOrEmpty(const std::wstring& key) const;

    // The code of the first language whose native name equals the name
    // exactly; "ENG" when none does.
    std::wstring GetLangCode(const std::wstring& nativeName) const;

    // The 21 languages in combo order; fixed for the table's life.
    const std::vector<LangInfo>& GetLangInfos() const { return m_langs; }

    // The language preselected in the combo (the UI thread sets it when the
    // user picks one; the download thread reads it).
    std::wstring GetCurLangName() const;
    void SetCurLangName(const std::wstring& nativeName);

private:
    const std::vector<LangInfo> m_langs;
    mutable std::shared_mutex m_lock;  // guards the two members below
    std::wstring m_curLangName;
    std::map<std::wstring, std::wstring> m_strings;
};

// The language code analytics starts with: "ENG".
std::string GetDefaultLangCode();
