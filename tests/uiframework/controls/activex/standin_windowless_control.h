/*
 * Plays the object's side of windowless activation and leaves what the host did in public fields.
 * Activate asks the client site for its windowless interface, checks that windowless activation is
 * allowed and reports itself active; the host can then place it, draw it, hit-test it and pass it
 * messages. Identity and reference counting go through StandinOleObject, with FindInterface adding
 * the in-place and view interfaces. Deactivation tells the site but keeps the site pointer, which
 * the destructor releases.
 */
#pragma once
// A windowless OLE control stand-in: it activates windowless through its
// site, draws a solid colour over its bounds, answers hit tests for the left
// half of its rectangle only (its hit area) and records every window message
// the host hands it.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <vector>

#include "tests/uiframework/support/standin_ole_object.h"

namespace activextest {

// {6F0D1A52-3C1B-4E7A-9B55-0A1D2C3E4F51}
const CLSID kWindowlessStandinClsid = {0x6f0d1a52, 0x3c1b, 0x4e7a, {0x9b, 0x55, 0x0a, 0x1d, 0x2c, 0x3e, 0x4f, 0x51}};
// A test can look for this exact colour in the pixels to see where Draw painted.
const COLORREF kWindowlessColour = RGB(0x20, 0x80, 0xC0);

class StandinWindowlessControl : public StandinOleObject,
                                 public IOleInPlaceObjectWindowless,
                                 public IViewObjectEx {
public:
    // Each interface base brings its own IUnknown methods. Sending all three to StandinOleObject
    // gives the object one count and one identity, whichever interface the caller holds.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        return StandinOleObject::QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return StandinOleObject::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return StandinOleObject::Release(); }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override {
        // Failing with a null handle is how a windowless object says that it has no window of its
        // own.
        if (hwnd != nullptr) *hwnd = nullptr;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }
    // IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
        Deactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
        // The clip rectangle is ignored, and a null position keeps the rectangle given before.
        if (position != nullptr) objectRect = *position;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
    // IOleInPlaceObjectWindowless
    HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT message, WPARAM, LPARAM, LRESULT* result) override {
        // Only the message number is kept, in order of arrival. S_OK with a zero result tells the
        // host that the message was handled, whatever it was.
        messages.push_back(message);
        if (result != nullptr) *result = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** target) override {
        if (target != nullptr) *target = nullptr;
        return E_NOTIMPL;
    }

    // IViewObject
    HRESULT STDMETHODCALLTYPE Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc, LPCRECTL bounds,
                                   LPCRECTL metafileBounds, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
        if (hdc == nullptr || bounds == nullptr) return E_INVALIDARG;
        // Metafile bounds with a screen DC are refused, as strict objects do.
        if (metafileBounds != nullptr && GetObjectType(hdc) != OBJ_METADC && GetObjectType(hdc) != OBJ_ENHMETADC) {
            // Counted apart from drawCount, so a test can tell a refused draw from one that was
            // never asked for.
            ++refusedDraws;
            return E_INVALIDARG;
        }
        // FillRect takes a RECT while the interface passes a RECTL, so the bounds are copied field
        // by field.
        RECT rc = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        HBRUSH brush = CreateSolidBrush(kWindowlessColour);
        FillRect(hdc, &rc, brush);
        DeleteObject(brush);
        ++drawCount;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
    // Accepts the call but keeps no sink, so this object sends no view notifications.
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    // IViewObject2
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }
    // IViewObjectEx
    HRESULT STDMETHODCALLTYPE GetRect(DWORD, LPRECTL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetViewStatus(DWORD* status) override {
        // Matches Draw, which fills the whole of its bounds and lets no background through.
        if (status != nullptr) *status = VIEWSTATUS_OPAQUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryHitPoint(DWORD, LPCRECT bounds, POINT pt, LONG, DWORD* hit) override {
        if (bounds == nullptr || hit == nullptr) return E_POINTER;
        RECT area = *bounds;
        // Bounds from 10 to 210 give a right edge of 10 + 200 / 2 = 110. PtInRect leaves out the
        // right and bottom edges, so x = 109 hits and x = 110 is outside.
        area.right = area.left + (area.right - area.left) / 2;
        *hit = PtInRect(&area, pt) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryHitRect(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override {
        return E_NOTIMPL;
    }

    // The site's windowless face, for the test to call as the object would.
    IOleInPlaceSiteWindowless* WindowlessSite() const { return m_pWindowlessSite; }

    RECT objectRect = {0, 0, 0, 0};
    std::vector<UINT> messages;
    int drawCount = 0;
    int refusedDraws = 0;
    bool active = false;

    ~StandinWindowlessControl() override {
        if (m_pWindowlessSite != nullptr) m_pWindowlessSite->Release();
    }

protected:
    void* FindInterface(REFIID riid) override {
        if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject || riid == IID_IOleInPlaceObjectWindowless) {
            // The two older interfaces are bases of this one in a single line, so one pointer
            // serves all three ids. The cast matters because the result travels as void* and must
            // already point at the right base.
            return static_cast<IOleInPlaceObjectWindowless*>(this);
        }
        if (riid == IID_IViewObject || riid == IID_IViewObject2 || riid == IID_IViewObjectEx) {
            return static_cast<IViewObjectEx*>(this);
        }
        return StandinOleObject::FindInterface(riid);
    }
    HRESULT Activate(IOleClientSite* site, HWND, LPCRECT) override {
        // A repeated activation must not announce itself to the site a second time.
        if (active) return S_OK;
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&m_pWindowlessSite)))) {
            m_pWindowlessSite = nullptr;
            return E_FAIL;
        }
        // Compared with S_OK because a site refuses with S_FALSE, which SUCCEEDED would take for
        // consent.
        if (m_pWindowlessSite->CanWindowlessActivate() != S_OK) return E_FAIL;
        BOOL noRedraw = FALSE;
        const HRESULT hr = m_pWindowlessSite->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
        // Follows the site's answer, so after a refusal Deactivate sends no notification.
        active = SUCCEEDED(hr);
        return hr;
    }
    void Deactivate() override {
        if (!active || m_pWindowlessSite == nullptr) return;
        // Cleared before the site is called, so a site that deactivates the object again from
        // inside the call stops at the check above.
        active = false;
        m_pWindowlessSite->OnInPlaceDeactivateEx(TRUE);
    }

private:
    IOleInPlaceSiteWindowless* m_pWindowlessSite = nullptr;
};

}  // namespace activextest
