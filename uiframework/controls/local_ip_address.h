#pragma once
// The local host's IPv4 address, the default of the IP address field. The
// host-name lookup behind it may block for as long as the name service
// takes, so it runs once per process on a thread of its own (Winsock is
// started once there), and a caller on the UI thread waits for it only a
// short while: until the answer is in, the address reads as 0.
#include <windows.h>

#include <memory>

namespace SkinUI {

// First octet in the high byte; 0 when unknown (yet).
DWORD GetLocalIPAddress();

class CLocalAddressLookup {
public:
    typedef DWORD (*Resolver)();

    // The resolver runs once, at the first Get; each Get waits at most
    // waitMs for it.
    CLocalAddressLookup(Resolver resolver, DWORD waitMs);
    ~CLocalAddressLookup();
    CLocalAddressLookup(const CLocalAddressLookup&) = delete;
    CLocalAddressLookup& operator=(const CLocalAddressLookup&) = delete;

    DWORD Get();
    bool IsDone() const;

    // The process's lookup: the system's resolver (or the one set before its
    // first use), waited for at most 300 ms.
    static CLocalAddressLookup& Process();
    // Tests: the resolver of the process's lookup; false once it has been
    // made.
    static bool SetProcessResolver(Resolver resolver);

private:
    struct TState;
    static DWORD WINAPI Run(void* state);

    std::shared_ptr<TState> m_state;
    DWORD m_waitMs;
};

// The system's answer: the host name's first IPv4 address, 0 on any failure.
DWORD ResolveLocalIPAddress();

}  // namespace SkinUI
