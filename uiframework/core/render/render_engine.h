#pragma once
// CRenderEngine: the framework's drawing functions, all static and without
// state apart from the system functions looked up once per process. Images
// (descriptions, loading, the nine-grid), text (plain and tagged) and fills,
// outlines, clips and colour adjustment. UI thread only.
//
// Colours are 32-bit ARGB (alpha in the top byte) throughout.
#include <windows.h>

#include "uiframework/core/base/ui_rect.h"
#include "uiframework/core/base/ui_string.h"

namespace Gdiplus {
class Image;
}

namespace SkinUI {

class CPaintManagerUI;
class CControlUI;
class CDpiScaler;

// One parsed image description: either a bare file name or key='value'
// pairs saying which file to load and how to cut, stretch, tile, fade, mask
// and place it. The paint manager caches them per description and modifier.
struct TImageDesc {
    CUIString description;
    CUIString modifier;
    CUIString imageName;
    CUIString resType;
    RECT dest;     // offsets inside the item rectangle; all zero: not given
    RECT source;   // part of the bitmap; all zero: the whole bitmap
    RECT corner;   // nine-grid corner widths left, top, right, bottom
    DWORD mask;    // ARGB made transparent on loading; 0: none
    BYTE fade;     // constant alpha of the drawing
    bool hole;     // the nine-grid centre is not drawn
    bool tiledX;
    bool tiledY;
    bool hsl;
    CUISize size;  // fixed drawing size (unscaled); 0: not given
    RECT padding;  // offsets applied after alignment
    CUIString align;

    TImageDesc();
    void Clear();
    // Clears, then reads the description and the modifier. The manager (may
    // be null) gives the DPI scale for the rectangles and the file name.
    void Parse(const wchar_t* description, const wchar_t* modifier, CPaintManagerUI* manager);
    // The same with the scaler itself (null: scale 100).
    void ParseScaled(const wchar_t* description, const wchar_t* modifier, const CDpiScaler* scaler);
};

// One loaded image: a 32-bit top-down DIB section with premultiplied BGRA
// pixels. bits points at the section's own pixels (freed with the bitmap);
// srcBits is a heap copy kept only for images loaded for colour adjustment.
// Free with CRenderEngine::FreeImage.
struct TImageData {
    HBITMAP bitmap;
    BYTE* bits;
    BYTE* srcBits;
    int width;
    int height;
    bool alpha;    // some pixel is not fully opaque, or was masked out
    bool useHSL;
    CUIString resType;
    DWORD mask;

    TImageData();
};

// A narrowed clip region and the region it replaced; the destructor puts
// the replaced one back (no region at all when the DC had no clip).
class CClipScope {
public:
    CClipScope();
    ~CClipScope();
    CClipScope(const CClipScope&) = delete;
    CClipScope& operator=(const CClipScope&) = delete;

    RECT rcItem;
    HDC hDC;
    HRGN hRgn;     // the scope's own clip
    HRGN hOldRgn;  // the clip before the scope; null: the DC had none
};

class CRenderEngine {
public:
    // ---- images ---------------------------------------------------------
    // Finds the file (module resource with a type; else the resource folder
    // or the skin zip, then the name as a path), decodes it and converts it
    // to premultiplied BGRA; a pixel equal to mask becomes transparent.
    // Null when the file is missing or cannot be decoded.
    static TImageData* LoadBitmapImage(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0,
                                       HINSTANCE instance = nullptr);
    static TImageData* LoadImageById(UINT id, const wchar_t* type = nullptr, DWORD mask = 0,
                                     HINSTANCE instance = nullptr);
    // Without a type the name is first mapped through the resource
    // registry's image list.
    static TImageData* LoadImageByName(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0,
                                       HINSTANCE instance = nullptr);
    // Deletes the bitmap and the pixel copy, then the record. Null is fine.
    static void FreeImage(TImageData* image);
    // Keeps a copy of the live pixels in srcBits (for AdjustImageHsl).
    static bool KeepPixelCopy(TImageData* image);

