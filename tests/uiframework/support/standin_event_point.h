/*
 * Holds an event sink for the object that embeds this point by value. Advise asks the host's
 * object for IDispatch and keeps that reference in sink, through which the owner fires its events;
 * Unadvise or the destructor releases it. The point has no reference count of its own: its
 * references are counted on the container, so a host holding the point keeps the whole container
 * alive.
 */
#pragma once
// The connection point of a stand-in's events: it takes the one sink a host
// advises and gives it back on Unadvise, counting both.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

namespace activextest {

// An event connection point for one event interface: one sink at a time,
// whose cookie is 77.
class StandinEventPoint final : public IConnectionPoint {
public:
    StandinEventPoint(IConnectionPointContainer* container, REFIID events) : m_container(container), m_events(events) {}
    ~StandinEventPoint() {
        if (sink != nullptr) sink->Release();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    // Counted on the container, because this object is a member of it and must never delete
    // itself.
    ULONG STDMETHODCALLTYPE AddRef() override { return m_container->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_container->Release(); }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
        if (iid == nullptr) return E_POINTER;
        *iid = m_events;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
        if (container == nullptr) return E_POINTER;
        m_container->AddRef();
        *container = m_container;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* unknown, DWORD* cookie) override {
        if (unknown == nullptr || cookie == nullptr) return E_POINTER;
        if (sink != nullptr) return CONNECT_E_ADVISELIMIT;
        // The query stores its reference straight in sink. On failure sink is set back to null, so
        // a later Advise isn't refused as over the limit.
        if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink)))) {
            sink = nullptr;
            return CONNECT_E_CANNOTCONNECT;
        }
        *cookie = 77;
        ++advised;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
        // A second Unadvise with 77 also fails here, since the first one cleared sink; unadvised
        // counts successes only.
        if (cookie != 77 || sink == nullptr) return CONNECT_E_NOCONNECTION;
        sink->Release();
        sink = nullptr;
        ++unadvised;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    IDispatch* sink = nullptr;
    int advised = 0;
    int unadvised = 0;

private:
    IConnectionPointContainer* m_container;
    IID m_events;
};

}  // namespace activextest
