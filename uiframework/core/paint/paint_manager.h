#pragma once
// CPaintManagerUI: one per skinned window. This header carries the manager's
// object and its resource side: the window's own resource set (fonts, images,
// styles, default attributes, image descriptions, default colours), the
// process-wide shared set, option groups, font files, and the process-wide
// resource settings every skin file read obeys. UI thread only; the shared set
// and the static settings are written during start-up and skin loading.
#include <windows.h>
#include <commctrl.h>

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/base/string_ptr_map.h"
#include "uiframework/core/base/ui_ptr_array.h"
#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/controls/control_event.h"
#include "uiframework/core/dragdrop/drop_target.h"
#include "uiframework/core/paint/derived_fonts.h"
#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/layered_pixels.h"
#include "uiframework/core/paint/listener_interfaces.h"
#include "uiframework/core/paint/resource_set.h"
#include "uiframework/core/shadow/shadow.h"

namespace SkinUI {

class CControlUI;
struct TImageData;
struct TImageDesc;

// Where skin files come from (GetResourceType).
// One per-control timer: the control's own id and the id handed to SetTimer.
// A killed entry keeps its native id until the control's timers are removed,
// so a later SetTimer of the same control and id revives it.
struct TTimerEntry {
    CControlUI* control;
    UINT localId;
    HWND hwnd;
    UINT nativeId;
    bool killed;
};

// The manager's wake-up message: deletes scheduled controls and delivers the
// queued notifications.
const UINT WM_SKINUI_ASYNC_WORK = WM_APP + 1;

enum ResourceType {
    UILIB_FILE = 1,         // the resource folder
    UILIB_ZIP = 2,          // a zip file in the resource folder
    UILIB_RESOURCE = 3,     // module resources
    UILIB_ZIPRESOURCE = 4,  // a zip held in a module resource
};

class CPaintManagerUI : public CIDropTarget {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // Drops the window's own resources and option groups, takes the name and,
    // for a new window, its DC; the manager joins the list of live managers.
    void AttachWindow(HWND hWnd, const wchar_t* name);
    HWND GetPaintWindow() const { return m_hWndPaint; }
    HDC GetPaintDC() const { return m_hDcPaint; }
    const wchar_t* GetName() const { return m_sName.GetData(); }
    POINT GetMousePos() const { return m_ptLastMousePos; }

    // Created on first use.
    CDpiScaler* GetDpiScaler();
    // The window's drop shadow; its window is made by AttachRoot.
    CShadowUI* GetShadow() { return &m_shadow; }

    // ---- notifications --------------------------------------------------
    // Synchronous: the sender's m_onNotify, then every notifier in order.
    // Asynchronous: a copy is queued and delivered by the wake-up message.
    void SendNotify(TNotifyMsg& msg, bool async = false);
    void SendNotify(CControlUI* control, const wchar_t* type, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool async = false);
    void SetUseVirtualWindows(bool use) { m_bUseVirtualWnd = use; }
    bool IsUseVirtualWindows() const { return m_bUseVirtualWnd; }
    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    // Detaches the control and deletes it when the wake-up message arrives.
    void ScheduleDelete(CControlUI* control);
    // Queued notifications from the control keep arriving, with a null
    // sender; focus, hover, click, key target, timers and its name go.
    void ForgetControl(CControlUI* control);

    // ---- the control tree -----------------------------------------------
    // Schedules the old root for deletion, registers the new tree (SetManager
    // and Init on every control, names into the name map) and asks for a
    // layout and a focus at the next paint.
    bool AttachRoot(CControlUI* control);
    CControlUI* GetRoot() const { return m_pRoot; }
    bool RegisterControlTree(CControlUI* control, CControlUI* parent = nullptr);
    CControlUI* FindControl(const wchar_t* name) const;  // case-sensitive
    CControlUI* FindControl(POINT pt) const;             // the topmost visible control there

    // ---- focus, capture, listeners --------------------------------------
    CControlUI* GetFocus() const { return m_pFocus; }
    void SetFocus(CControlUI* control);
    // Focuses the control (or the first tab stop after it) at the next paint.
    void DeferFocus(CControlUI* control);
    bool FocusNextTabStop(bool forward = true);
    bool IsCaptured() const { return m_bMouseCapture; }
    void SetCapture();
    void ReleaseCapture();
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);
    bool AddTranslateAccelerator(ITranslateAccelerator* translator);
    bool RemoveTranslateAccelerator(ITranslateAccelerator* translator);
    bool AddPostPaint(CControlUI* control);
    bool RemovePostPaint(CControlUI* control);
    void SetHoverTime(int ms) { m_iHoverTime = ms; }
    int GetHoverTime() const { return m_iHoverTime; }
    void SetNoActivate(bool on) { m_bNoActivate = on; }
    bool IsNoActivate() const { return m_bNoActivate; }
    HWND GetTooltipWindow() const { return m_hwndTooltip; }

