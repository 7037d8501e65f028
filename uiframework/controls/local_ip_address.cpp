/*
 * Finds the machine's own IPv4 address without holding up the caller for long. The first Get
 * starts a thread that runs the resolver, stores the result in a shared state and signals an
 * event; that Get and later ones wait on the event for a limited time, then read the address. The
 * lookup object and the running thread hold the state jointly, so either may end first.
 * GetLocalIPAddress goes through one lookup for the whole process, created under a lock.
 */
#include "uiframework/controls/local_ip_address.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

namespace SkinUI {

namespace {

const DWORD kProcessWaitMs = 300;

std::once_flag g_winsockOnce;
bool g_winsockStarted = false;

// For the life of the process: the engine's connections use Winsock too.
bool StartWinsock() {
    // The outcome of the single attempt is kept: after a failed start, later calls return false
    // without trying again.
    std::call_once(g_winsockOnce, [] {
        WSADATA data = {};
        g_winsockStarted = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return g_winsockStarted;
}

std::mutex g_processLock;
CLocalAddressLookup::Resolver g_processResolver = &ResolveLocalIPAddress;
CLocalAddressLookup* g_process = nullptr;

}  // namespace

struct CLocalAddressLookup::TState {
    Resolver resolver = nullptr;
    HANDLE done = nullptr;
    DWORD address = 0;
    std::once_flag started;
    // The thread's own reference, dropped by the thread when it ends.
    std::shared_ptr<TState> self;

    ~TState() {
        if (done != nullptr) ::CloseHandle(done);
    }
};

DWORD ResolveLocalIPAddress() {
    if (!StartWinsock()) return 0;
    // Zeroed and one character longer than the size passed to gethostname, so the name is
    // terminated even when it fills that size.
    char name[256] = {};
    if (::gethostname(name, 255) != 0) return 0;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return 0;
    DWORD address = 0;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
        address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
        break;
    }
    ::freeaddrinfo(found);
    return address;
}

CLocalAddressLookup::CLocalAddressLookup(Resolver resolver, DWORD waitMs)
    : m_state(std::make_shared<TState>()), m_waitMs(waitMs) {
    m_state->resolver = resolver;
    // Manual reset: once signalled the event stays signalled, so later waits succeed at once.
    m_state->done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CLocalAddressLookup::~CLocalAddressLookup() = default;

DWORD WINAPI CLocalAddressLookup::Run(void* state) {
    // The moved-out reference is the one the state holds to itself; left in place, it would keep
    // the state alive for good.
    TState* self = static_cast<TState*>(state);
    // The state lives until this thread has let go of it, whoever ends first.
    std::shared_ptr<TState> keep = std::move(self->self);
    const DWORD address = keep->resolver != nullptr ? keep->resolver() : 0;
    ::InterlockedExchange(reinterpret_cast<volatile LONG*>(&keep->address), static_cast<LONG>(address));
    ::SetEvent(keep->done);
    return 0;
}

DWORD CLocalAddressLookup::Get() {
    if (m_state->done == nullptr) return 0;
    std::call_once(m_state->started, [this] {
        // Set before the thread exists, because Run takes this reference over as its first step.
        m_state->self = m_state;
        HANDLE thread = ::CreateThread(nullptr, 0, &CLocalAddressLookup::Run, m_state.get(), 0, nullptr);
        if (thread == nullptr) {
            // No thread: the caller waits for the answer itself.
            m_state->self.reset();
            // This runs inside call_once, so on this path m_waitMs does not limit how long the
            // caller is held.
            m_state->address = m_state->resolver != nullptr ? m_state->resolver() : 0;
            ::SetEvent(m_state->done);
            return;
        }
        ::CloseHandle(thread);
    });
    // A timeout returns 0 but does not stop the lookup, so a later Get can still return the
    // address. A 0 from the resolver is final for this object, since it is not run again.
    if (::WaitForSingleObject(m_state->done, m_waitMs) != WAIT_OBJECT_0) return 0;
    // Exchanging 0 for 0 changes nothing; it serves as an atomic read.
    return static_cast<DWORD>(::InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(&m_state->address), 0, 0));
}

bool CLocalAddressLookup::IsDone() const {
    // A zero timeout only polls. Before the first Get this is false, as asking does not start the
    // lookup.
    return m_state->done != nullptr && ::WaitForSingleObject(m_state->done, 0) == WAIT_OBJECT_0;
}

CLocalAddressLookup& CLocalAddressLookup::Process() {
    std::lock_guard<std::mutex> guard(g_processLock);
    // Never freed: its thread may still run at process exit.
    if (g_process == nullptr) g_process = new CLocalAddressLookup(g_processResolver, kProcessWaitMs);
    return *g_process;
}

bool CLocalAddressLookup::SetProcessResolver(Resolver resolver) {
    std::lock_guard<std::mutex> guard(g_processLock);
    if (g_process != nullptr || resolver == nullptr) return false;
    g_processResolver = resolver;
    return true;
}

DWORD GetLocalIPAddress() { return CLocalAddressLookup::Process().Get(); }

}  // namespace SkinUI
