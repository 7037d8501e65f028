#pragma once
// Test stand-ins for the ActiveX host: the parts every stand-in object
// shares. StandinOleObject is an OLE control with nothing to show (IOleObject
// and IOleControl) that records the host's calls; the stand-ins derive from
// it and add their own interfaces. StandinRegistration puts a class factory
// for a stand-in in COM's class table of this process under a class id
// (CoRegisterClassObject), so that the host's CoCreateInstance makes the
// stand-in, until the registration ends. Sparse faces give a stand-in the
// few methods of a large published interface that the host calls; every
// other method answers E_NOTIMPL and must never be called (its argument
// list is not the real one).
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <cstring>
#include <string>
#include <vector>

namespace activextest {

class StandinOleObject : public IOleObject, public IOleControl {
public:
    StandinOleObject() : m_refs(1), m_pSite(nullptr), m_miscStatus(0) {}
    virtual ~StandinOleObject() {
        if (m_pSite != nullptr) m_pSite->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = FindInterface(riid);
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) delete this;
        return static_cast<ULONG>(refs);
    }
    LONG RefCount() const { return m_refs; }

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
        if (site != nullptr) site->AddRef();
        if (m_pSite != nullptr) m_pSite->Release();
        m_pSite = site;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
        if (site == nullptr) return E_POINTER;
        *site = m_pSite;
        if (m_pSite != nullptr) m_pSite->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR app, LPCOLESTR) override {
        hostName = app != nullptr ? app : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(DWORD) override {
        ++closeCount;
        Deactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                     LPCRECT rect) override {
        verbs.push_back(verb);
        verbParents.push_back(parent);
        verbRects.push_back(rect != nullptr ? *rect : RECT{-1, -1, -1, -1});
        if (verb != OLEIVERB_INPLACEACTIVATE || site == nullptr) return S_OK;
        return Activate(site, parent, rect);
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL* size) override {
        if (size != nullptr) extent = *size;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL* size) override {
        if (size != nullptr) *size = extent;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
        if (status == nullptr) return E_POINTER;
        *status = m_miscStatus;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleControl
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL) override { return S_OK; }

    IOleClientSite* Site() const { return m_pSite; }

    std::wstring hostName;
    std::vector<LONG> verbs;
    std::vector<HWND> verbParents;  // the window each verb was given
    std::vector<RECT> verbRects;    // the rectangle each verb was given
    SIZEL extent = {0, 0};
    int closeCount = 0;

protected:
    virtual void* FindInterface(REFIID riid) {
        if (riid == IID_IUnknown || riid == IID_IOleObject) return static_cast<IOleObject*>(this);
        if (riid == IID_IOleControl) return static_cast<IOleControl*>(this);
        return nullptr;
    }
    virtual HRESULT Activate(IOleClientSite* site, HWND parent, LPCRECT rect) = 0;
    virtual void Deactivate() = 0;

    LONG m_refs;
    IOleClientSite* m_pSite;
    DWORD m_miscStatus;
};

// A class factory that makes T and remembers the last one made (not a
// reference) for the test to drive.
template <typename T>
class StandinFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        T* made = new T();
        const HRESULT hr = made->QueryInterface(riid, object);
        if (SUCCEEDED(hr)) {
            last = made;
            ++created;
        }
        made->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    T* last = nullptr;
    int created = 0;
};

// The stand-in answers for the class id while this object lives.
template <typename T>
class StandinRegistration {
public:
    explicit StandinRegistration(const CLSID& clsid) : m_cookie(0) {
        m_result = CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
    }
    ~StandinRegistration() {
        if (SUCCEEDED(m_result)) CoRevokeClassObject(m_cookie);
    }
    StandinRegistration(const StandinRegistration&) = delete;
    StandinRegistration& operator=(const StandinRegistration&) = delete;
    HRESULT Result() const { return m_result; }

    StandinFactory<T> factory;

private:
    DWORD m_cookie;
    HRESULT m_result;
};

// ---- sparse faces ---------------------------------------------------------

// The vtable slot of a virtual method, from its member pointer (the
// compiler's member pointers hold 1 + the slot's byte offset).
template <typename Method>
size_t VtableSlot(Method method) {
    static_assert(sizeof(Method) == 2 * sizeof(void*), "virtual member pointer layout");
    ptrdiff_t rep[2];
    std::memcpy(rep, &method, sizeof(rep));
    return static_cast<size_t>(rep[0] - 1) / sizeof(void*);
}

// An interface pointer whose IUnknown goes to the owning object.
struct SparseFace {
    void* const* vtable;
    IUnknown* owner;
};

inline HRESULT STDMETHODCALLTYPE SparseQueryInterface(SparseFace* self, REFIID riid, void** object) {
    return self->owner->QueryInterface(riid, object);
}
inline ULONG STDMETHODCALLTYPE SparseAddRef(SparseFace* self) { return self->owner->AddRef(); }
inline ULONG STDMETHODCALLTYPE SparseRelease(SparseFace* self) { return self->owner->Release(); }
inline HRESULT STDMETHODCALLTYPE SparseNotImplemented(SparseFace*) { return E_NOTIMPL; }

template <size_t Slots>
struct SparseVtable {
    void* slots[Slots];
    SparseVtable() {
        for (void*& slot : slots) slot = reinterpret_cast<void*>(&SparseNotImplemented);
        slots[0] = reinterpret_cast<void*>(&SparseQueryInterface);
        slots[1] = reinterpret_cast<void*>(&SparseAddRef);
        slots[2] = reinterpret_cast<void*>(&SparseRelease);
    }
    template <typename Method, typename Function>
    void Set(Method method, Function function) {
        const size_t slot = VtableSlot(method);
        if (slot < Slots) slots[slot] = reinterpret_cast<void*>(function);
    }
};

}  // namespace activextest
