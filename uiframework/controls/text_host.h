#pragma once
// CTxtWinHost: the host through which a windowless rich edit (CRichEditUI)
// keeps the system's rich text services. It creates the services, holds the
// character and paragraph formats, the client rectangle and the property
// bits they ask for, and answers their callbacks with operations of the
// control, its container scroll bars, its paint manager and the paint
// window. Reference counted; the control holds the first reference. UI
// thread only.
//
// The ITextHost methods keep the header's declarations without a calling
// convention of their own: the text services call them as C++ member
// functions (thiscall in the 32-bit program), while the IUnknown methods
// are COM's stdcall.
#include <windows.h>
#include <richedit.h>
#include <textserv.h>

namespace SkinUI {

class CRichEditUI;

class CTxtWinHost final : public ITextHost {
public:
    // A new host for the control, created from the record's style and its
    // window name as the initial text (no record: a multi-line field without
    // text). Null when the text services cannot be created.
    static CTxtWinHost* CreateHost(CRichEditUI* control, const CREATESTRUCTW* create);

    ITextServices* GetTextServices() const { return m_pServices; }

    void SetClientRect(const RECT& rc);
    const RECT& GetControlRect() const { return m_rcClient; }
    void SetColor(DWORD argb);
    void SetFont(HFONT font);
    void SetMaxLength(LONG length);
    void SetTransparent(bool transparent);
    void SetRichTextFlag(bool rich);
    bool OnTxInPlaceActivate(const RECT* rc);
    // Lets the text services set the cursor when the point lies in the
    // rectangle (the client rectangle when null).
    bool DoSetCursor(const RECT* rc, const POINT* pt);
    bool IsShowCaret() const { return (m_dwFlags & kCaretShown) != 0; }
    bool IsCaptured() const { return (m_dwFlags & kCaptured) != 0; }
    int GetCaretWidth() const { return m_caretWidth; }
    int GetCaretHeight() const { return m_caretHeight; }
    POINT GetCaretPos() const { return m_ptCaret; }
    // The caret's old place is repainted at its next move.
    void NeedFreshCaret() { m_dwFlags |= kCaretNeedsErase; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextHost
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC hdc) override;
    WINBOOL TxShowScrollBar(INT bar, WINBOOL show) override;
    WINBOOL TxEnableScrollBar(INT bar, INT arrows) override;
    WINBOOL TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL redraw) override;
    WINBOOL TxSetScrollPos(INT bar, INT pos, WINBOOL redraw) override;
    void TxInvalidateRect(LPCRECT rc, WINBOOL mode) override;
    void TxViewChange(WINBOOL update) override;
    WINBOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
    WINBOOL TxShowCaret(WINBOOL show) override;
    WINBOOL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TxSetTimer(UINT id, UINT timeout) override;
    void TxKillTimer(UINT id) override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect,
                          UINT flags) override;
    void TxSetCapture(WINBOOL capture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR cursor, WINBOOL text) override;
    WINBOOL TxScreenToClient(LPPOINT pt) override;
    WINBOOL TxClientToScreen(LPPOINT pt) override;
    HRESULT TxActivate(LONG* oldState) override;
    HRESULT TxDeactivate(LONG newState) override;
    HRESULT TxGetClientRect(LPRECT rc) override;
    HRESULT TxGetViewInset(LPRECT rc) override;
    HRESULT TxGetCharFormat(const CHARFORMATW** format) override;
    HRESULT TxGetParaFormat(const PARAFORMAT** format) override;
    COLORREF TxGetSysColor(int index) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
    HRESULT TxGetMaxLength(DWORD* length) override;
    HRESULT TxGetScrollBars(DWORD* bars) override;
    HRESULT TxGetPasswordChar(TCHAR* ch) override;
    HRESULT TxGetAcceleratorPos(LONG* pos) override;
    HRESULT TxGetExtent(LPSIZEL extent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW* format) override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT* format) override;
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
    HRESULT TxNotify(DWORD code, void* data) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC context) override;
    HRESULT TxGetSelectionBarWidth(LONG* width) override;

private:
    enum Flags : DWORD {
        kWordWrap = 0x2,
        kRich = 0x8,
        kTransparent = 0x40,
        kCaptured = 0x100,
        kCaretShown = 0x200,
        kCaretNeedsErase = 0x400,
    };

    CTxtWinHost();
    ~CTxtWinHost();
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    bool Init(CRichEditUI* control, const CREATESTRUCTW* create);
    void InitCharFormat(HFONT font);
    // The ARGB colour as a Win32 colour, kept off pure black in a layered
    // window (where black would read as transparent).
    COLORREF ToWin32Color(DWORD argb) const;
    HWND PaintWindow() const;
    int DeviceDpi(int index) const;
    void SetFlag(DWORD flag, bool on) { m_dwFlags = on ? (m_dwFlags | flag) : (m_dwFlags & ~flag); }

    CRichEditUI* m_pOwner;
    ULONG m_cRefs;
    ITextServices* m_pServices;
    HMODULE m_hLibrary;
    DWORD m_dwStyle;
    DWORD m_dwFlags;
    int m_caretWidth;
    int m_caretHeight;
    int m_prevCaretWidth;
    int m_prevCaretHeight;
    POINT m_ptCaret;
    LONG m_maxLength;
    RECT m_rcClient;
    SIZEL m_sizelExtent;
    CHARFORMAT2W m_cf;
    PARAFORMAT2 m_pf;
};

}  // namespace SkinUI
