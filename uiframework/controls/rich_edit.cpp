// The rich edit's state, attributes, text, layout, scrolling and painting.
#include "uiframework/controls/rich_edit.h"

#include <cwchar>

#include "uiframework/controls/text_host.h"
#include "uiframework/core/base/number_list.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

const wchar_t kClassName[] = L"RichEdit";
const int kDefaultLimitText = 0x7FFF;

// Unlike the names compared with _wcsicmp below, this is case-sensitive: "TRUE" reads as false,
// and so does null.
bool IsTrue(const wchar_t* value) { return value && wcscmp(value, L"true") == 0; }

}  // namespace

// No text host exists until OnInit creates it. Until then the settings live in the members and in
// the style bits of m_lTwhStyle, so code that uses m_pTwh has to check it or be called only after
// such a check.
CRichEditUI::CRichEditUI()
    : m_pTwh(nullptr),
      m_bWantTab(true),
      m_bWantReturn(true),
      m_bWantCtrlReturn(true),
      m_bTransparent(true),
      m_bRich(true),
      m_bVScrollBarFixing(false),
      m_dwTextColor(0),
      m_dwDisabledTextColor(0),
      m_iFont(-1),
      m_iLimitText(kDefaultLimitText),
      m_lTwhStyle(ES_MULTILINE),
      m_bDrawCaret(true),
      m_bInited(false),
      m_rcTextPadding{0, 0, 0, 0},
      m_dwTipValueColor(0xFFBAC0C5),
      m_uTipValueAlign(DT_SINGLELINE) {}

// The host is released through its reference count, not deleted. The manager must then drop the
// message filter and the timer, because both refer to this object and would otherwise outlive it.
CRichEditUI::~CRichEditUI() {
    if (m_pTwh) {
        m_pTwh->Release();
        m_pTwh = nullptr;
    }
    if (m_pManager) {
        m_pManager->RemoveMessageFilter(this);
        m_pManager->KillTimer(this);
    }
}

const wchar_t* CRichEditUI::GetClass() const { return kClassName; }

void* CRichEditUI::GetInterface(const wchar_t* name) {
    if (name && wcscmp(name, L"RichEdit") == 0) return static_cast<CRichEditUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CRichEditUI::GetInputFlags() { return IsEnabled() ? (InputTabStop | InputSetCursor) : 0; }

// ---- text ---------------------------------------------------------------

LRESULT CRichEditUI::TextLength() {
    // 1200 is the UTF-16 code page, so the answer counts wchar_t units, the same units GetText
    // uses for its buffer.
    GETTEXTLENGTHEX request = {GTL_DEFAULT, 1200};
    return SendToText(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request));
}

// Asks for the length, then copies the text into a buffer with one extra place for the terminator.
// The const_cast is needed because the messages go through non-const methods. A missing host,
// empty text or a negative error result all give an empty string.
CUIString CRichEditUI::GetText() const {
    if (!m_pTwh) return CUIString();
    CRichEditUI* self = const_cast<CRichEditUI*>(this);
    const LRESULT length = self->TextLength();
    if (length <= 0) return CUIString();
    wchar_t* buffer = new wchar_t[length + 1];
    buffer[0] = 0;
    GETTEXTEX textRequest = {};
    // The size is in bytes and includes the terminator: 5 characters need (5 + 1) * 2 = 12 bytes.
    textRequest.cb = static_cast<DWORD>((length + 1) * sizeof(wchar_t));
    textRequest.flags = GT_DEFAULT;
    textRequest.codepage = 1200;
    self->SendToText(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&textRequest), reinterpret_cast<LPARAM>(buffer));
    buffer[length] = 0;
    CUIString text(buffer);
    delete[] buffer;
    return text;
}

// The text is stored even without a host, because OnInit passes m_sText to the host it creates.
// With a host, everything is selected and replaced, and the replacement cannot be undone.
void CRichEditUI::SetText(const wchar_t* text) {
    m_sText = text ? text : L"";
    if (!m_pTwh) return;
    SetSel(0, -1);
    ReplaceSel(m_sText.GetData(), false);
}