    // ---- window messages ------------------------------------------------
    // True when the manager handled the message; result is then the answer.
    bool HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The filters of queued messages before they are dispatched.
    bool PreFilterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool TranslateAcceleratorKeys(MSG* msg);
    static void RunMessageLoop();
    static bool FilterQueuedMessage(MSG* msg);
    // Left button 1, right button 2, Shift 4, Ctrl 8, Alt 0x20.
    static WORD GetModifierKeyState();

    // ---- painting -------------------------------------------------------
    void Invalidate();
    void Invalidate(const RECT& rc);
    void MarkForUpdate() { m_bUpdateNeeded = true; }
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    void SetPainting(bool painting) { m_bIsPainting = painting; }
    bool IsPainting() const { return m_bIsPainting; }
    void SetLayered(bool layered);
    void SetOpacity(BYTE opacity);
    BYTE GetOpacity() const { return m_nOpacity; }
    void SetLayeredOpacity(BYTE opacity);
    void SetLayeredImage(const wchar_t* description);
    const wchar_t* GetLayeredImage() const { return m_sLayeredImage.GetData(); }
    void SetShowUpdateRect(bool show) { m_bShowUpdateRect = show; }
    // A native child's window rectangle in the paint window's client coordinates.
    RECT GetChildRectInClient(HWND child) const;
    // Window sizes are clamped to what a screen can show (screen_limit.h):
    // the offscreen bitmap and every fill of a paint follow the window's size.
    void SetMinInfo(int cx, int cy);
    SIZE GetMinInfo() const { return m_szMinWindow; }
    void SetMaxInfo(int cx, int cy);
    SIZE GetMaxInfo() const { return m_szMaxWindow; }
    void SetInitSize(int cx, int cy);
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
    RECT GetSizeBox() const { return m_rcSizeBox; }
    void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
    RECT GetCaptionRect() const { return m_rcCaption; }
    void SetRoundCorner(int cx, int cy) { m_szRoundCorner = {cx, cy}; }
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    // Tests hand the bitmap UpdateLayeredWindow receives to a recorder.
    typedef void (*LayeredUpdateRecorder)(HWND hwnd, HDC source, const SIZE& size, BYTE opacity);
    static void SetLayeredUpdateRecorder(LayeredUpdateRecorder recorder);

    // ---- timers ---------------------------------------------------------
    // Native ids run through 0..239 (17 first) and stay below the ids windows
    // use for their own timers; an id held by another entry is skipped.
    bool SetTimer(CControlUI* control, UINT localId, UINT elapse);
    bool KillTimer(CControlUI* control, UINT localId);
    void KillTimer(CControlUI* control);
    void RemoveAllTimers();
    // The entry a WM_TIMER of this window reaches, null when none (tests).
    const TTimerEntry* FindTimer(CControlUI* control, UINT localId) const;

    bool IsLayered() const { return m_bLayered; }
    bool IsUseGdiplusText() const { return m_bUseGdiplusText; }
    void SetUseGdiplusText(bool use) { m_bUseGdiplusText = use; }
    int GetTextRenderingHint() const { return m_nTextRenderingHint; }
    void SetTextRenderingHint(int hint) { m_nTextRenderingHint = hint; }

    // On: fonts, images, default attributes and styles are stored in and read
    // from the shared set only.
    void SetForceSharedResources(bool force) { m_bForceUseSharedRes = force; }
    bool IsForceSharedResources() const { return m_bForceUseSharedRes; }

    // Fonts. Sizes are unscaled pixel heights; the font is made at the DPI
    // scaled height. An id already registered loses its old font.
    HFONT AddFont(int id, const wchar_t* faceName, int size, bool bold, bool underline, bool italic,
                  bool shared = false);
    HFONT GetFont(int id);  // unknown or negative: the default font
    HFONT FindFont(const wchar_t* faceName, int size, bool bold, bool underline, bool italic);
    TFontData* GetFontData(int id);
    TFontData* GetFontData(HFONT font);
    TFontData* GetDefaultFontData();
    void SetDefaultFont(const wchar_t* faceName, int size, bool bold, bool underline, bool italic,
                        bool shared = false);
    // A registered font with exactly these attributes, else one the window
    // derives and keeps a while (CDerivedFonts); null when no more can be
    // made before the drawings that hold derived fonts end.
    TFontData* GetDerivedFont(const wchar_t* faceName, int size, bool bold, bool underline, bool italic);
    // A drawing that may hold derived fonts selected or stacked begins or
    // ends: none of them is deleted in between.
    void HoldDerivedFonts() { m_derivedFonts.Hold(); }
    void ReleaseDerivedFonts() { m_derivedFonts.Release(); }
    // How many derived fonts the window holds now.
    size_t GetDerivedFontCount() const { return m_derivedFonts.GetCount(); }
    // Font sizes are clamped to this many pixels either way (before DPI
    // scaling): a font is made at the size asked, and GDI's fonts cost
    // memory with the square of it.
    enum { kMaxFontSize = 512 };
    // Registers the fonts of a font file (skin zip, resource folder, else the
    // path itself) for this process until the manager ends.
    bool LoadFontFile(const wchar_t* path);
    void RemoveAllFonts(bool shared = false);

