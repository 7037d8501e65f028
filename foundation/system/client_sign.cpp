#include "foundation/system/client_sign.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <mutex>

#include "foundation/log/simple_log.h"
#include "foundation/system/named_lock.h"
#include "foundation/system/registry.h"
#include "foundation/system/wow64.h"

uint64_t g_xorshiftState[2] = {0, 0};

namespace {

const size_t kSignMaxChars = 49;

// Guards g_xorshiftState: seeding and drawing the two values of one sign happen
// under it, so concurrent callers never mix or repeat states.
std::mutex g_generatorLock;
// Serialises GetClientSign's read-or-create, so that two threads starting at
// once do not store two different signs.
std::mutex g_clientSignLock;

uint64_t NextLocked()
{
    uint64_t s1 = g_xorshiftState[0];
    const uint64_t s0 = g_xorshiftState[1];
    g_xorshiftState[0] = s0;
    s1 ^= s1 << 23;
    g_xorshiftState[1] = s1 ^ s0 ^ (s1 >> 18) ^ (s0 >> 5);
    return g_xorshiftState[1] + s0;
}

void FillUuidLocked(char (&text)[37])
{
    static const char kTemplate[] = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
    static const char kHex[] = "0123456789abcdef";
    static const char kVariant[] = "89ab";
    unsigned char bytes[16];
    const uint64_t values[2] = {NextLocked(), NextLocked()};
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(values[0] >> (8 * i));
        bytes[8 + i] = static_cast<unsigned char>(values[1] >> (8 * i));
    }
    int c = 0;
    for (size_t i = 0; i < sizeof(kTemplate) - 1; ++i) {
        const char t = kTemplate[i];
        if (t != 'x' && t != 'y') {
            text[i] = t;
            continue;
        }
        const unsigned char byte = bytes[c / 2];
        const unsigned digit = (c % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
        text[i] = (t == 'x') ? kHex[digit] : kVariant[digit & 3];
        ++c;
    }
    text[36] = '\0';
}

uint64_t SplitMix64(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The system's second random function, "SystemFunction036" of advapi32.
bool SystemRandomBytes(void* bytes, size_t count)
{
    using RtlGenRandomFn = BOOLEAN(WINAPI*)(PVOID, ULONG);
    HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
    if (!advapi)
        advapi = LoadLibraryW(L"advapi32.dll");
    if (!advapi)
        return false;
    auto genRandom = reinterpret_cast<RtlGenRandomFn>(
        reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")));
    return genRandom && genRandom(bytes, static_cast<ULONG>(count));
}

// Mixes whatever varies between machines, processes and calls into the state;
// the previous state and a call counter keep successive seeds apart.
void MixFallbackEntropyLocked()
{
    static uint64_t calls = 0;
    uint64_t random[2] = {0, 0};
    SystemRandomBytes(random, sizeof(random));
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    int local = 0;

    uint64_t mix = g_xorshiftState[0] ^ (g_xorshiftState[1] << 1) ^ random[0];
    mix ^= SplitMix64(mix) ^ static_cast<uint64_t>(counter.QuadPart);
    mix ^= SplitMix64(mix) ^ ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    mix ^= SplitMix64(mix) ^ ((static_cast<uint64_t>(GetCurrentProcessId()) << 32) | GetCurrentThreadId());
    mix ^= SplitMix64(mix) ^ GetTickCount64() ^ reinterpret_cast<uintptr_t>(&local);
    mix ^= SplitMix64(mix) ^ ++calls ^ random[1];
    g_xorshiftState[0] = SplitMix64(mix);
    g_xorshiftState[1] = SplitMix64(mix);
    if (g_xorshiftState[0] == 0 && g_xorshiftState[1] == 0)
        g_xorshiftState[1] = 0x9E3779B97F4A7C15ULL;
}

void SeedLocked(RandomBytesSource source)
{
    uint64_t seed[2] = {0, 0};
    if (source && source(seed, sizeof(seed)) && (seed[0] != 0 || seed[1] != 0)) {
        g_xorshiftState[0] = seed[0];
        g_xorshiftState[1] = seed[1];
        return;
    }
    // Without a random source every machine would get the same sign.
    if (g_simpleLog)
        g_simpleLog->Write(LOG_WARN, "[WARN] NewClientSign, no random source, err=[%lu], using other entropy.",
                           static_cast<unsigned long>(GetLastError()));
    MixFallbackEntropyLocked();
}

bool ReadSign(HKEY root, const std::wstring& subKey, REGSAM view, std::wstring& sign)
{
    RegKey key;
    if (!key.Open(root, subKey, KEY_READ | view))
        return false;
    return ReadRegStringValue(key.Get(), L"ClientSign", kSignMaxChars, sign, true) && !sign.empty();
}

void StoreSign(const std::wstring& subKey, const std::wstring& sign)
{
    RegKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, subKey, KEY_WRITE | Registry32ViewOn64BitWindows()))
        WriteRegStringValue(key.Get(), L"ClientSign", sign);
}

std::wstring MachineKey(const std::wstring& brand)
{
    return L"Software\\" + brand + L"\\" + brand + L" Keelstone\\";
}

std::wstring SharedKey(const std::wstring& brand)
{
    return L"Software\\" + brand + L"\\ULV\\";
}

// The lock that serialises the read-or-create with the brand's other programs
// in this session, which may start at the same moment: without it two of them
// can both find no sign and store two, and the first then uses a sign that is
// no longer stored. A lock held too long, or one another program made
// unusable, costs the wait and no more: the read-or-create goes on without it.
const DWORD kSessionLockWaitMs = 10000;

std::wstring SessionLockName(const std::wstring& brand)
{
    std::wstring name = L"Local\\" + brand + L" ClientSign";
    for (size_t i = 6; i < name.size(); ++i) {
        if (name[i] == L'\\')
            name[i] = L'_';  // a backslash would name a namespace
    }
    return name;
}

}  // namespace

