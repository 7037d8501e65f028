#pragma once
// The offscreen bitmap a paint manager let go last (its window went, or was
// laid out anew), kept for the next one of the same size. The first paint
// into a new 32-bit DIB section touches every page of it for the first time,
// which costs half as much again as all the drawing; a kept one, cleared, is
// ready at once. Shared by the paint managers of every thread.
#include <windows.h>

namespace SkinUI {

// A 32-bit DIB section of the size as CRenderEngine::CreateArgbBitmap makes
// it, every pixel 0 as in a new one: the kept bitmap when it has that size
// (it is kept no longer), a new one otherwise. Null for an empty size or when
// none can be made.
HBITMAP TakeOffscreenBitmap(HDC dc, int width, int height, BYTE** bits);

// Keeps the bitmap (selected into no DC; bits and size as it was made) for
// the next TakeOffscreenBitmap and deletes the one kept before. One without
// bits or size is deleted at once.
void KeepOffscreenBitmap(HBITMAP bitmap, BYTE* bits, SIZE size);

}  // namespace SkinUI