    // Images, cached by name; a type makes the name a decimal resource id.
    // With useHSL a copy of the pixels is kept for colour adjustment.
    TImageData* AddImage(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0, bool useHSL = false,
                         bool shared = false, HINSTANCE instance = nullptr);
    TImageData* FindImage(const wchar_t* name);
    // A name that failed to load is not tried again until RemoveAllImages.
    TImageData* GetOrLoadImage(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0,
                               bool useHSL = false, HINSTANCE instance = nullptr);
    void RemoveAllImages(bool shared = false);

    // Parsed image descriptions of this window, cached by description and
    // modifier; null for an empty key.
    TImageDesc* GetImageDesc(const wchar_t* description, const wchar_t* modifier = nullptr);
    void RemoveAllImageDescs();

    // Styles and control-class default attributes (attribute lists).
    void AddStyle(const wchar_t* name, const wchar_t* value, bool shared = false);  // the first stays
    const wchar_t* GetStyle(const wchar_t* name) const;
    void AddDefaultAttributes(const wchar_t* className, const wchar_t* attributes, bool shared = false);
    const wchar_t* GetDefaultAttributes(const wchar_t* className) const;
    void RemoveAllStyles(bool shared = false);
    void RemoveAllDefaultAttributes(bool shared = false);

    // Radio groups of option controls.
    bool AddOptionGroup(const wchar_t* groupName, CControlUI* control);
    CUIPtrArray* GetOptionGroup(const wchar_t* groupName);
    void RemoveOptionGroup(const wchar_t* groupName, CControlUI* control);
    void RemoveAllOptionGroups();

    // Default colours (ARGB) of this window. Shared: the process-wide value
    // changes, and this window's follows while it still held the old one.
    DWORD GetDefaultDisabledColor() const { return m_ResInfo.disabledColor; }
    DWORD GetDefaultFontColor() const { return m_ResInfo.fontColor; }
    DWORD GetDefaultLinkFontColor() const { return m_ResInfo.linkFontColor; }
    DWORD GetDefaultLinkHoverFontColor() const { return m_ResInfo.linkHoverFontColor; }
    DWORD GetDefaultSelectedBkColor() const { return m_ResInfo.selectedBkColor; }
    void SetDefaultDisabledColor(DWORD color, bool shared = false);
    void SetDefaultFontColor(DWORD color, bool shared = false);
    void SetDefaultLinkFontColor(DWORD color, bool shared = false);
    void SetDefaultLinkHoverFontColor(DWORD color, bool shared = false);
    void SetDefaultSelectedBkColor(DWORD color, bool shared = false);

    // Process-wide resource settings.
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    static void SetResourceInstance(HINSTANCE instance);
    static HINSTANCE GetResourceModule();  // the resource instance, else the module instance
    static CUIString GetModuleFolder();    // with its last backslash; empty without an instance
    static void SetResourcePath(const wchar_t* path);
    static const wchar_t* GetResourcePath();
    static void SetResourceType(int type);
    static int GetResourceType();
    static bool SetResourceZip(const void* data, unsigned long size, const wchar_t* password = nullptr);
    static void SetResourceZip(const wchar_t* zipName, bool cached = false, const wchar_t* password = nullptr);
    static const wchar_t* GetResourceZip();
    static struct ZipHandle* GetResourceZipHandle();
    static const wchar_t* GetResourceZipPassword();
    static bool IsCachedResourceZip();
    static CUIPtrArray* GetControlPlugins();
    // The global hue/saturation/lightness adjustment: values and whether it is on.
    static bool GetHSL(short* hue, short* saturation, short* lightness);
    static TResourceSet& GetSharedResources();

    // A drop on the window: the picture becomes a bitmap set on the window
    // with STM_SETIMAGE. The window is registered as a drop target when it is
    // attached, and revoked when it is destroyed or the manager ends.
    bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD* effect) override;

