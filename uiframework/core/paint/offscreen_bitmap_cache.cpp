/*
 * Holds at most one spare bitmap, with its pixel pointer and size, in a process-wide slot under a
 * mutex. KeepOffscreenBitmap fills the slot and deletes what it displaces. TakeOffscreenBitmap
 * empties it on an exact size match and otherwise has a new bitmap made, leaving the spare where
 * it is.
 */
#include "uiframework/core/paint/offscreen_bitmap_cache.h"

#include <cstring>
#include <mutex>

#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

struct KeptBitmap {
    HBITMAP bitmap = nullptr;
    BYTE* bits = nullptr;
    SIZE size = {};
};

// Never destroyed: a window may go away while the process ends.
std::mutex& CacheLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

KeptBitmap& Kept() {
    static auto* kept = new KeptBitmap;
    return *kept;
}

}  // namespace

HBITMAP TakeOffscreenBitmap(HDC dc, int width, int height, BYTE** bits) {
    if (bits) *bits = nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    KeptBitmap taken;
    {
        std::lock_guard<std::mutex> guard(CacheLock());
        KeptBitmap& kept = Kept();
        if (kept.bitmap && kept.size.cx == width && kept.size.cy == height) {
            taken = kept;
            // Emptying the slot under the lock passes ownership to this caller, so no other thread
            // can take the same bitmap.
            kept = KeptBitmap();
        }
    }
    if (!taken.bitmap) return CRenderEngine::CreateArgbBitmap(dc, width, height, bits);
    // Drawing still batched for it must land before the pixels are cleared.
    ::GdiFlush();
    // The bitmap belongs to this call alone by now, so clearing it needs no lock.
    std::memset(taken.bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (bits) *bits = taken.bits;
    return taken.bitmap;
}

void KeepOffscreenBitmap(HBITMAP bitmap, BYTE* bits, SIZE size) {
    if (!bitmap) return;
    HBITMAP previous = nullptr;
    if (bits && size.cx > 0 && size.cy > 0) {
        std::lock_guard<std::mutex> guard(CacheLock());
        KeptBitmap& kept = Kept();
        previous = kept.bitmap;
        kept.bitmap = bitmap;
        kept.bits = bits;
        kept.size = size;
    } else {
        previous = bitmap;
    }
    // Either the displaced bitmap or the unusable one passed in; deleted after the lock is
    // released.
    if (previous) ::DeleteObject(previous);
}

}  // namespace SkinUI