// The range 0 to -1 selects the whole text; SetText and SetSelAll rely on this.
void CRichEditUI::SetSel(long start, long end) {
    CHARRANGE range = {start, end};
    SendToText(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void CRichEditUI::SetSelAll() { SetSel(0, -1); }

// Null acts as empty text, which deletes the selection.
void CRichEditUI::ReplaceSel(const wchar_t* text, bool canUndo) {
    SendToText(EM_REPLACESEL, canUndo ? TRUE : FALSE, reinterpret_cast<LPARAM>(text ? text : L""));
}

bool CRichEditUI::Undo() { return SendToText(EM_UNDO) != 0; }

bool CRichEditUI::Redo() { return SendToText(EM_REDO) != 0; }

bool CRichEditUI::CanUndo() { return SendToText(EM_CANUNDO) != 0; }

bool CRichEditUI::CanRedo() { return SendToText(EM_CANREDO) != 0; }

void CRichEditUI::Cut() { SendToText(WM_CUT); }

void CRichEditUI::Copy() { SendToText(WM_COPY); }

void CRichEditUI::Paste() { SendToText(WM_PASTE); }

void CRichEditUI::Clear() { SendToText(WM_CLEAR); }

WORD CRichEditUI::GetSelectionType() { return static_cast<WORD>(SendToText(EM_SELECTIONTYPE)); }

// ---- settings -----------------------------------------------------------

DWORD CRichEditUI::ShownTextColor() const {
    if (IsEnabled()) return m_dwTextColor;
    // Zero means that no disabled colour was set; the manager's default then applies, or 0 while
    // there is no manager.
    if (m_dwDisabledTextColor != 0) return m_dwDisabledTextColor;
    return m_pManager ? m_pManager->GetDefaultDisabledColor() : 0;
}

void CRichEditUI::SetTransparent(bool transparent) {
    m_bTransparent = transparent;
    if (m_pTwh) m_pTwh->SetTransparent(transparent);
}

void CRichEditUI::SetRich(bool rich) {
    m_bRich = rich;
    if (m_pTwh) m_pTwh->SetRichTextFlag(rich);
}

// Changes only the stored style, which OnInit reads when it creates the host. The host is not told
// here.
void CRichEditUI::SetMultiLine(bool multiLine) {
    if (multiLine) m_lTwhStyle |= ES_MULTILINE;
    else m_lTwhStyle &= ~ES_MULTILINE;
}

// The index is kept in any case, since the tip text is drawn with it too. The font itself can be
// looked up only with a manager and passed on only to an existing host.
void CRichEditUI::SetFont(int index) {
    m_iFont = index;
    if (m_pTwh && m_pManager) m_pTwh->SetFont(m_pManager->GetFont(index));
}

void CRichEditUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    // While disabled, the host keeps the colour chosen by ShownTextColor; SetEnabled passes on the
    // stored one when the control is enabled again.
    if (m_pTwh && IsEnabled()) m_pTwh->SetColor(color);
}

void CRichEditUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    if (m_pTwh && !IsEnabled()) m_pTwh->SetColor(ShownTextColor());
}

void CRichEditUI::SetLimitText(int chars) {
    // Zero or a negative count restores the default limit of 32767 characters.
    m_iLimitText = chars > 0 ? chars : kDefaultLimitText;
    if (m_pTwh) m_pTwh->SetMaxLength(m_iLimitText);
}

void CRichEditUI::SetTextPadding(RECT padding) {
    m_rcTextPadding = padding;
    Invalidate();
}

void CRichEditUI::SetTipValue(const wchar_t* text) {
    m_sTipValue = text ? text : L"";
    Invalidate();
}

void CRichEditUI::SetTipValueColor(DWORD color) {
    m_dwTipValueColor = color;
    Invalidate();
}

void CRichEditUI::SetEnabled(bool enable) {
    // The base must switch the state first, because ShownTextColor asks IsEnabled to choose the
    // colour.
    CContainerUI::SetEnabled(enable);
    if (m_pTwh) m_pTwh->SetColor(ShownTextColor());
}

