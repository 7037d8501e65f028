#pragma once
// CControlUI: the base of every visual element of a skinned window. A control
// is a windowless rectangle in its window's control tree; it belongs to one
// paint manager (not owned), which lays it out, routes input to it as
// TControlEvent records and hands on the TNotifyMsg notifications it raises.
// The base holds the geometry and sizing rules layouts read, the colours,
// images and border every control paints, visibility, enabled and focus
// state, tooltip, cursor, shortcut, custom attributes, and reads the skin's
// attributes (SetAttribute). Lengths are stored unscaled; every length getter
// scales by the manager's DPI scaler. UI thread only.
//
// The order of the virtual operations below is the framework's fixed slot
// order: derived controls and containers append after PaintAfterChildren.
#include <windows.h>

#include "uiframework/core/base/delegate.h"
#include "uiframework/core/base/string_ptr_map.h"
#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/controls/control_event.h"

namespace SkinUI {

class CPaintManagerUI;
class CControlUI;

// Search callbacks of FindControl: a non-null result ends the search.
typedef CControlUI*(CALLBACK* FindControlProc)(CControlUI* control, void* data);

// FindControl flags. The base honours the first three; containers the rest.
enum FindControlFlags : UINT {
    FindVisible = 0x00000001u,         // skip invisible controls
    FindEnabled = 0x00000002u,         // skip disabled controls
    FindHitTest = 0x00000004u,         // data is a POINT* in client coordinates
    FindUpdateTest = 0x00000008u,      // a container first; a hit skips its subtree
    FindLastChildFirst = 0x00000010u,  // children from the last to the first
    FindContainerFirst = 0x80000000u,  // a container before its children
};

// GetInputFlags bits.
enum ControlInputFlags : UINT {
    InputTabStop = 0x1,    // joins the Tab focus order
    InputSetCursor = 0x2,  // wants the SetCursor event
};

// SetFloatAlign bits.
enum FloatAlignBits : UINT {
    FloatAlignCenter = 0x1,
    FloatAlignRight = 0x2,
    FloatAlignVCenter = 0x4,
    FloatAlignBottom = 0x8,
};

// A floating control's edges as fractions of its parent.
struct TPercentInfo {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual CUIString GetName() const;
    virtual void SetName(const wchar_t* name);
    virtual const wchar_t* GetClass() const;
    virtual void* GetInterface(const wchar_t* name);
    virtual UINT GetInputFlags();
    virtual bool Activate();
    virtual CPaintManagerUI* GetManager() const;
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
    virtual CControlUI* GetParent() const;
    virtual CUIString GetText() const;
    virtual void SetText(const wchar_t* text);
    virtual bool IsResourceText() const;
    virtual void SetResourceText(bool resource);
    virtual bool IsDragEnabled() const;
    virtual void SetDragEnabled(bool enable);
    virtual bool IsDropEnabled() const;
    virtual void SetDropEnabled(bool enable);
    virtual bool IsRichEvent() const;
    virtual void SetRichEvent(bool enable);
    virtual RECT GetRelativePos() const;
    virtual RECT GetClientPos() const;
    virtual const RECT& GetPos() const;
    virtual void SetPos(RECT rc, bool needInvalidate = true);
    virtual void Move(int dx, int dy, bool needInvalidate = true);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetX() const;
    virtual int GetY() const;
    virtual RECT GetPadding() const;
    virtual void SetPadding(RECT padding);
    virtual SIZE GetFixedXY() const;
    virtual void SetFixedXY(SIZE xy);
    virtual SIZE GetFixedSize() const;
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int width);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int height);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int width);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int width);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int height);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int height);
    virtual TPercentInfo GetFloatPercent() const;
    virtual void SetFloatPercent(TPercentInfo percent);
    virtual void SetFloatAlign(UINT align);
    virtual UINT GetFloatAlign() const;
    virtual CUIString GetToolTip() const;
    virtual void SetToolTip(const wchar_t* text);
    virtual void SetToolTipWidth(int width);
    virtual int GetToolTipWidth() const;
    virtual WORD GetCursor() const;
    virtual void SetCursor(WORD cursor);
    virtual wchar_t GetShortcut() const;
    virtual void SetShortcut(wchar_t ch);
    virtual bool IsContextMenuEnabled() const;
    virtual void SetContextMenuEnabled(bool enable);
    virtual const CUIString& GetUserData() const;
    virtual void SetUserData(const wchar_t* text);
    virtual UINT_PTR GetTag() const;
    virtual void SetTag(UINT_PTR tag);
    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible = true);
    virtual void SetInheritedVisible(bool visible = true);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool enable = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool enable = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool enable = true);
    virtual bool IsFocused() const;
    virtual void SetFocus();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool isFloat = true);
    virtual CControlUI* FindControl(FindControlProc proc, void* data, UINT flags);
    virtual void Init();
    virtual void OnInit();
    virtual void DispatchEvent(TControlEvent& event);
    virtual void HandleEvent(TControlEvent& event);
    virtual void SetAttribute(const wchar_t* name, const wchar_t* value);
    virtual SIZE GetDesiredSize(SIZE available);
    virtual bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl);
    virtual bool PaintContent(HDC hDC, const RECT& rcPaint, CControlUI* stopControl);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintForeColor(HDC hDC);
    virtual void PaintForeImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);
    virtual void PaintAfterChildren(HDC hDC, const RECT& rcPaint);

    // Repaints the part of the control its ancestors leave visible.
    void Invalidate();
    // The control needs a new layout: flagged, repainted, and the manager
    // runs a layout pass at the next paint.
    void MarkForUpdate();
    // The same for the parent (the control itself without one).
    void MarkParentForUpdate();
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }

    // The own virtual-window name, else the nearest ancestor's.
    CUIString GetVirtualWnd() const;
    void SetVirtualWnd(const wchar_t* name);

    // Applies name="value" pairs (or a registered style's list) in order
    // through SetAttribute; the first malformed pair ends the list, and a
    // list carries at most kMaxListPairs pairs, as many as an element's
    // attributes: those past them are not applied (one log line).
    void ApplyAttributeList(const wchar_t* list);
    enum { kMaxListPairs = 64 };
    // Styles applied inside styles: at most this deep, and at most this many
    // for one attribute (or list) applied from outside; past either bound a
    // style name is read as a plain value, with one log line.
    enum { kMaxStyleNesting = 16, kMaxStyleExpansions = 256 };
    // The first value stored under a name stays; empty names and values are
    // ignored, and so is any name past the first kMaxCustomAttributes.
    void AddCustomAttribute(const wchar_t* name, const wchar_t* value);
    enum { kMaxCustomAttributes = 64 };
    const wchar_t* GetCustomAttribute(const wchar_t* name) const;  // null when absent
    void RemoveAllCustomAttributes();

    // Colours are ARGB; 0 means not set.
    DWORD GetBkColor() const { return m_dwBkColor; }
    void SetBkColor(DWORD color);
    DWORD GetBkColor2() const { return m_dwBkColor2; }
    void SetBkColor2(DWORD color);
    DWORD GetBkColor3() const { return m_dwBkColor3; }
    void SetBkColor3(DWORD color);
    DWORD GetForeColor() const { return m_dwForeColor; }
    void SetForeColor(DWORD color);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD color);
    DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
    void SetFocusBorderColor(DWORD color);
    bool IsColorHsl() const { return m_bColorHsl; }
    void SetColorHsl(bool on);
    const CUIString& GetGradient() const { return m_sGradient; }
    void SetGradient(const wchar_t* gradient);
    const CUIString& GetBkImage() const { return m_sBkImage; }
    void SetBkImage(const wchar_t* description);
    const CUIString& GetForeImage() const { return m_sForeImage; }
    void SetForeImage(const wchar_t* description);

    int GetBorderSize() const;  // scaled
    void SetBorderSize(int size);
    RECT GetBorderSizes() const;  // per side, scaled
    void SetBorderSizes(RECT sizes);
    void SetLeftBorderSize(int size);
    void SetTopBorderSize(int size);
    void SetRightBorderSize(int size);
    void SetBottomBorderSize(int size);
    int GetBorderStyle() const { return m_nBorderStyle; }
    void SetBorderStyle(int style);
    SIZE GetBorderRound() const;  // scaled
    void SetBorderRound(SIZE round);

    HINSTANCE GetResourceInstance() const { return m_hResourceInstance; }
    void SetResourceInstance(HINSTANCE instance) { m_hResourceInstance = instance; }

    // The colour adjusted by the manager's global HSL setting when this
    // control follows it, else unchanged.
    DWORD ApplyHslToColor(DWORD color) const;
    // Draws an image description in the control's position, clipped to the
    // part being painted; false when it cannot be drawn.
    bool DrawImage(HDC hDC, const wchar_t* description, const wchar_t* modifier = nullptr);

    // Event sources, fired with the control (the event for m_onEvent, the
    // notification for m_onNotify) as the argument.
    CDelegateList m_onInit;
    CDelegateList m_onDestroy;
    CDelegateList m_onSize;
    CDelegateList m_onEvent;
    CDelegateList m_onNotify;

