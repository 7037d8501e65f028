/*
 * Reads two figures from Windows, or from a replacement function when one is set. Each getter
 * loads its atomic pointer once and both tests and calls that copy, so a setter on another thread
 * cannot turn it null in between.
 */
#include "download/machine_figures.h"

// winsock2.h before windows.h: iphlpapi.h pulls in the socket headers.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <atomic>

namespace ns_FYR {

namespace {

uint64_t ReadFreePhysicalMemory()
{
    MEMORYSTATUSEX status = {};
    // GlobalMemoryStatusEx fails unless the structure's size is filled in first.
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) {
        return 0;
    }
    return status.ullAvailPhys;
}

bool ReadTcpSegmentsReceived(uint32_t* segments)
{
    MIB_TCPSTATS stats = {};
    if (GetTcpStatistics(&stats) != NO_ERROR) {
        return false;
    }
    *segments = stats.dwInSegs;
    return true;
}

std::atomic<FreeMemorySource> g_freeMemorySource{nullptr};
std::atomic<TcpSegmentsSource> g_tcpSegmentsSource{nullptr};

} // namespace

uint64_t GetFreePhysicalMemory()
{
    const FreeMemorySource source = g_freeMemorySource.load();
    return source != nullptr ? source() : ReadFreePhysicalMemory();
}

bool GetTcpSegmentsReceived(uint32_t* segments)
{
    // Refused before the source is chosen, so a replacement never receives a null pointer.
    if (segments == nullptr) {
        return false;
    }
    const TcpSegmentsSource source = g_tcpSegmentsSource.load();
    return source != nullptr ? source(segments) : ReadTcpSegmentsReceived(segments);
}

void SetFreeMemorySource(FreeMemorySource source)
{
    g_freeMemorySource.store(source);
}

void SetTcpSegmentsSource(TcpSegmentsSource source)
{
    g_tcpSegmentsSource.store(source);
}

} // namespace ns_FYR
