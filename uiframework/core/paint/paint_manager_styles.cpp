// The paint manager's named styles and control-class default attributes:
// attribute lists kept as texts, own set first, then the shared set.
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

namespace {

// Keeps attribute texts by name in two maps and looks a name up in the window's own set before the
// shared one. Each text is a heap-allocated CUIString that the map holds as a plain pointer, so
// replacing or removing an entry must also delete its string, and a pointer from a getter should
// not be kept beyond that. Duplicates are treated differently: a style keeps its first text, a
// control class takes the latest.
const wchar_t* FindText(const CStdStringPtrMap& own, const CStdStringPtrMap& shared, const wchar_t* key) {
    if (!key) return nullptr;
    const CUIString* text = static_cast<const CUIString*>(own.FindIfAny(key));
    if (!text) text = static_cast<const CUIString*>(shared.FindIfAny(key));
    return text ? text->GetData() : nullptr;
}

// The strings go first, as the map knows them only as void pointers; emptying it afterwards leaves
// no entry pointing at freed text.
void FreeTexts(CStdStringPtrMap& map) {
    map.Walk([](const wchar_t*, void* value) {
        delete static_cast<CUIString*>(value);
        return false;
    });
    map.RemoveAll();
}

}  // namespace

void CPaintManagerUI::AddStyle(const wchar_t* name, const wchar_t* value, bool shared) {
    if (!name || !*name) return;
    CUIString* copy = new CUIString(value);
    // The first style of a name stays.
    if (!StoreSet(shared).styles.Insert(name, copy)) delete copy;
}

const wchar_t* CPaintManagerUI::GetStyle(const wchar_t* name) const {
    return FindText(m_ResInfo.styles, GetSharedResources().styles, name);
}

void CPaintManagerUI::AddDefaultAttributes(const wchar_t* className, const wchar_t* attributes, bool shared) {
    if (!className || !*className) return;
    CStdStringPtrMap& map = StoreSet(shared).attributes;
    CUIString* copy = new CUIString(attributes);
    // Set returns the value it displaced, or the new copy itself if it was not stored, so the
    // comparison tells which string to delete.
    void* old = map.Set(className, copy);
    if (old == copy) {  // nowhere to store it
        delete copy;
        return;
    }
    delete static_cast<CUIString*>(old);
}

const wchar_t* CPaintManagerUI::GetDefaultAttributes(const wchar_t* className) const {
    return FindText(m_ResInfo.attributes, GetSharedResources().attributes, className);
}

void CPaintManagerUI::RemoveAllStyles(bool shared) {
    FreeTexts(shared ? GetSharedResources().styles : m_ResInfo.styles);
}

void CPaintManagerUI::RemoveAllDefaultAttributes(bool shared) {
    FreeTexts(shared ? GetSharedResources().attributes : m_ResInfo.attributes);
}

}  // namespace SkinUI
