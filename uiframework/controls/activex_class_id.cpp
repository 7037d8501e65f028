/*
 * Resolves text to a CLSID by its first character: a brace selects the class id parser, anything
 * else the programmatic id lookup.
 */
#include "uiframework/controls/activex_class_id.h"

#include <objbase.h>
#include <wchar.h>

namespace SkinUI {

namespace {
const size_t kMaxProgIdLength = 99;
}  // namespace

bool ParseClassId(const wchar_t* text, CLSID* clsid) {
    if (clsid == nullptr) return false;
    *clsid = GUID_NULL;
    if (text == nullptr || text[0] == 0) return false;
    CLSID parsed = GUID_NULL;
    HRESULT hr = E_FAIL;
    if (text[0] == L'{') {
        // CLSIDFromString reads a text of any length; a class id text has 38.
        if (wcslen(text) != 38) return false;
        hr = ::CLSIDFromString(text, &parsed);
    } else {
        wchar_t progId[kMaxProgIdLength + 1] = {};
        // Copies at most 99 characters into 100 zeroed ones, so the last stays the terminator that
        // wcsncpy omits for longer text.
        wcsncpy(progId, text, kMaxProgIdLength);
        hr = ::CLSIDFromProgID(progId, &parsed);
    }
    if (FAILED(hr) || parsed == GUID_NULL) return false;
    *clsid = parsed;
    return true;
}

}  // namespace SkinUI
