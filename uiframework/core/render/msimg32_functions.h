#pragma once
// msimg32's AlphaBlend and GradientFill, looked up once per process. Either
// may be missing; the callers then draw with their software replacements.
// Tests may swap the pointers (and put them back) to drive those paths.
#include <windows.h>

namespace SkinUI {

typedef BOOL(WINAPI* AlphaBlendFunc)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
typedef BOOL(WINAPI* GradientFillFunc)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

struct Msimg32Functions {
    AlphaBlendFunc alphaBlend;
    GradientFillFunc gradientFill;
};

// The looked-up pointers (null when missing); the first call looks them up.
Msimg32Functions& GetMsimg32Functions();

// AlphaBlend when msimg32 has it, else the software blend.
BOOL CallAlphaBlend(HDC dst, int xDst, int yDst, int cxDst, int cyDst, HDC src, int xSrc, int ySrc, int cxSrc,
                    int cySrc, BLENDFUNCTION blend);

}  // namespace SkinUI