// Creates the host from the settings gathered so far. The flag is set before the attempt, so a
// second call does nothing, even after a failed creation. Without a host, the control gets neither
// message filter nor caret timer.
void CRichEditUI::OnInit() {
    if (m_bInited) return;
    m_bInited = true;
    CREATESTRUCTW create = {};
    create.style = m_lTwhStyle;
    create.lpszName = m_sText.GetData();
    m_pTwh = CTxtWinHost::CreateHost(this, &create);
    if (!m_pTwh) return;
    m_pTwh->SetTransparent(m_bTransparent);
    SendToText(EM_SETLANGOPTIONS);
    // The text services report changes, dropped files and link events only when the mask asks for
    // them.
    SendToText(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_DROPFILES | ENM_LINK);
    m_pTwh->OnTxInPlaceActivate(nullptr);
    if (m_pManager) {
        m_pManager->AddMessageFilter(this);
        m_pManager->SetTimer(this, kCaretTimerId, ::GetCaretBlinkTime());
    }
    // A SetEnabled call made before the host existed could not pass the disabled colour on, so it
    // is done now.
    if (!IsEnabled()) m_pTwh->SetColor(ShownTextColor());
}

// The style bits set here take effect through OnInit, so these attributes must be read before it
// runs. The scroll bar attributes vscrollbar, autovscroll and hscrollbar also go on to the
// container, while autohscroll only changes the style.
void CRichEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"vscrollbar") == 0) {
        if (IsTrue(value)) m_lTwhStyle |= WS_VSCROLL | ES_DISABLENOSCROLL;
        CContainerUI::SetAttribute(name, value);
    } else if (wcscmp(name, L"autovscroll") == 0) {
        if (IsTrue(value)) m_lTwhStyle |= ES_AUTOVSCROLL;
        CContainerUI::SetAttribute(name, value);
    } else if (wcscmp(name, L"hscrollbar") == 0) {
        if (IsTrue(value)) m_lTwhStyle |= WS_HSCROLL | ES_DISABLENOSCROLL;
        CContainerUI::SetAttribute(name, value);
    } else if (wcscmp(name, L"autohscroll") == 0) {
        if (IsTrue(value)) m_lTwhStyle |= ES_AUTOHSCROLL;
    } else if (_wcsicmp(name, L"multiline") == 0) {
        SetMultiLine(IsTrue(value));
    } else if (wcscmp(name, L"wanttab") == 0) {
        SetWantTab(IsTrue(value));
    } else if (wcscmp(name, L"wantreturn") == 0) {
        SetWantReturn(IsTrue(value));
    } else if (wcscmp(name, L"wantctrlreturn") == 0) {
        SetWantCtrlReturn(IsTrue(value));
    } else if (wcscmp(name, L"transparent") == 0) {
        SetTransparent(IsTrue(value));
    } else if (wcscmp(name, L"rich") == 0) {
        SetRich(IsTrue(value));
    } else if (wcscmp(name, L"readonly") == 0) {
        if (IsTrue(value)) m_lTwhStyle |= ES_READONLY;
    } else if (wcscmp(name, L"password") == 0) {
        if (IsTrue(value)) m_lTwhStyle |= ES_PASSWORD;
    } else if (wcscmp(name, L"align") == 0) {
        // Left alignment has no style bit of its own: it is the absence of both others.
        if (wcsstr(value, L"left")) m_lTwhStyle &= ~(ES_CENTER | ES_RIGHT);
        if (wcsstr(value, L"center")) m_lTwhStyle |= ES_CENTER;
        if (wcsstr(value, L"right")) m_lTwhStyle |= ES_RIGHT;
    } else if (wcscmp(name, L"font") == 0) {
        SetFont(_wtoi(value));
    } else if (wcscmp(name, L"textcolor") == 0) {
        SetTextColor(ReadColorValue(value));
    } else if (wcscmp(name, L"disabledtextcolor") == 0) {
        SetDisabledTextColor(ReadColorValue(value));
    } else if (_wcsicmp(name, L"maxchar") == 0) {
        SetLimitText(_wtoi(value));
    } else if (_wcsicmp(name, L"normalimage") == 0) {
        m_sNormalImage = value;
        Invalidate();
    } else if (_wcsicmp(name, L"hotimage") == 0) {
        m_sHotImage = value;
        Invalidate();
    } else if (_wcsicmp(name, L"focusedimage") == 0) {
        m_sFocusedImage = value;
        Invalidate();
    } else if (_wcsicmp(name, L"disabledimage") == 0) {
        m_sDisabledImage = value;
        Invalidate();
    } else if (_wcsicmp(name, L"textpadding") == 0) {
        SetTextPadding(ReadRectList(value));
    } else if (_wcsicmp(name, L"tipvalue") == 0) {
        SetTipValue(value);
    } else if (_wcsicmp(name, L"tipvaluecolor") == 0) {
        SetTipValueColor(ReadColorValue(value));
    } else if (_wcsicmp(name, L"tipvaluealign") == 0) {
        // Each match replaces the whole value, so when the text holds several of these words, the
        // last test that matches decides.
        if (wcsstr(value, L"left")) m_uTipValueAlign = DT_SINGLELINE | DT_LEFT;
        if (wcsstr(value, L"center")) m_uTipValueAlign = DT_SINGLELINE | DT_CENTER;
        if (wcsstr(value, L"right")) m_uTipValueAlign = DT_SINGLELINE | DT_RIGHT;
        Invalidate();
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

// ---- layout -------------------------------------------------------------

RECT CRichEditUI::TextRect(const RECT& view) const {
    // The padding is stored unscaled and scaled at each use, so the member itself never holds
    // scaled lengths.
    const RECT padding = ScaleRect(m_rcTextPadding);
    return {view.left + padding.left, view.top + padding.top, view.right - padding.right,
            view.bottom - padding.bottom};
}

// The width goes in as the limit to fit the text to and may come back changed, which is harmless
// because it is a copy. The caller must have checked that the host exists.
LONG CRichEditUI::NaturalTextHeight(HDC dc, LONG width) const {
    LONG height = 0;
    SIZEL extent = {-1, -1};
    m_pTwh->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, dc, nullptr, nullptr, TXTNS_FITTOCONTENT, &extent,
                                                &width, &height);
    return height;
}

