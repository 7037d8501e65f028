#pragma once
// The two figures of the machine that connection scheduling reads: free
// physical memory and the count of TCP segments received. Each is one
// function here, so that tests can put figures of their own in place of the
// machine's.
#include <cstdint>

namespace ns_FYR {

// Free physical memory in bytes; 0 when it cannot be read.
uint64_t GetFreePhysicalMemory();

// TCP segments the machine has received (IP Helper statistics); false when
// the statistics cannot be read.
bool GetTcpSegmentsReceived(uint32_t* segments);

// Test hooks: replace the source of a figure; null restores the machine's own.
using FreeMemorySource = uint64_t (*)();
using TcpSegmentsSource = bool (*)(uint32_t* segments);
void SetFreeMemorySource(FreeMemorySource source);
void SetTcpSegmentsSource(TcpSegmentsSource source);

} // namespace ns_FYR
