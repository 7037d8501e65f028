#pragma once
// Snapshots of painted areas (drag images, the background under a native
// edit window): whatever the painter draws for a rectangle, captured into a
// 32-bit DIB section of the rectangle's size.
#include <windows.h>

#include <functional>

namespace SkinUI {

// Paints the area rc (window coordinates) into the DC it is given.
typedef std::function<void(HDC, const RECT&)> SnapshotPainter;

// The painter draws into a bitmap compatible with reference whose origin is
// rc's top-left corner; the result is copied into a bottom-up 32-bit DIB
// section, and an overlay with a non-zero alpha is laid over it. The caller
// deletes the bitmap; null for an empty rectangle or when GDI fails.
HBITMAP TakeSnapshot(HDC reference, const RECT& rc, DWORD overlay, const SnapshotPainter& painter);

}  // namespace SkinUI