// The base lays out first, then the text gets its rectangle, and the bars are placed last, because
// giving the text its rectangle can show or hide them.
void CRichEditUI::SetPos(RECT rc, bool needInvalidate) {
    CContainerUI::SetPos(rc, needInvalidate);
    const RECT inset = GetInset();
    const RECT inner = {m_rcItem.left + inset.left, m_rcItem.top + inset.top, m_rcItem.right - inset.right,
                        m_rcItem.bottom - inset.bottom};
    // Must be read before SetClientRect, since the text services can hide the bar during that call
    // and the change is found by comparing before with after.
    const bool vVisibleBefore = IsVScrollVisible();
    const RECT view = GetInnerRect();

    if (m_pTwh) {
        const RECT text = TextRect(view);
        m_pTwh->SetClientRect(text);
        const bool vHiddenByServices = vVisibleBefore && !IsVScrollVisible();
        if (m_pVerticalScrollBar && (vHiddenByServices || m_bVScrollBarFixing)) {
            // The text services hid the bar while taking the wider rectangle:
            // keep it while the text is still taller than the area it had.
            const LONG width = (text.right - text.left) + m_pVerticalScrollBar->GetFixedWidth();
            // The text is measured at the width it would have without the bar. With a text area
            // 180 wide and 100 high and a bar of 16, it is measured at 196: a height of 130 keeps
            // the bar, a height of 90 lets it go.
            const LONG height = NaturalTextHeight(m_pManager ? m_pManager->GetPaintDC() : nullptr, width);
            if (height > text.bottom - text.top) {
                m_pVerticalScrollBar->SetVisible(true);
                m_pVerticalScrollBar->SetScrollPos(0);
                // The flag outlasts this call, so later layouts measure again and can hide the bar
                // once the text fits.
                m_bVScrollBarFixing = true;
            } else if (m_bVScrollBarFixing) {
                m_pVerticalScrollBar->SetVisible(false);
                m_bVScrollBarFixing = false;
            }
        }
    }

    // The sizes are read only now, after the visibility is settled. With both bars 16 thick in an
    // inner area of 200 x 100, the vertical one covers 184..200 by 0..84 and the horizontal one
    // 0..184 by 84..100, leaving the corner free.
    const int barWidth = IsVScrollVisible() ? m_pVerticalScrollBar->GetFixedWidth() : 0;
    const int barHeight = IsHScrollVisible() ? m_pHorizontalScrollBar->GetFixedHeight() : 0;
    if (IsVScrollVisible())
        m_pVerticalScrollBar->SetPos({inner.right - barWidth, inner.top, inner.right, inner.bottom - barHeight}, needInvalidate);
    if (IsHScrollVisible())
        m_pHorizontalScrollBar->SetPos({inner.left, inner.bottom - barHeight, inner.right - barWidth, inner.bottom},
                                       needInvalidate);
}