private:
    void StartDropTarget();
    void StopDropTarget();
    void SetDropImage(HBITMAP bitmap);
    void PostAsyncWork();
    void OnAsyncWork();
    void DeliverNotify(TNotifyMsg& msg);
    void OnTimerMessage(WPARAM nativeId, LPARAM lParam);
    TControlEvent MakeEvent(int type, CControlUI* sender, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool IsOwnControl(CControlUI* control) const;
    void OnMouseMove(LPARAM lParam);
    void OnMouseLeave();
    bool OnMouseHover(LPARAM lParam);
    LRESULT ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnPaint();
    // The root, then the post-paint controls, with the DC's state kept.
    void PaintTree(HDC dc, const RECT& rcPaint);
    void OnPrintClient(HDC hdc, LPARAM flags);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void PaintLayeredPixels(const RECT& rcPaint, const RECT& rcClient);
    void DeleteOffscreen();
    TPixelBuffer OffscreenPixels() const { return {m_pOffscreenBits, m_szOffscreen.cx, m_szOffscreen.cy}; }
    bool IsNativeTimerIdTaken(UINT nativeId) const;

    static void SetColor(DWORD TResourceSet::*field, TResourceSet& own, DWORD color, bool shared);
    TResourceSet& StoreSet(bool shared);
    void MeasureFont(TFontData* data);
    HFONT CreateScaledFont(const wchar_t* faceName, int size, bool bold, bool underline, bool italic);
    TFontData* FindFontData(const wchar_t* faceName, int size, bool bold, bool underline, bool italic);
    TFontData* FindFontData(HFONT font);
    TFontData* FindFontData(int id);  // own set, then shared; null when unknown or negative

    CUIString m_sName;
    HWND m_hWndPaint;
    HDC m_hDcPaint;
    POINT m_ptLastMousePos;
    bool m_bLayered;
    bool m_bUseGdiplusText;
    int m_nTextRenderingHint;
    ULONG_PTR m_gdiplusToken;
    CDpiScaler* m_pDpiScaler;
    CStdStringPtrMap m_mNameHash;  // control name -> CControlUI*
    CControlUI* m_pRoot;
    CControlUI* m_pFocus;
    CControlUI* m_pFocusAnchor;  // the tab stop a deferred focus moves on from
    CControlUI* m_pEventHover;
    CControlUI* m_pEventClick;  // received the last button-down and holds the mouse
    CControlUI* m_pEventKey;
    HWND m_hwndTooltip;
    TOOLINFOW m_ToolTip;
    CUIString m_sToolTipText;    // the text the tool record points at
    int m_iHoverTime;
    bool m_bNoActivate;
    bool m_bShowUpdateRect;
    bool m_bMouseTracking;
    bool m_bMouseCapture;
    bool m_bFirstLayout;
    bool m_bUpdateNeeded;
    bool m_bFocusNeeded;
    bool m_bOffscreenPaint;
    bool m_bIsPainting;
    bool m_bLayeredChanged;      // the layered image must be drawn again
    BYTE m_nOpacity;
    RECT m_rcLayeredUpdate;      // accumulated between paints of a layered window
    CUIString m_sLayeredImage;
    HDC m_hDcOffscreen;
    HBITMAP m_hbmpOffscreen;
    BYTE* m_pOffscreenBits;
    SIZE m_szOffscreen;          // the size the offscreen and background bitmaps were made at
    HDC m_hDcBackground;
    HBITMAP m_hbmpBackground;
    BYTE* m_pBackgroundBits;
    SIZE m_szMinWindow;
    SIZE m_szMaxWindow;
    SIZE m_szInitWindowSize;
    RECT m_rcSizeBox;
    SIZE m_szRoundCorner;
    RECT m_rcCaption;
    CUIPtrArray m_aPreMessageFilters;
    CUIPtrArray m_aMessageFilters;
    CUIPtrArray m_aTranslateAccelerator;
    CUIPtrArray m_aPostPaintControls;
    CUIPtrArray m_aFoundControls;  // the re-layout list of a paint
    UINT m_uTimerID;             // the native id counter
    bool m_bUseVirtualWnd;
    bool m_bAsyncNotifyPosted;
    CUIPtrArray m_aNotifiers;      // INotifyUI*
    CUIPtrArray m_aTimers;         // TTimerEntry*
    CUIPtrArray m_aDelayedCleanup; // CControlUI* to delete
    CUIPtrArray m_aAsyncNotify;    // TNotifyMsg*
    CStdStringPtrMap m_mOptionGroup;  // group name -> CUIPtrArray* of controls
    CUIPtrArray m_aFonts;             // font memory resources of LoadFontFile
    CDerivedFonts m_derivedFonts;     // fonts tagged text derived
    bool m_bForceUseSharedRes;
    TResourceSet m_ResInfo;
    CShadowUI m_shadow;
    HBITMAP m_hDropImage;  // the dropped picture last set on the window
};

}  // namespace SkinUI
