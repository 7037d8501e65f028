#pragma once
// The calls by which the tagged-text layout measures its runs
// (GetTextExtentExPointW) and selects its fonts (SelectObject). Tests count
// the characters the first is handed, to see that a long run is measured a
// piece at a time, not whole again per line, and the fonts the second is
// handed, to see that tags select a font only when the font changes.
#include <windows.h>

namespace SkinUI {

struct TaggedTextSeams {
    BOOL(WINAPI* measure)(HDC dc, LPCWSTR text, int length, int maxExtent, LPINT fit, LPINT extents, LPSIZE size);
    HGDIOBJ(WINAPI* select)(HDC dc, HGDIOBJ object);
};

// The seams in use (the real function until replaced).
TaggedTextSeams& GetTaggedTextSeams();
void ResetTaggedTextSeams();

}  // namespace SkinUI