void CRichEditUI::Move(int dx, int dy, bool needInvalidate) {
    CContainerUI::Move(dx, dy, needInvalidate);
    // The host's rectangle uses the same coordinates as the control, so it has to follow the move.
    // The size stays the same, so the bars need no new decision.
    if (m_pTwh) m_pTwh->SetClientRect(TextRect(GetInnerRect()));
}

// ---- scrolling ----------------------------------------------------------

void CRichEditUI::SetScrollPos(SIZE pos, bool notify) {
    (void)notify;
    // The bars move first and the text follows. An axis that did not move sends no message, which
    // also keeps a missing bar from being used.
    const SIZE moved = MoveScrollBarsTo(pos);
    const int dx = moved.cx;
    const int dy = moved.cy;
    if (dy != 0) {
        // Remembered before the message, because handling it may change the bar's position.
        const int wanted = m_pVerticalScrollBar->GetScrollPos();
        SendToText(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, wanted));
        // Plain text scrolls by whole lines and may put the bar back.
        if (!m_bRich && IsVScrollVisible() && m_pVerticalScrollBar->GetScrollPos() != wanted)
            m_pVerticalScrollBar->SetScrollPos(wanted);
    }
    if (dx != 0) SendToText(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_pHorizontalScrollBar->GetScrollPos()));
}

// This and the scroll methods below send scroll messages to the text services instead of moving
// the bars, so the text decides how far a line or a page goes.
void CRichEditUI::LineUp() { SendToText(WM_VSCROLL, SB_LINEUP); }

void CRichEditUI::LineDown() {
    const bool plainWithBar = !m_bRich && IsVScrollVisible();
    // The position must be taken before the message to tell whether the text moved. If a bar with
    // range 105 is still at 100 afterwards, it is put at 105.
    const int before = plainWithBar ? m_pVerticalScrollBar->GetScrollPos() : 0;
    SendToText(WM_VSCROLL, SB_LINEDOWN);
    // Plain text stops short of the last partial line: let the bar reach its end.
    if (plainWithBar && IsVScrollVisible() && m_pVerticalScrollBar->GetScrollPos() <= before)
        m_pVerticalScrollBar->SetScrollPos(m_pVerticalScrollBar->GetScrollRange());
}

void CRichEditUI::PageUp() { SendToText(WM_VSCROLL, SB_PAGEUP); }

void CRichEditUI::PageDown() { SendToText(WM_VSCROLL, SB_PAGEDOWN); }

void CRichEditUI::ScrollToTop() { SendToText(WM_VSCROLL, SB_TOP); }

void CRichEditUI::ScrollToBottom() { SendToText(WM_VSCROLL, SB_BOTTOM); }

void CRichEditUI::LineLeft() { SendToText(WM_HSCROLL, SB_LINELEFT); }

void CRichEditUI::LineRight() { SendToText(WM_HSCROLL, SB_LINERIGHT); }

void CRichEditUI::PageLeft() { SendToText(WM_HSCROLL, SB_PAGELEFT); }

void CRichEditUI::PageRight() { SendToText(WM_HSCROLL, SB_PAGERIGHT); }

void CRichEditUI::ScrollToLeft() { SendToText(WM_HSCROLL, SB_LEFT); }

void CRichEditUI::ScrollToRight() { SendToText(WM_HSCROLL, SB_RIGHT); }

// ---- painting -----------------------------------------------------------

