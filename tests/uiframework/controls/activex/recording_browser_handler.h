/*
 * Turns browser callbacks into text so that a test can compare a whole run of events with one
 * expected list. Each override formats its arguments, mostly through VariantText, and passes the
 * line with its sender to Add, which appends it and checks the sender. Tests read lines in order
 * of arrival or ask Has for a prefix. Clearing lines between steps leaves statusCode and
 * sourcesMatch as they were, and no method here sets sourcesMatch back to true, so one wrong
 * sender shows until the end.
 */
#pragma once
// An event handler for the web browser tests that writes every call down as
// one line ("DocumentComplete <url>", ...), and for the document-host
// requests it overrides leaves the out values alone, as a careless owner
// would.
#include <windows.h>

#include <string>
#include <vector>

#include "uiframework/controls/web_browser.h"

namespace activextest {

// Follows one level of reference, the form in which the browser passes urls, then formats by type.
// A reference to a VT_I4 of 404 gives "404"; a VT_BOOL gives "(vt 11)", so an unexpected type
// shows up in the recorded line.
inline std::wstring VariantText(const VARIANT* value) {
    if (value == nullptr) return L"(null)";
    const VARIANT* v = value;
    if (v->vt == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
    if (v == nullptr) return L"(null)";
    // A null BSTR is a valid empty string in Automation, so it is not reported as "(null)".
    if (v->vt == VT_BSTR) return v->bstrVal != nullptr ? v->bstrVal : L"";
    if (v->vt == VT_I4) return std::to_wstring(v->lVal);
    return L"(vt " + std::to_wstring(v->vt) + L")";
}

class RecordingBrowserHandler : public SkinUI::CWebBrowserEventHandler {
public:
    void BeforeNavigate2(SkinUI::CWebBrowserUI* web, IDispatch* dispatch, VARIANT* url, VARIANT*, VARIANT*, VARIANT*,
                         VARIANT*, VARIANT_BOOL*) override {
        Add(L"BeforeNavigate2 " + VariantText(url), web, dispatch);
    }
    void NavigateError(SkinUI::CWebBrowserUI* web, IDispatch* dispatch, VARIANT* url, VARIANT*, VARIANT* status,
                       VARIANT_BOOL*) override {
        Add(L"NavigateError " + VariantText(url), web, dispatch);
        // Kept out of the line, so expected lines need the url only; a later error overwrites it.
        statusCode = VariantText(status);
    }
    void NavigateComplete2(SkinUI::CWebBrowserUI* web, IDispatch* dispatch, VARIANT* url) override {
        Add(L"NavigateComplete2 " + VariantText(url), web, dispatch);
    }
    void NewWindow3(SkinUI::CWebBrowserUI* web, IDispatch**, VARIANT_BOOL* cancel, DWORD flags, BSTR,
                    BSTR url) override {
        Add(L"NewWindow3 " + std::wstring(url != nullptr ? url : L"") + L" " + std::to_wstring(flags), web, nullptr);
        // Written through the caller's pointer, so a test can see the answer arrive at the side
        // that fired the event.
        if (cancel != nullptr) *cancel = VARIANT_TRUE;
    }
    void CommandStateChange(SkinUI::CWebBrowserUI* web, long command, VARIANT_BOOL enable) override {
        Add(L"CommandStateChange " + std::to_wstring(command) + (enable ? L" on" : L" off"), web, nullptr);
    }
    void TitleChange(SkinUI::CWebBrowserUI* web, BSTR title) override {
        Add(L"TitleChange " + std::wstring(title != nullptr ? title : L""), web, nullptr);
    }
    void DocumentComplete(SkinUI::CWebBrowserUI* web, IDispatch* dispatch, VARIANT* url) override {
        Add(L"DocumentComplete " + VariantText(url), web, dispatch);
    }
    HRESULT Download(SkinUI::CWebBrowserUI* web, IMoniker*, IBindCtx*, DWORD, LONG, BINDINFO*, LPCOLESTR, LPCOLESTR,
                     UINT) override {
        Add(L"Download", web, nullptr);
        return S_OK;
    }
    // Answers without writing the out value.
    HRESULT GetExternal(SkinUI::CWebBrowserUI* web, IDispatch**) override {
        Add(L"GetExternal", web, nullptr);
        return S_OK;
    }

    // A line shorter than the prefix compares unequal, and an empty prefix matches as soon as
    // there is one line.
    bool Has(const std::wstring& prefix) const {
        for (const std::wstring& line : lines) {
            if (line.compare(0, prefix.size(), prefix) == 0) return true;
        }
        return false;
    }

    std::vector<std::wstring> lines;
    std::wstring statusCode;
    // Whether every event came with the control and, where the event names
    // one, with the control's own browser.
    bool sourcesMatch = true;

private:
    void Add(const std::wstring& line, SkinUI::CWebBrowserUI* web, IDispatch* dispatch) {
        lines.push_back(line);
        if (web == nullptr) sourcesMatch = false;
        // Events that carry no source pass a null dispatch and skip this comparison.
        if (dispatch != nullptr && web != nullptr && !SameObject(dispatch, web->GetWebBrowser2())) sourcesMatch = false;
    }
    // COM promises a stable pointer only for IUnknown; other interfaces of one object may differ
    // in address, so both sides are asked for IUnknown before comparing.
    static bool SameObject(IUnknown* a, IUnknown* b) {
        if (a == nullptr || b == nullptr) return false;
        IUnknown* ua = nullptr;
        IUnknown* ub = nullptr;
        a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
        b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
        const bool same = ua != nullptr && ua == ub;
        if (ua != nullptr) ua->Release();
        if (ub != nullptr) ub->Release();
        return same;
    }
};

}  // namespace activextest
