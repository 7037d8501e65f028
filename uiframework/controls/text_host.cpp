/*
 * Lets a rich edit without a window of its own use the system's text services, by answering their
 * questions and carrying out their requests. CreateHost fills in the formats and style first and
 * then makes the services, which read that state back through the TxGet methods. Later changes
 * follow one pattern: a setter stores the new value, then tells the services which property
 * changed so that they ask again. Requests in the other direction, such as scrolling, caret,
 * timers and capture, go to the owning control, its paint manager or the paint window. The setters
 * use the services pointer unchecked, so they need a host that CreateHost returned.
 */
#include "uiframework/controls/text_host.h"

#include <cwchar>

#include "uiframework/controls/rich_edit.h"
#include "uiframework/controls/text_services_library.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// The interface id of ITextHost (the published contract's).
const IID kIidTextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// 32767 characters, used whenever the control gives no positive limit.
const LONG kDefaultMaxLength = 0x7FFF;
// The services take the extent in hundredths of a millimetre (2540 to the inch) and font heights
// and tabs in twips (1440 to the inch, 20 to the point).
const LONG kHimetricPerInch = 2540;
const LONG kTwipsPerInch = 1440;
// Every paragraph member the host sets: alignment, tabs, indents, numbering
// and the offset.
const DWORD kParaFormatMask = 0x8001003F;
// No selection bar, no accelerator, '*' for a password's characters.
const LONG kSelectionBarWidth = 0;
const LONG kNoAcceleratorPos = -1;
const wchar_t kPasswordChar = L'*';

}  // namespace

CTxtWinHost::CTxtWinHost()
    : m_pOwner(nullptr),
      m_cRefs(0),
      m_pServices(nullptr),
      m_hLibrary(nullptr),
      m_dwStyle(ES_MULTILINE),
      m_dwFlags(0),
      m_caretWidth(0),
      m_caretHeight(0),
      m_prevCaretWidth(0),
      m_prevCaretHeight(0),
      m_ptCaret{0, 0},
      m_maxLength(kDefaultMaxLength),
      m_rcClient{0, 0, 0, 0},
      m_sizelExtent{0, 0},
      m_cf(),
      m_pf() {}

CTxtWinHost::~CTxtWinHost() {
    if (m_pServices) {
        // Deactivation must come while the services still exist, so it precedes the release. The
        // pointer is null when Init failed before creating them.
        m_pServices->OnTxInPlaceDeactivate();
        m_pServices->Release();
        m_pServices = nullptr;
    }
    // The library stays loaded until the services it made are gone.
    if (m_hLibrary) ::FreeLibrary(m_hLibrary);
}

CTxtWinHost* CTxtWinHost::CreateHost(CRichEditUI* control, const CREATESTRUCTW* create) {
    CTxtWinHost* host = new CTxtWinHost;
    if (host->Init(control, create)) return host;
    // Deleted directly, not released: nobody else has received this host, and the destructor
    // cleans up whatever Init had already made.
    delete host;
    return nullptr;
}

