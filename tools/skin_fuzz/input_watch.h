#pragma once
// The watchdog of each input: a thread that samples the time an input has
// run and the private memory the process has committed while it runs (every
// few milliseconds). An input past either bound ends the process at once
// with kExitTooSlow or kExitTooLarge, before it can take the machine down
// with it; whoever started the process keeps the input (the fuzzer's shared
// block) and reports it. Between inputs nothing is watched.
#include <windows.h>

#include <cstddef>

namespace skinfuzz {

const UINT kExitTooSlow = 0xF5;
const UINT kExitTooLarge = 0xF6;

class InputWatch {
public:
    // milliseconds: the longest an input may run; bytes: the most private
    // memory the process may commit above what it held when the input began.
    InputWatch(DWORD milliseconds, size_t bytes);
    ~InputWatch();
    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;

    void Begin();
    // The most memory committed above the start while the input ran.
    size_t End();

private:
    static DWORD WINAPI Run(void* self);

    DWORD m_limitMs;
    size_t m_limitBytes;
    HANDLE m_stop;
    HANDLE m_thread;
    CRITICAL_SECTION m_lock;
    bool m_active = false;
    ULONGLONG m_began = 0;
    size_t m_base = 0;
    size_t m_peak = 0;
};

}  // namespace skinfuzz
