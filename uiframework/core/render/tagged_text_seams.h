#pragma once
// The one call by which the tagged-text layout measures its runs
// (GetTextExtentExPointW). Tests count the characters it is handed, to see
// that a long run is measured a piece at a time, not whole again per line.
#include <windows.h>

namespace SkinUI {

struct TaggedTextSeams {
    BOOL(WINAPI* measure)(HDC dc, LPCWSTR text, int length, int maxExtent, LPINT fit, LPINT extents, LPSIZE size);
};

// The seams in use (the real function until replaced).
TaggedTextSeams& GetTaggedTextSeams();
void ResetTaggedTextSeams();

}  // namespace SkinUI