bool CTxtWinHost::Init(CRichEditUI* control, const CREATESTRUCTW* create) {
    m_pOwner = control;
    // Counted before the services are created, because they may add and release references to the
    // host; starting from zero, such a pair would delete it in the middle of Init.
    m_cRefs = 1;
    CPaintManagerUI* manager = control->GetManager();
    InitCharFormat(manager ? manager->GetFont(control->GetFont()) : nullptr);
    // Must follow InitCharFormat, which resets the whole format including the colour.
    m_cf.crTextColor = ToWin32Color(control->GetTextColor());

    m_pf.cbSize = sizeof(m_pf);
    m_pf.dwMask = kParaFormatMask;
    m_pf.wAlignment = PFA_LEFT;
    m_pf.cTabCount = 1;
    // In twips: 720 is a tab stop at half an inch.
    m_pf.rgxTabs[0] = 720;

    m_dwStyle = ES_MULTILINE;
    SetFlag(kRich, control->IsRich());
    m_maxLength = control->GetLimitText() > 0 ? control->GetLimitText() : kDefaultMaxLength;
    if (create) {
        m_dwStyle = static_cast<DWORD>(create->style);
        // Either horizontal scrolling style turns wrapping off, as lines may then run past the
        // right edge. Without a record the flag stays clear.
        SetFlag(kWordWrap, (m_dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0);
        // Centring wins when both alignment styles are set.
        if (m_dwStyle & ES_CENTER) m_pf.wAlignment = PFA_CENTER;
        else if (m_dwStyle & ES_RIGHT) m_pf.wAlignment = PFA_RIGHT;
    }

    // Comes after formats, style, flags and length limit are set, since the services can call back
    // for them while being created.
    if (!CreateTextServicesFor(this, &m_hLibrary, &m_pServices)) return false;
    if (create && create->lpszName && FAILED(m_pServices->TxSetText(create->lpszName))) return false;
    return true;
}

void CTxtWinHost::InitCharFormat(HFONT font) {
    m_cf = CHARFORMAT2W();
    m_cf.cbSize = sizeof(m_cf);
    m_cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_CHARSET | CFM_OFFSET | CFM_FACE | CFM_COLOR | CFM_SIZE;
    m_cf.yOffset = 0;
    LOGFONTW lf = {};
    // A missing font, or a handle GetObject cannot read, falls back to the system's default GUI
    // font, so the format still describes a usable face.
    if (!font || ::GetObjectW(font, sizeof(lf), &lf) == 0) ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // A negative lfHeight is a character height in pixels, hence the sign change. At 96 dpi, -12
    // becomes 12 * 1440 / 96 = 180 twips, or 9 points.
    m_cf.yHeight = -lf.lfHeight * kTwipsPerInch / DeviceDpi(LOGPIXELSY);
    m_cf.dwEffects = 0;
    if (lf.lfWeight >= FW_BOLD) m_cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic) m_cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline) m_cf.dwEffects |= CFE_UNDERLINE;
    m_cf.bCharSet = lf.lfCharSet;
    m_cf.bPitchAndFamily = lf.lfPitchAndFamily;
    wcsncpy(m_cf.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    // wcsncpy adds no terminator when the name fills the count, so the last element is set by
    // hand.
    m_cf.szFaceName[LF_FACESIZE - 1] = 0;
}