uint64_t XorShift128Plus()
{
    std::lock_guard<std::mutex> lock(g_generatorLock);
    return NextLocked();
}

void FillUuidV4(char (&text)[37])
{
    std::lock_guard<std::mutex> lock(g_generatorLock);
    FillUuidLocked(text);
}

bool CryptoRandomBytes(void* bytes, size_t count)
{
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return false;
    const bool filled = CryptGenRandom(provider, static_cast<DWORD>(count), static_cast<BYTE*>(bytes)) != FALSE;
    CryptReleaseContext(provider, 0);
    return filled;
}

std::string NewClientSignFrom(RandomBytesSource source)
{
    char uuid[37];
    {
        std::lock_guard<std::mutex> lock(g_generatorLock);
        SeedLocked(source);
        FillUuidLocked(uuid);
    }
    return std::string("{") + uuid + "G}";
}

std::string NewClientSign()
{
    return NewClientSignFrom(&CryptoRandomBytes);
}

std::wstring NewClientSignW()
{
    const std::string sign = NewClientSign();
    return std::wstring(sign.begin(), sign.end());
}

std::wstring ReadClientSign(const std::wstring& brand)
{
    std::wstring sign;
    if (ReadSign(HKEY_CURRENT_USER, MachineKey(brand), OwnRegistryView(), sign))
        return sign;
    if (ReadSign(HKEY_LOCAL_MACHINE, MachineKey(brand), Registry32ViewOn64BitWindows(), sign))
        return sign;
    if (ReadSign(HKEY_LOCAL_MACHINE, SharedKey(brand), Registry32ViewOn64BitWindows(), sign))
        return sign;
    return std::wstring();
}

std::wstring GetClientSign(const std::wstring& brand)
{
    std::lock_guard<std::mutex> lock(g_clientSignLock);
    NamedLock across(SessionLockName(brand), kSessionLockWaitMs);
    std::wstring sign = ReadClientSign(brand);
    if (!sign.empty())
        return sign;
    sign = NewClientSignW();
    StoreSign(MachineKey(brand), sign);
    StoreSign(SharedKey(brand), sign);
    return sign;
}
