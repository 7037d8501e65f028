/*
 * Fills two id-to-path maps from an XML resource list and answers text ids through a callback
 * whose answers are cached. LoadResource parses the list into m_xml, LoadResourceNodes walks it,
 * and RegisterResourceNode stores the entries it accepts. The maps hold untyped pointers to
 * CUIString objects that the registry owns, so FreeTexts has to delete them one by one.
 */
#include "uiframework/core/resources/resource_registry.h"

#include <cwchar>
#include <vector>

#include "uiframework/core/resources/skin_file_source.h"

namespace SkinUI {

namespace {

const int kBuckets = 83;
const int kAttributeLength = MAX_PATH;

}  // namespace

CResourceRegistry* CResourceRegistry::GetInstance() {
    // No destructor runs for this instance at exit, so path pointers handed out stay valid until
    // the process ends.
    static CResourceRegistry* instance = new CResourceRegistry();
    return instance;
}

CResourceRegistry::CResourceRegistry()
    : m_mTextResourceHashMap(kBuckets), m_pQueryText(nullptr), m_mImageHashMap(kBuckets), m_mXmlHashMap(kBuckets) {}

CResourceRegistry::~CResourceRegistry() {
    FreeTexts(m_mTextResourceHashMap);
    FreeTexts(m_mImageHashMap);
    FreeTexts(m_mXmlHashMap);
}

void CResourceRegistry::FreeTexts(CStdStringPtrMap& map) {
    // A null key marks the end of the map. Entries are removed only after the loop, because the
    // walk by index still needs them.
    for (int i = 0; const wchar_t* key = map.GetAt(i); ++i) delete static_cast<CUIString*>(map.Find(key, false));
    map.RemoveAll();
}

int CResourceRegistry::LoadResource(const wchar_t* nameOrId, const wchar_t* type) {
    if (!nameOrId) return 0;
    bool loaded = false;
    // This test must come before nameOrId[0] is read: a numeric id is not an address that can be
    // dereferenced.
    if (IS_INTRESOURCE(nameOrId)) {
        HINSTANCE module = CSkinFileSource::GetResourceModule();
        HRSRC resource = FindResourceW(module, nameOrId, type);
        if (!resource) return 0;
        HGLOBAL handle = ::LoadResource(module, resource);
        if (!handle) return 0;
        const unsigned char* data = static_cast<const unsigned char*>(LockResource(handle));
        DWORD size = SizeofResource(module, resource);
        if (!data || size == 0) return 0;
        loaded = m_xml.LoadFromMem(data, size, SKINXML_ENCODING_UTF8);
    } else if (nameOrId[0] == L'<') {
        loaded = m_xml.Load(nameOrId);
    } else {
        loaded = m_xml.LoadFromFile(nameOrId, SKINXML_ENCODING_UTF8);
    }
    if (!loaded) return 0;
    CSkinXmlNode root = m_xml.GetRoot();
    if (root.IsValid()) LoadResourceNodes(root);
    return 1;
}

void CResourceRegistry::LoadResourceNodes(CSkinXmlNode node) {
    // A depth-first walk in document order with the pending siblings kept on
    // the heap: a list may nest far deeper than the thread's stack could
    // follow by recursion. Only a sibling that exists is kept, so a plain
    // chain of single children needs no memory at all.
    std::vector<CSkinXmlNode> pending;
    CSkinXmlNode child = node.GetChild();
    for (;;) {
        if (!child.IsValid()) {
            if (pending.empty()) break;
            child = pending.back();
            pending.pop_back();
        }
        // For <a><b/><c/></a><d/> the walk keeps d, descends into a, registers b and c, then finds
        // no sibling and takes d back from pending. The sibling is fetched first because child is
        // overwritten on the way down.
        CSkinXmlNode next = child.GetSibling();
        if (child.HasChildren()) {
            if (next.IsValid()) pending.push_back(next);
            child = child.GetChild();
            continue;
        }
        RegisterResourceNode(child);
        child = next;
    }
}

void CResourceRegistry::RegisterResourceNode(CSkinXmlNode& node) {
    const wchar_t* name = node.GetName();
    CStdStringPtrMap* map = nullptr;
    if (_wcsicmp(name, L"Image") == 0) {
        map = &m_mImageHashMap;
    } else if (_wcsicmp(name, L"Xml") == 0) {
        map = &m_mXmlHashMap;
    } else {
        return;
    }
    wchar_t id[kAttributeLength];
    wchar_t path[kAttributeLength];
    if (!node.CopyAttributeValue(L"id", id, kAttributeLength)) return;
    if (!node.CopyAttributeValue(L"path", path, kAttributeLength)) return;
    CUIString* stored = new CUIString(path);
    // A refused insert leaves the new string without an owner, so it is deleted here.
    if (!map->Insert(id, stored)) delete stored;  // the first path stays
}

const wchar_t* CResourceRegistry::GetImagePath(const wchar_t* id) {
    CUIString* path = static_cast<CUIString*>(m_mImageHashMap.FindIfAny(id));
    return path ? path->GetData() : nullptr;
}

const wchar_t* CResourceRegistry::GetXmlPath(const wchar_t* id) {
    CUIString* path = static_cast<CUIString*>(m_mXmlHashMap.FindIfAny(id));
    return path ? path->GetData() : nullptr;
}

CUIString CResourceRegistry::GetText(const wchar_t* id, const wchar_t* param) {
    if (!id) return CUIString();
    CUIString* cached = static_cast<CUIString*>(m_mTextResourceHashMap.FindIfAny(id));
    // The key is the id alone: once an answer is cached, later calls with another param get that
    // same text.
    if (cached) return *cached;
    // The id is not cached here, so a callback set later is still asked about it.
    if (!m_pQueryText) return CUIString(id);
    CUIString* answer = new CUIString(m_pQueryText->QueryControlText(id, param));
    // If the map refuses the answer, the text is copied out before the heap string is deleted.
    if (!m_mTextResourceHashMap.Insert(id, answer)) {
        CUIString text(*answer);
        delete answer;
        return text;
    }
    return *answer;
}

}  // namespace SkinUI