protected:
    // Scales a stored length by the manager's DPI scale (unscaled without one).
    int ScaleLength(int value) const;
    RECT ScaleRect(const RECT& rc) const;

    CPaintManagerUI* m_pManager;
    CControlUI* m_pParent;
    CUIString m_sVirtualWnd;
    CUIString m_sName;
    bool m_bUpdateNeeded;
    bool m_bMenuUsed;
    RECT m_rcItem;
    RECT m_rcPadding;
    SIZE m_szFixedXY;
    int m_nFixedWidth;
    int m_nFixedHeight;
    int m_nMinWidth;
    int m_nMinHeight;
    int m_nMaxWidth;
    int m_nMaxHeight;
    bool m_bVisible;
    bool m_bInheritedVisible;
    bool m_bEnabled;
    bool m_bMouseEnabled;
    bool m_bKeyboardEnabled;
    bool m_bFocused;
    bool m_bFloat;
    TPercentInfo m_floatPercent;
    UINT m_uFloatAlign;
    bool m_bSetPosGuard;
    bool m_bRichEvent;
    bool m_bDragEnabled;
    bool m_bDropEnabled;
    bool m_bResourceText;
    CUIString m_sText;
    CUIString m_sToolTip;
    wchar_t m_chShortcut;
    CUIString m_sUserData;
    UINT_PTR m_uTag;
    CUIString m_sGradient;
    DWORD m_dwBkColor;
    DWORD m_dwBkColor2;
    DWORD m_dwBkColor3;
    DWORD m_dwForeColor;
    CUIString m_sBkImage;
    CUIString m_sForeImage;
    DWORD m_dwBorderColor;
    DWORD m_dwFocusBorderColor;
    bool m_bColorHsl;
    int m_nBorderSize;
    int m_nBorderStyle;
    int m_nToolTipWidth;
    WORD m_wCursor;
    SIZE m_szBorderRound;
    RECT m_rcPaint;
    RECT m_rcBorderSizes;
    HINSTANCE m_hResourceInstance;
    CStdStringPtrMap m_mCustomAttributes;  // name -> owned CUIString*

private:
    // One style being applied on this control; the frames live on the stack
    // of ApplyAttributeList and chain outwards, so a style that reaches
    // itself again (directly or through others), or one past the bounds, is
    // taken as a plain value.
    // What one outermost application may still expand: styles that name
    // ten others each multiply at every level.
    struct TStyleBudget {
        int expansions = 0;
        bool reported = false;
    };
    struct TStyleFrame {
        const wchar_t* name;
        const TStyleFrame* outer;
        int depth;  // 1 for the outermost
        TStyleBudget* budget;
    };
    bool IsStyleActive(const wchar_t* name) const;
    // The style's list when value names a registered style not being applied
    // and the bounds of styles inside styles allow one more.
    const wchar_t* FindApplicableStyle(const wchar_t* value) const;
    void ApplyStyle(const wchar_t* name, const wchar_t* list);

    const TStyleFrame* m_pActiveStyles;
};

}  // namespace SkinUI