bool CRichEditUI::PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    RECT visible;
    // True means that painting may go on, also when nothing of this control needs painting; false
    // means that stopControl was reached.
    if (!::IntersectRect(&visible, &rcPaint, &m_rcItem)) return true;
    CClipScope clip;
    CRenderEngine::ClipToRect(hDC, visible, clip);
    // The call skips the container's version, because children and scroll bars are painted below,
    // after the text, so that they lie on top of it.
    CControlUI::PaintContent(hDC, rcPaint, stopControl);

    if (m_pTwh) {
        const RECT& client = m_pTwh->GetControlRect();
        const RECTL bounds = {client.left, client.top, client.right, client.bottom};
        m_pTwh->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hDC, nullptr, &bounds, nullptr,
                                          &visible, nullptr, 0, TXTVIEW_ACTIVE);
        // The bar was kept for text that was too tall. Once the text fits, the control is only
        // marked here; hiding the bar is left to SetPos, so the layout does not change in the
        // middle of a paint.
        if (m_bVScrollBarFixing && NaturalTextHeight(hDC, client.right - client.left) <= client.bottom - client.top)
            MarkForUpdate();
    }

    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = GetItemAt(i);
        // Tested before visibility and overlap, so painting stops at this child even if it would
        // have been skipped.
        if (child == stopControl) return false;
        RECT overlap;
        if (!child->IsVisible() || !::IntersectRect(&overlap, &rcPaint, &child->GetPos())) continue;
        if (!child->Paint(hDC, rcPaint, stopControl)) return false;
    }

    // The system caret does not show in the picture of a layered window, so it is drawn here as a
    // filled rectangle, and only while m_bDrawCaret is set.
    if (m_pTwh && m_pManager && m_pManager->IsLayered() && IsFocused() && m_pTwh->IsShowCaret() && m_bDrawCaret) {
        const POINT caret = m_pTwh->GetCaretPos();
        if (::PtInRect(&m_rcItem, caret)) {
            const int width = m_pTwh->GetCaretWidth() > 0 ? m_pTwh->GetCaretWidth() : 1;
            const RECT line = {caret.x, caret.y, caret.x + width, caret.y + m_pTwh->GetCaretHeight()};
            // The alpha byte is forced to opaque, so the default text colour 0 gives a black caret
            // and not an invisible one.
            CRenderEngine::DrawColor(hDC, line, m_dwTextColor | 0xFF000000);
        }
    }

    // The bars come after the text and the children so that neither covers them. Either may be
    // null.
    CScrollBarUI* bars[2] = {m_pVerticalScrollBar, m_pHorizontalScrollBar};
    for (CScrollBarUI* bar : bars) {
        if (!bar || !bar->IsVisible()) continue;
        if (bar == stopControl) return false;
        RECT overlap;
        if (!::IntersectRect(&overlap, &rcPaint, &bar->GetPos())) continue;
        if (!bar->Paint(hDC, rcPaint, stopControl)) return false;
    }

    PaintTipValue(hDC);
    return true;
}

bool CRichEditUI::PaintTipValue(HDC hDC) {
    // Only the length is asked for: this runs on every paint.
    if (m_sTipValue.IsEmpty() || IsFocused() || TextLength() > 0) return false;
    RECT rc = TextRect(m_rcItem);
    // DT_VCENTER works only together with DT_SINGLELINE, which every value assigned to
    // m_uTipValueAlign here contains.
    const UINT style = m_uTipValueAlign | (IsMultiLine() ? DT_TOP : DT_VCENTER);
    CRenderEngine::DrawPlainText(hDC, m_pManager, rc, m_sTipValue.GetData(), m_dwTipValueColor, m_iFont, style);
    return true;
}

// A state picture that is missing or fails to draw falls through to the normal one. The disabled
// state is tested first, so it wins over focus.
void CRichEditUI::PaintStatusImage(HDC hDC) {
    if (!IsEnabled()) {
        if (!m_sDisabledImage.IsEmpty() && DrawImage(hDC, m_sDisabledImage.GetData())) return;
    } else if (IsFocused()) {
        if (!m_sFocusedImage.IsEmpty() && DrawImage(hDC, m_sFocusedImage.GetData())) return;
    }
    if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage.GetData());
}

}  // namespace SkinUI
