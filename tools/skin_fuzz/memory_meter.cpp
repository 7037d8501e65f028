/*
 * Walks the address space from zero, region by region, and adds up the committed private ones.
 */
#include "tools/skin_fuzz/memory_meter.h"

#include <windows.h>

namespace skinfuzz {

size_t CommittedPrivateBytes() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION region = {};
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof(region)) == sizeof(region)) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // An end that does not move forward, as when the address wraps, would loop for ever.
        if (next <= address) break;
        address = next;
    }
    return total;
}

}  // namespace skinfuzz