COLORREF CTxtWinHost::ToWin32Color(DWORD argb) const {
    CPaintManagerUI* manager = m_pOwner ? m_pOwner->GetManager() : nullptr;
    if (manager && manager->IsLayered()) argb = CRenderEngine::AvoidPureBlack(argb);
    // Drops the alpha and swaps the byte order, as a COLORREF keeps red in the lowest byte:
    // 0xFF112233 becomes 0x00332211.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

HWND CTxtWinHost::PaintWindow() const {
    CPaintManagerUI* manager = m_pOwner ? m_pOwner->GetManager() : nullptr;
    return manager ? manager->GetPaintWindow() : nullptr;
}

int CTxtWinHost::DeviceDpi(int index) const {
    CPaintManagerUI* manager = m_pOwner ? m_pOwner->GetManager() : nullptr;
    HDC dc = manager ? manager->GetPaintDC() : nullptr;
    const int dpi = dc ? ::GetDeviceCaps(dc, index) : 0;
    // Without a manager or a paint DC, 96 stands in. The result is always positive, so callers may
    // divide by it.
    return dpi > 0 ? dpi : 96;
}

void CTxtWinHost::SetClientRect(const RECT& rc) {
    m_rcClient = rc;
    // Pixels to hundredths of a millimetre: a width of 192 at 96 dpi gives 5080. Rectangle and
    // extent change together because the services ask for both.
    m_sizelExtent.cx = ::MulDiv(rc.right - rc.left, kHimetricPerInch, DeviceDpi(LOGPIXELSX));
    m_sizelExtent.cy = ::MulDiv(rc.bottom - rc.top, kHimetricPerInch, DeviceDpi(LOGPIXELSY));
    // Sent last, since the services may fetch the new rectangle and extent during this very call.
    m_pServices->OnTxPropertyBitsChange(TXTBIT_CLIENTRECTCHANGE, TRUE);
}

void CTxtWinHost::SetColor(DWORD argb) {
    m_cf.crTextColor = ToWin32Color(argb);
    m_pServices->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetFont(HFONT font) {
    if (!font) return;
    // Saved around InitCharFormat, which clears the format; otherwise a change of font would lose
    // the text colour.
    const COLORREF color = m_cf.crTextColor;
    InitCharFormat(font);
    m_cf.crTextColor = color;
    m_pServices->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetMaxLength(LONG length) {
    // Zero or a negative length restores the default limit instead of forbidding input.
    m_maxLength = length > 0 ? length : kDefaultMaxLength;
    m_pServices->OnTxPropertyBitsChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

void CTxtWinHost::SetTransparent(bool transparent) {
    SetFlag(kTransparent, transparent);
    m_pServices->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetRichTextFlag(bool rich) {
    SetFlag(kRich, rich);
    m_pServices->OnTxPropertyBitsChange(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

bool CTxtWinHost::OnTxInPlaceActivate(const RECT* rc) {
    return SUCCEEDED(m_pServices->OnTxInPlaceActivate(rc));
}

bool CTxtWinHost::DoSetCursor(const RECT* rc, const POINT* pt) {
    const RECT* area = rc ? rc : &m_rcClient;
    // False tells the caller that the point is outside and that the cursor was not touched.
    if (!::PtInRect(area, *pt)) return false;
    HDC dc = TxGetDC();
    m_pServices->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, dc, nullptr, area, pt->x, pt->y);
    TxReleaseDC(dc);
    return true;
}

// ---- IUnknown -----------------------------------------------------------

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidTextHost)) {
        *object = static_cast<ITextHost*>(this);
        // The caller owns the reference added here and must release it.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// A plain increment is enough because the host stays on the UI thread.
ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef() { return ++m_cRefs; }

ULONG STDMETHODCALLTYPE CTxtWinHost::Release() {
    // The count is copied first, since the member no longer exists once the host has deleted
    // itself.
    const ULONG refs = --m_cRefs;
    if (refs == 0) delete this;
    return refs;
}

// ---- ITextHost ----------------------------------------------------------

HDC CTxtWinHost::TxGetDC() {
    CPaintManagerUI* manager = m_pOwner->GetManager();
    return manager ? manager->GetPaintDC() : nullptr;
}

// The DC belongs to the paint manager, which lends it in TxGetDC, so there is nothing to give
// back; 1 reports success.
INT CTxtWinHost::TxReleaseDC(HDC) { return 1; }

WINBOOL CTxtWinHost::TxShowScrollBar(INT bar, WINBOOL show) {
    CScrollBarUI* vertical = m_pOwner->GetVerticalScrollBar();
    CScrollBarUI* horizontal = m_pOwner->GetHorizontalScrollBar();
    if (vertical && (bar == SB_VERT || bar == SB_BOTH)) vertical->SetVisible(show != FALSE);
    if (horizontal && (bar == SB_HORZ || bar == SB_BOTH)) horizontal->SetVisible(show != FALSE);
    return TRUE;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT bar, INT arrows) {
    const bool vertical = bar == SB_VERT || bar == SB_BOTH;
    const bool horizontal = bar == SB_HORZ || bar == SB_BOTH;
    // A bar that already exists is requested again along with the new one, so a call for one
    // direction does not pass false for the other's bar.
    m_pOwner->EnableScrollBar(vertical || m_pOwner->GetVerticalScrollBar() != nullptr,
                              horizontal || m_pOwner->GetHorizontalScrollBar() != nullptr);
    if (arrows != ESB_DISABLE_BOTH) TxShowScrollBar(bar, TRUE);
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL) {
    CScrollBarUI* target = nullptr;
    LONG extent = 0;
    if (bar == SB_VERT) {
        target = m_pOwner->GetVerticalScrollBar();
        extent = m_rcClient.bottom - m_rcClient.top;
    } else if (bar == SB_HORZ) {
        target = m_pOwner->GetHorizontalScrollBar();
        extent = m_rcClient.right - m_rcClient.left;
    }
    if (!target) return TRUE;
    // The part of the content that does not fit: 0 to 500 in a client height of 200 leaves a
    // scroll range of 300. At zero or below, everything fits and the bar is hidden. 64 bits keep
    // the subtraction from overflowing.
    const LONGLONG overflow = static_cast<LONGLONG>(maxPos) - minPos - extent;
    if (overflow > 0) {
        target->SetVisible(true);
        target->SetScrollRange(overflow);
    } else {
        target->SetVisible(false);
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT bar, INT pos, WINBOOL) {
    CScrollBarUI* target = bar == SB_VERT ? m_pOwner->GetVerticalScrollBar()
                           : bar == SB_HORZ ? m_pOwner->GetHorizontalScrollBar()
                                            : nullptr;
    if (target) target->SetScrollPos(pos);
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rc, WINBOOL) {
    CPaintManagerUI* manager = m_pOwner->GetManager();
    // A null rectangle means the whole client area.
    if (manager) manager->Invalidate(rc ? *rc : m_rcClient);
}

void CTxtWinHost::TxViewChange(WINBOOL) {
    if (m_pOwner->OnTxViewChanged()) m_pOwner->Invalidate();
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height) {
    // Kept because TxSetCaretPos needs the size to work out which area the caret covers.
    m_caretWidth = width;
    m_caretHeight = height;
    return ::CreateCaret(PaintWindow(), bitmap, width, height);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL show) {
    SetFlag(kCaretShown, show != FALSE);
    return show ? ::ShowCaret(PaintWindow()) : ::HideCaret(PaintWindow());
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) {
    CPaintManagerUI* manager = m_pOwner->GetManager();
    // Uses the size from the last move, not the current one: TxCreateCaret may have changed the
    // size since, and the old area must be covered in full.
    const RECT old = {m_ptCaret.x, m_ptCaret.y, m_ptCaret.x + m_prevCaretWidth, m_ptCaret.y + m_prevCaretHeight};
    // A layered window repaints both the old and the new place at each move. Other windows repaint
    // the old place only after NeedFreshCaret, and just once.
    if (manager && manager->IsLayered()) {
        manager->Invalidate(old);
        const RECT now = {x, y, x + m_caretWidth, y + m_caretHeight};
        manager->Invalidate(now);
    } else if (m_dwFlags & kCaretNeedsErase) {
        if (manager) manager->Invalidate(old);
        m_dwFlags &= ~kCaretNeedsErase;
    }
    m_prevCaretWidth = m_caretWidth;
    m_prevCaretHeight = m_caretHeight;
    m_ptCaret = {x, y};
    return ::SetCaretPos(x, y);
}

WINBOOL CTxtWinHost::TxSetTimer(UINT id, UINT timeout) {
    CPaintManagerUI* manager = m_pOwner->GetManager();
    // Registered for the control, so the timer's events reach the control and not the host;
    // TxKillTimer names the same pair of control and id.
    return manager && manager->SetTimer(m_pOwner, id, timeout) ? TRUE : FALSE;
}

void CTxtWinHost::TxKillTimer(UINT id) {
    CPaintManagerUI* manager = m_pOwner->GetManager();
    if (manager) manager->KillTimer(m_pOwner, id);
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(WINBOOL capture) {
    CPaintManagerUI* manager = m_pOwner->GetManager();
    if (manager) {
        if (capture) manager->SetCapture();
        else manager->ReleaseCapture();
    }
    SetFlag(kCaptured, capture != FALSE);
}

void CTxtWinHost::TxSetFocus() { m_pOwner->SetFocus(); }

void CTxtWinHost::TxSetCursor(HCURSOR cursor, WINBOOL) { ::SetCursor(cursor); }

// Client coordinates here are those of the paint window, not of the control, as the control has no
// window.
WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT pt) { return ::ScreenToClient(PaintWindow(), pt); }

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT pt) { return ::ClientToScreen(PaintWindow(), pt); }

HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }

HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rc) {
    *rc = m_rcClient;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT rc) {
    *rc = RECT{0, 0, 0, 0};
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format) {
    *format = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format) {
    *format = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) { return ::GetSysColor(index); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
    *style = (m_dwFlags & kTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
    *length = static_cast<DWORD>(m_maxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* bars) {
    *bars = m_dwStyle & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* ch) {
    *ch = kPasswordChar;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pos) {
    *pos = kNoAcceleratorPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent) {
    *extent = m_sizelExtent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
    DWORD value = 0;
    if (m_dwStyle & ES_MULTILINE) value |= TXTBIT_MULTILINE;
    if (m_dwStyle & ES_READONLY) value |= TXTBIT_READONLY;
    if (m_dwStyle & ES_PASSWORD) value |= TXTBIT_USEPASSWORD;
    // Reversed sense: the style asks to keep the selection visible, the property bit asks to hide
    // it, so a missing ES_NOHIDESEL sets the bit.
    if (!(m_dwStyle & ES_NOHIDESEL)) value |= TXTBIT_HIDESELECTION;
    if (m_dwFlags & kRich) value |= TXTBIT_RICHTEXT;
    if (m_dwFlags & kWordWrap) value |= TXTBIT_WORDWRAP;
    *bits = value & mask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
    if (code == EN_REQUESTRESIZE) {
        const REQRESIZE* request = static_cast<const REQRESIZE*>(data);
        if (request) {
            // The requested right and bottom are taken as width and height from the present
            // corner: with left at 10, a request of 200 puts the right edge at 210. The control is
            // not told of this notification; all others go to it.
            m_rcClient.right = m_rcClient.left + request->rc.right;
            m_rcClient.bottom = m_rcClient.top + request->rc.bottom;
        }
        return S_OK;
    }
    m_pOwner->OnTxNotify(code, data);
    return S_OK;
}

// No input context is offered, which is why the release below has nothing to do.
HIMC CTxtWinHost::TxImmGetContext() { return nullptr; }

void CTxtWinHost::TxImmReleaseContext(HIMC) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
    *width = kSelectionBarWidth;
    return S_OK;
}

}  // namespace SkinUI
