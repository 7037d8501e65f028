#pragma once
// CResourceRegistry: the process-wide registry of skin resources: image ids
// and skin-file ids mapped to paths (filled from an XML resource list of
// <Image id path> and <Xml id path> elements), and text ids resolved to
// texts. Created on first use and never freed; UI thread.
#include <windows.h>

#include "uiframework/core/base/string_ptr_map.h"
#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/markup/skin_xml.h"

namespace SkinUI {

// Answers text ids with texts (the registry caches the answers).
class IQueryControlText {
public:
    virtual ~IQueryControlText() {}
    virtual const wchar_t* QueryControlText(const wchar_t* id, const wchar_t* param) = 0;
};

class CResourceRegistry {
public:
    static CResourceRegistry* GetInstance();

    // The framework uses the instance above; tests make their own.
    CResourceRegistry();
    ~CResourceRegistry();
    CResourceRegistry(const CResourceRegistry&) = delete;
    CResourceRegistry& operator=(const CResourceRegistry&) = delete;

    // Reads a resource list: a numeric id (MAKEINTRESOURCE) is a module
    // resource of the given type in the resource module, parsed as UTF-8; a
    // text starting with "<" is the list itself; any other text names a skin
    // file. 1 when it was read (its entries then registered), else 0 with the
    // maps unchanged.
    int LoadResource(const wchar_t* nameOrId, const wchar_t* type);

    // The registered path, or null.
    const wchar_t* GetImagePath(const wchar_t* id);
    const wchar_t* GetXmlPath(const wchar_t* id);

    // A null id: the empty text; a cached id: its text; with a text-query
    // callback its answer (cached); otherwise the id itself.
    CUIString GetText(const wchar_t* id, const wchar_t* param = nullptr);
    void SetTextQueryCallback(IQueryControlText* callback) { m_pQueryText = callback; }

    const CSkinXml& GetMarkup() const { return m_xml; }

private:
    // Registers every Image and Xml element under node in document order,
    // descending into elements that have children (those are not registered
    // themselves). Any depth of nesting.
    void LoadResourceNodes(CSkinXmlNode node);
    // Registers one childless element when it is an Image or Xml with both an
    // id and a path and the id is new in its map.
    void RegisterResourceNode(CSkinXmlNode& node);
    static void FreeTexts(CStdStringPtrMap& map);

    CStdStringPtrMap m_mTextResourceHashMap;  // id -> CUIString*
    IQueryControlText* m_pQueryText;
    CStdStringPtrMap m_mImageHashMap;         // id -> CUIString* path
    CStdStringPtrMap m_mXmlHashMap;           // id -> CUIString* path
    CSkinXml m_xml;
};

}  // namespace SkinUI
