#pragma once
// CColorPaletteUI: picks a colour in hue, saturation and lightness. The
// palette at the top shows hue across and lightness down at the current
// saturation; the bar at the bottom shows saturation across at the current
// hue and lightness; a thumb image marks the choice on each. Both are
// computed into one off-screen 32-bit bitmap and stretched onto the control.
// Releasing the mouse sends "colorchanged" (wParam: the colour as ARGB).
// Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/core/controls/control.h"

namespace SkinUI {

// H 0..360, S and L 0..200: an opaque ARGB colour; a pure black comes out as
// RGB 1, 0, 0, so that it never reads as "no colour".
DWORD HslToArgb(int hue, int saturation, int lightness);

class CColorPaletteUI : public CControlUI {
public:
    // The off-screen bitmap: the palette in rows 1 to 200, columns 0 to 359;
    // the bar from row 210, columns 0 to 199.
    static constexpr int kBitmapWidth = 400;
    static constexpr int kBitmapHeight = 360;
    static constexpr int kBarRow = 210;
    static constexpr int kMaxBarHeight = 150;

    CColorPaletteUI();
    ~CColorPaletteUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void OnInit() override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintBkColor(HDC hDC) override;
    virtual void PaintPallet(HDC hDC);

    // HSL(H, S, L) as ARGB with alpha 0xFF.
    DWORD GetSelectColor() const;
    int GetHue() const { return m_nCurH; }
    int GetSaturation() const { return m_nCurS; }
    int GetLightness() const { return m_nCurB; }
    void SetPalletHeight(int height);
    int GetPalletHeight() const { return m_nPalletHeight; }
    // Heights above 150 become 150.
    void SetBarHeight(int height);
    int GetBarHeight() const { return m_nBarHeight; }
    void SetThumbImage(const wchar_t* description);
    const CUIString& GetThumbImage() const { return m_strThumbImage; }
    POINT GetPalletThumb() const { return m_ptLastPalletMouse; }
    // A pixel of the off-screen bitmap as 0xAARRGGBB; 0 outside it or before
    // it exists.
    DWORD GetBitmapPixel(int x, int y) const;
    // The off-screen bitmap (null before OnInit); the control keeps it.
    HBITMAP GetBitmap() const { return m_hMemBitmap; }

private:
    enum DragTarget { DragNone, DragPallet, DragBar };

    void UpdatePalletData();
    void UpdateBarData();
    void SetPixel(int x, int y, DWORD argb);
    // Takes H and L from a point over the palette, the thumb clamped to it.
    void TakePalletPoint(POINT pt);

    HDC m_hMemDC;
    HBITMAP m_hMemBitmap;
    HGDIOBJ m_hOldBitmap;
    DWORD* m_pBits;
    UINT m_uButtonState;
    DragTarget m_drag;
    int m_nCurH;
    int m_nCurS;
    int m_nCurB;
    int m_nPalletHeight;
    int m_nBarHeight;
    POINT m_ptLastPalletMouse;
    CUIString m_strThumbImage;
};

}  // namespace SkinUI
