/*
 * Passes start steps to one atomic receiver pointer, read once per mark so it cannot change
 * between test and call.
 */
#include "app/startup/start_marks.h"

namespace {

std::atomic<StartMarkReceiver> g_receiver(nullptr);

}  // namespace

void SetStartMarkReceiver(StartMarkReceiver receiver)
{
    g_receiver.store(receiver);
}

void MarkStart(const char* step)
{
    const StartMarkReceiver receiver = g_receiver.load(std::memory_order_relaxed);
    if (receiver) receiver(step);
}