    // A GDI+ image of the description's file (read as LoadBitmapImage reads
    // it), over a stream of its own copy of the bytes; null on failure.
    // The caller deletes it.
    static Gdiplus::Image* LoadGdiplusImage(const wchar_t* description);

    static bool DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                const wchar_t* description, const wchar_t* modifier = nullptr,
                                HINSTANCE instance = nullptr);
    static bool DrawImageInfo(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                              const TImageDesc* desc, HINSTANCE instance = nullptr);
    // The nine-grid: centre stretched or tiled (or left out with hole),
    // corners copied unscaled, edges stretched along their length.
    static void DrawImage(HDC hDC, HBITMAP bitmap, const RECT& rcDest, const RECT& rcPaint, const RECT& rcSource,
                          const RECT& rcCorners, bool alpha, BYTE fade = 255, bool hole = false,
                          bool tiledX = false, bool tiledY = false);

    // ---- fills, outlines, clips -----------------------------------------
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    static void DrawGradient(HDC hDC, const RECT& rc, DWORD color1, DWORD color2, bool vertical, int steps);
    static void DrawLine(HDC hDC, const RECT& rc, int width, DWORD color, int style = PS_SOLID);
    static void DrawRect(HDC hDC, const RECT& rc, int width, DWORD color, int style = PS_SOLID);
    static void DrawRoundRect(HDC hDC, const RECT& rc, int width, int roundX, int roundY, DWORD color,
                              int style = PS_SOLID);

    static void ClipToRect(HDC hDC, const RECT& rc, CClipScope& scope);
    static void ClipToRoundRect(HDC hDC, const RECT& rc, const RECT& rcItem, int roundX, int roundY,
                                CClipScope& scope);
    // Select the clip that the scope replaced, or the scope's own, for a
    // painter that must draw outside (or back inside) the narrowed clip.
    static void SelectSavedClip(HDC hDC, const CClipScope& scope);
    static void SelectScopeClip(HDC hDC, const CClipScope& scope);

    // A 32-bit BI_RGB DIB section with bottom-up rows; bits receives the
    // pixels (may be null).
    static HBITMAP CreateArgbBitmap(HDC hDC, int width, int height, BYTE** bits);

    // ---- colour adjustment -----------------------------------------------
    static DWORD AdjustColorHsl(DWORD color, short hue, short saturation, short lightness);
    static void AdjustImageHsl(bool on, TImageData* image, short hue, short saturation, short lightness);
    static DWORD AvoidPureBlack(DWORD color);

    // ---- snapshots --------------------------------------------------------
    // The control (or the root painted up to the stop control) painted into
    // a 32-bit DIB of the rectangle's size, with the overlay laid over it
    // when its alpha is not 0. The caller deletes the bitmap.
    static HBITMAP SnapshotControl(CPaintManagerUI* manager, CControlUI* control, const RECT& rc, DWORD overlay);
    static HBITMAP SnapshotWindowArea(CPaintManagerUI* manager, const RECT& rc, CControlUI* stopControl,
                                      DWORD overlay);

    // ---- text (render_text.cpp) ------------------------------------------
    // Plain text through DrawTextW, or GDI+ for layered windows and managers
    // that ask for it; with DT_CALCRECT rc receives the measured size.
    static void DrawPlainText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const wchar_t* text, DWORD color,
                              int font, UINT style);
    static void DrawTextWithBkColor(HDC hDC, CPaintManagerUI* manager, RECT& rc, const wchar_t* text,
                                    DWORD textColor, int font, UINT style, DWORD bkColor);
    // Tagged text. linkCount: in, the slots of linkRects and linkTexts; out,
    // the links found (never more than the slots).
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const wchar_t* text, DWORD color,
                             RECT* linkRects, CUIString* linkTexts, int& linkCount, int font, UINT style);
    static SIZE MeasureText(HDC hDC, CPaintManagerUI* manager, const wchar_t* text, int font);
    // ---- end of text ------------------------------------------------------
};

}  // namespace SkinUI
