#pragma once
// The client sign: one random identifier per machine shared by all of the
// maker's software, "{" + a version-4 UUID in lower case + "G}" (39 characters).
// It is read from the registry and created there the first time.
#include <cstddef>
#include <cstdint>
#include <string>

// The generator's state, two 64-bit words; guarded by the generator's lock.
extern uint64_t g_xorshiftState[2];

// The next value of the xorshift128+ generator (shifts 23, 18, 5).
uint64_t XorShift128Plus();

// Fills the template "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" from two generator
// values; the text is terminated.
void FillUuidV4(char (&text)[37]);

// A source of random bytes: fills count bytes, false when it cannot.
using RandomBytesSource = bool (*)(void* bytes, size_t count);

// The CryptoAPI's random generator (verify-only context of the RSA full
// provider).
bool CryptoRandomBytes(void* bytes, size_t count);

// A new sign from a state reseeded from the source. When the source fails, or
// gives an all-zero state, other entropy (the system's second random function,
// clocks, ids, the previous state) seeds it, so no two machines share a sign.
std::string NewClientSignFrom(RandomBytesSource source);

// A new sign seeded from CryptoRandomBytes.
std::string NewClientSign();
std::wstring NewClientSignW();

// The stored sign for the brand: the user's key, then the machine's key
// "Software\<brand>\<brand> Keelstone\", then "Software\<brand>\ULV\"
// ("ClientSign"). Empty when none holds one. Creates no key.
std::wstring ReadClientSign(const std::wstring& brand);

// The stored sign, or a new one after storing it under both machine keys (the
// user's key is never written). A sign that cannot be stored is still returned.
// Callers on several threads, or in several programs of the session, at once
// get the same sign.
std::wstring GetClientSign(const std::wstring& brand);
