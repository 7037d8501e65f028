#pragma once
// CRichEditUI: a windowless, multi-line text field. It has no window of its
// own: it hosts the system's rich text services through CTxtWinHost, draws
// them into the paint manager's DC, feeds them the window's mouse, keyboard
// and IME messages through its message filter, maps their scroll bars onto
// the container's skinned bars, shows a hint text while empty and offers a
// right-click edit menu. Without text services (the library missing) it
// still paints its background and hint and keeps the text it was given.
// Owned by its container; UI thread only.
#include <windows.h>
#include <richedit.h>

#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/tab_key_owner.h"
#include "uiframework/core/paint/listener_interfaces.h"

namespace SkinUI {

class CTxtWinHost;

class CRichEditUI : public CContainerUI, public IMessageFilterUI, public ITabKeyOwnerUI {
public:
    // The manager's timer of the drawn caret's blink.
    static const UINT kCaretTimerId = 20;
    // The context menu's commands.
    enum MenuCommand : UINT {
        kMenuUndo = 101,
        kMenuCut = 102,
        kMenuCopy = 103,
        kMenuPaste = 104,
        kMenuClear = 105,
        kMenuSelectAll = 106,
        kMenuRedo = 107,
    };

    CRichEditUI();
    ~CRichEditUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    CUIString GetText() const override;
    void SetText(const wchar_t* text) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void Move(int dx, int dy, bool needInvalidate = true) override;
    void SetEnabled(bool enable = true) override;
    void OnInit() override;
    void HandleEvent(TControlEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;
    void PaintStatusImage(HDC hDC) override;
    void SetScrollPos(SIZE pos, bool notify = true) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void ScrollToTop() override;
    void ScrollToBottom() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void ScrollToLeft() override;
    void ScrollToRight() override;

    // Hands a message to the text services; 1 (not handled) without them.
    // Enter is kept from them when it should send "return" instead.
    virtual HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // True: the control repaints on every view change of the text services.
    virtual bool OnTxViewChanged();
    // The text services' notifications that are not the host's own.
    virtual void OnTxNotify(DWORD code, void* data);

    // IMessageFilterUI: every message of the window before the manager's own
    // handling.
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // ITabKeyOwnerUI
    bool IsWantTab() const override { return m_bWantTab; }

    CTxtWinHost* GetTextHost() const { return m_pTwh; }

    void SetWantTab(bool want = true) { m_bWantTab = want; }
    bool IsWantReturn() const { return m_bWantReturn; }
    void SetWantReturn(bool want = true) { m_bWantReturn = want; }
    bool IsWantCtrlReturn() const { return m_bWantCtrlReturn; }
    void SetWantCtrlReturn(bool want = true) { m_bWantCtrlReturn = want; }
    bool IsTransparent() const { return m_bTransparent; }
    void SetTransparent(bool transparent = true);
    bool IsRich() const { return m_bRich; }
    void SetRich(bool rich = true);
    bool IsReadOnly() const { return (m_lTwhStyle & ES_READONLY) != 0; }
    bool IsMultiLine() const { return (m_lTwhStyle & ES_MULTILINE) != 0; }
    void SetMultiLine(bool multiLine = true);
    LONG GetWinStyle() const { return m_lTwhStyle; }

    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    // 0: the manager's default disabled colour.
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD color);
    int GetLimitText() const { return m_iLimitText; }
    void SetLimitText(int chars);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT padding);
    const CUIString& GetTipValue() const { return m_sTipValue; }
    void SetTipValue(const wchar_t* text);
    DWORD GetTipValueColor() const { return m_dwTipValueColor; }
    void SetTipValueColor(DWORD color);
    UINT GetTipValueAlign() const { return m_uTipValueAlign; }

    void SetSel(long start, long end);
    void SetSelAll();
    void ReplaceSel(const wchar_t* text, bool canUndo);
    bool Undo();
    bool Redo();
    bool CanUndo();
    bool CanRedo();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    WORD GetSelectionType();

private:
    // TxSendMessage for a message whose only answer is its result (0
    // without the text services).
    LRESULT SendToText(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The text's length in UTF-16 units; 0 without the text services.
    LRESULT TextLength();
    // The colour the text is shown in: the text colour, or the disabled one.
    DWORD ShownTextColor() const;
    // The host's client rectangle: the view minus the text padding.
    RECT TextRect(const RECT& view) const;
    // The height the text takes when laid out at the width on dc.
    LONG NaturalTextHeight(HDC dc, LONG width) const;
    bool IsHostCaptured() const;
    bool HasEmptySelection();
    // The blink timer in a layered window: the caret's rectangle repainted.
    void InvalidateCaret();
    bool PaintTipValue(HDC hDC);
    void ShowContextMenu(POINT screenPoint);
    // Runs one of the context menu's commands; false for other ids.
    bool RunMenuCommand(UINT id);

    CTxtWinHost* m_pTwh;
    bool m_bWantTab;
    bool m_bWantReturn;
    bool m_bWantCtrlReturn;
    bool m_bTransparent;
    bool m_bRich;
    bool m_bVScrollBarFixing;
    DWORD m_dwTextColor;
    DWORD m_dwDisabledTextColor;
    int m_iFont;
    int m_iLimitText;
    LONG m_lTwhStyle;
    bool m_bDrawCaret;
    bool m_bInited;
    RECT m_rcTextPadding;
    CUIString m_sNormalImage;
    CUIString m_sHotImage;
    CUIString m_sFocusedImage;
    CUIString m_sDisabledImage;
    CUIString m_sTipValue;
    DWORD m_dwTipValueColor;
    UINT m_uTipValueAlign;
};

}  // namespace SkinUI
