/*
 * Plays the in-place side of an OLE control against a host under test. A DoVerb with
 * OLEIVERB_INPLACEACTIVATE reaches Activate through the base class, which negotiates with the
 * host's in-place site and creates the child window; SetObjectRects then gives that window its
 * place. Close and InPlaceDeactivate both end in Deactivate, which destroys the window and tells
 * the site. Events take a separate path: the host finds the connection point, advises its sink
 * there, and Fire invokes that sink directly.
 */
#pragma once
// A stand-in OLE control that activates windowed, with a child window of its
// own inside the host's window, offers one event connection point (for the
// event interface it is made with) and records the accelerators the host
// asks it to translate. The web browser and Flash stand-ins derive from it.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <vector>

#include "tests/uiframework/support/standin_event_point.h"
#include "tests/uiframework/support/standin_ole_object.h"

namespace activextest {

class StandinWindowedObject : public StandinOleObject,
                              public IOleInPlaceActiveObject,
                              public IOleInPlaceObject,
                              public IConnectionPointContainer {
public:
    // The event point only stores the container pointer here, so passing this before construction
    // has finished calls nothing on the object.
    explicit StandinWindowedObject(REFIID eventsIid) : events(this, eventsIid), m_eventsIid(eventsIid) {}

    // Each interface base brings its own IUnknown methods; these three overrides send them all to
    // the one count and lookup in StandinOleObject.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        return StandinOleObject::QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return StandinOleObject::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return StandinOleObject::Release(); }

    // IOleWindow (of both in-place faces)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override {
        // Before activation and after deactivation the caller gets a null window together with
        // E_FAIL.
        if (hwnd == nullptr) return E_POINTER;
        *hwnd = window;
        return window != nullptr ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }
    // IOleInPlaceActiveObject
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override {
        if (msg == nullptr) return E_POINTER;
        // Records the key code from wParam and answers S_OK, which tells the host that the key was
        // used.
        accelerators.push_back(msg->wParam);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
        Deactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
        if (position == nullptr) return E_POINTER;
        // The rectangle is kept even without a window, so a test can read what the host asked for.
        // MoveWindow takes a width and height: left 10 and right 110 give a width of 100.
        objectRect = *position;
        if (window != nullptr) {
            MoveWindow(window, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
        if (point == nullptr) return E_POINTER;
        *point = nullptr;
        if (riid != m_eventsIid) return CONNECT_E_NOCONNECTION;
        *point = &events;
        events.AddRef();
        return S_OK;
    }

    // Fires an event with the arguments in declaration order; the sink gets
    // them reversed, as from a real control. The sink's answer.
    HRESULT Fire(DISPID id, std::vector<VARIANT> args) {
        // Without an advised sink nothing is sent and the caller gets E_FAIL.
        if (events.sink == nullptr) return E_FAIL;
        // IDispatch expects the last argument first: {browser, url} is sent with url in rgvarg[0]
        // and browser in rgvarg[1]. The VARIANTs are copied bitwise and not cleared here, so
        // strings and interfaces in them stay the caller's to free, after the call returns.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                             static_cast<UINT>(reversed.size()), 0};
        return events.sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                   nullptr);
    }

    StandinEventPoint events;
    std::vector<WPARAM> accelerators;
    RECT objectRect = {0, 0, 0, 0};
    HWND window = nullptr;

protected:
    // IOleWindow is a base of both in-place interfaces, so one has to be picked; IOleInPlaceObject
    // answers for it. IUnknown is left to the base class, which gives the object a single
    // identity.
    void* FindInterface(REFIID riid) override {
        if (riid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(this);
        if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) return static_cast<IOleInPlaceObject*>(this);
        if (riid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
        return StandinOleObject::FindInterface(riid);
    }
    HRESULT Activate(IOleClientSite* site, HWND, LPCRECT) override {
        // A repeated activation keeps the existing window and doesn't notify the site again.
        if (window != nullptr) return S_OK;
        IOleInPlaceSite* inPlace = nullptr;
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) return E_FAIL;
        HRESULT hr = inPlace->CanInPlaceActivate();
        if (hr == S_OK) hr = inPlace->OnInPlaceActivate();
        HWND host = nullptr;
        if (SUCCEEDED(hr)) hr = inPlace->GetWindow(&host);
        if (SUCCEEDED(hr)) {
            // The window starts with no size, as the verb's rectangle is ignored; it becomes
            // visible once SetObjectRects moves it.
            window = CreateWindowExW(0, L"Static", L"page", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, host, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
            if (window == nullptr) hr = E_FAIL;
        }
        inPlace->Release();
        return hr;
    }
    void Deactivate() override {
        // Makes a second call harmless: Close after InPlaceDeactivate finds no window and doesn't
        // notify the site twice.
        if (window == nullptr) return;
        DestroyWindow(window);
        // Cleared before the site is told, so a host that calls back into InPlaceDeactivate from
        // the notification returns at once.
        window = nullptr;
        IOleInPlaceSite* inPlace = nullptr;
        if (m_pSite != nullptr &&
            SUCCEEDED(m_pSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
            inPlace->OnInPlaceDeactivate();
            inPlace->Release();
        }
    }

private:
    IID m_eventsIid;
};

}  // namespace activextest
