#pragma once
// COM set up for one call on the calling thread, and one interface pointer
// owned until it goes out of scope: what the shell calls (shortcuts, the
// desktop's shell window) share.
#include <windows.h>
#include <objbase.h>

// Initialises COM (single-threaded apartment) for the current thread and
// balances it. A thread that already runs COM in the other model
// (RPC_E_CHANGED_MODE) got no initialisation of its own, so it is not
// uninitialised either, though it can still make the calls.
class ComScope {
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    // COM was set up by this scope or was already set up in this model.
    bool Ok() const { return SUCCEEDED(m_result); }
    // Calls can be made, in whichever model the thread runs.
    bool Usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }
    HRESULT Result() const { return m_result; }

private:
    HRESULT m_result;
};

// Owns one COM interface pointer and releases it.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* Get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    // Releases what is held, for an out parameter to fill.
    T** Out() {
        Reset();
        return &m_ptr;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    void Reset() {
        if (m_ptr) m_ptr->Release();
        m_ptr = nullptr;
    }

private:
    T* m_ptr = nullptr;
};
