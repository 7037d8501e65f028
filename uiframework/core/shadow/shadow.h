#pragma once
// CShadowUI: the drop shadow of a borderless top-level window. The shadow is
// a separate layered, click-through pop-up owned by the window, a few pixels
// larger and placed behind it; its premultiplied 32-bit picture is either
// computed from the window's region (a blurred outline, shadow_bitmap.h) or
// drawn from a nine-grid image with a hole where the window lies. The
// shadow follows its window by taking over the window's procedure.
//
// Each paint manager owns one shadow; the skin's <Window> attributes set it
// up and the manager creates the shadow window when it attaches a control
// tree. A shadow works on the thread of its window; windows with shadows
// may live on several threads at once (the window -> shadow registry is
// locked).
#include <windows.h>

#include "uiframework/core/base/ui_string.h"

namespace SkinUI {

class CPaintManagerUI;

class CShadowUI {
public:
    // Status bits.
    enum {
        SS_ENABLED = 1,        // the shadow window exists
        SS_VISIBLE = 2,        // the shadow window is shown
        SS_PARENTVISIBLE = 4,  // the window it belongs to is shown
    };

    CShadowUI();
    virtual ~CShadowUI();
    CShadowUI(const CShadowUI&) = delete;
    CShadowUI& operator=(const CShadowUI&) = delete;

    // Registers the shadow's window class once per process; true only for
    // the call that registered it.
    static bool RegisterWindowClass(HINSTANCE instance);

    // Creates the shadow window for the manager's window when the show flag
    // is set. Nothing happens when this shadow already has its window, or
    // the window already has a shadow.
    void Create(CPaintManagerUI* manager);

    // The show flag; it takes effect at the next Create.
    void ShowShadow(bool show);
    bool IsShowShadow() const { return m_bIsShowShadow; }

    // Setters refuse values out of range (false) and change nothing then.
    // An accepted value redraws a visible shadow at once.
    bool SetSize(int size);                      // -35..35; negative: inside the window
    bool SetSharpness(unsigned int sharpness);   // 0..35
    bool SetDarkness(unsigned int darkness);     // 0..255
    bool SetPosition(int x, int y);              // -35..35 each
    bool SetColor(COLORREF color);               // 0xRRGGBB
    bool SetImage(const wchar_t* image);         // switches to image mode; null refused
    bool SetShadowCorner(int left, int top, int right, int bottom);  // none negative

    int GetSize() const { return m_nSize; }
    unsigned int GetSharpness() const { return m_nSharpness; }
    unsigned int GetDarkness() const { return m_nDarkness; }
    POINT GetPosition() const { return {m_nxOffset, m_nyOffset}; }
    COLORREF GetColor() const { return m_Color; }
    const wchar_t* GetImage() const { return m_sShadowImage.GetData(); }
    RECT GetShadowCorner() const { return m_rcShadowCorner; }
    bool IsImageMode() const { return m_bIsImageMode; }
    BYTE GetStatus() const { return m_Status; }
    HWND GetHWND() const { return m_hWnd; }

    // Copies the settings into another shadow (image mode: image, corner and
    // size; otherwise size, sharpness, darkness, colour and offset), then the
    // show flag. False for null.
    bool CopyShadow(CShadowUI* other);

    // Draws the picture for the window's current size and moves the shadow
    // window to it. Nothing unless the shadow is shown.
    void Update(HWND parent);

    // Premultiplies the three colour bytes by alpha / 255 (the alpha byte
    // itself is left 0).
    static DWORD PreMultiply(COLORREF color, unsigned int alpha);

    // Fills a zeroed bottom-up bitmap of the shadow's size with the blurred
    // outline of the window's region (the whole window when it has none).
    void MakeShadow(UINT32* bits, HWND parent, const RECT* parentRect);

    // The shadow of a window, null when it has none.
    static CShadowUI* FindShadow(HWND parent);

    // Tests see the picture handed to UpdateLayeredWindow here: the shadow
    // window, the memory DC holding the bitmap, the screen position and the
    // size.
    typedef void (*ShadowUpdateRecorder)(HWND hwnd, HDC source, const POINT& position, const SIZE& size);
    static void SetShadowUpdateRecorder(ShadowUpdateRecorder recorder);

private:
    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnParentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    POINT Placement(const RECT& parentRect) const;
    void Follow(HWND parent);
    void ShowFromParent();
    void HideFromParent();
    void UpdateIfVisible();

    CPaintManagerUI* m_pManager;
    HWND m_hWnd;
    WNDPROC m_OriParentProc;
    BYTE m_Status;
    bool m_bIsImageMode;
    bool m_bIsShowShadow;
    unsigned char m_nDarkness;
    unsigned char m_nSharpness;
    signed char m_nSize;
    signed char m_nxOffset;
    signed char m_nyOffset;
    WORD m_wParentWidth;   // the size of the last WM_SIZE
    WORD m_wParentHeight;
    bool m_bUpdate;        // the picture is drawn again at the next WM_PAINT
    COLORREF m_Color;
    CUIString m_sShadowImage;
    RECT m_rcShadowCorner;
};

}  // namespace SkinUI
