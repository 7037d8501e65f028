/*
 * Builds, binds and tears down a paint manager together with the resource sets it draws on. The
 * constructor copies the shared default colours and starts GDI+, and AttachWindow then ties the
 * manager to a window, its DC and the live list. The destructor works in dependency order:
 * controls go first, then timers, fonts and images, and GDI+ near the end. The shared set is built
 * on first use and outlives the managers.
 */
#include "uiframework/core/paint/paint_manager.h"

#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/live_paint_managers.h"

#include "uiframework/core/render/gdiplus_api.h"

namespace SkinUI {

namespace {

// The stock GUI font made again with the default character set: the shared
// default font until a skin names another.
void FillSharedDefaultFont(TFontData& data) {
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    data.font = CreateFontIndirectW(&lf);
    data.faceName = lf.lfFaceName;
    // A negative lfHeight is a character height in pixels, so -11 is stored as size 11.
    data.size = -lf.lfHeight;
    data.bold = lf.lfWeight >= FW_BOLD;
    data.underline = lf.lfUnderline != 0;
    data.italic = lf.lfItalic != 0;
}

}  // namespace

TResourceSet& CPaintManagerUI::GetSharedResources() {
    // The static's initialiser runs once, even when several threads call first. The set is never
    // deleted, so a manager that ends late can still reach it.
    static TResourceSet* shared = [] {
        TResourceSet* set = new TResourceSet;
        set->disabledColor = 0xFFA7A6AA;
        set->fontColor = 0xFF000000;
        set->linkFontColor = 0xFF0000FF;
        set->linkHoverFontColor = 0xFFD3215F;
        set->selectedBkColor = 0xFFBAE4FF;
        FillSharedDefaultFont(set->defaultFont);
        return set;
    }();
    return *shared;
}

namespace {

// The common controls' window classes (the tooltip's among them), registered
// once per process by the first manager.
void InitCommonControlsOnce() {
    // The static is there only to make the call run once; its value is not used.
    static const bool initialised = [] {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)initialised;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI()
    : m_hWndPaint(nullptr),
      m_hDcPaint(nullptr),
      m_ptLastMousePos{-1, -1},
      m_bLayered(false),
      m_bUseGdiplusText(false),
      m_nTextRenderingHint(0),
      m_gdiplusToken(0),
      m_pDpiScaler(nullptr),
      m_mNameHash(83),
      m_pRoot(nullptr),
      m_pFocus(nullptr),
      m_pFocusAnchor(nullptr),
      m_pEventHover(nullptr),
      m_pEventClick(nullptr),
      m_pEventKey(nullptr),
      m_hwndTooltip(nullptr),
      m_ToolTip(),
      m_iHoverTime(400),
      m_bNoActivate(false),
      m_bShowUpdateRect(false),
      m_bMouseTracking(false),
      m_bMouseCapture(false),
      m_bFirstLayout(true),
      m_bUpdateNeeded(false),
      m_bFocusNeeded(false),
      m_bOffscreenPaint(true),
      m_bIsPainting(false),
      m_bLayeredChanged(false),
      m_nOpacity(255),
      m_rcLayeredUpdate(),
      m_hDcOffscreen(nullptr),
      m_hbmpOffscreen(nullptr),
      m_pOffscreenBits(nullptr),
      m_szOffscreen(),
      m_hDcBackground(nullptr),
      m_hbmpBackground(nullptr),
      m_pBackgroundBits(nullptr),
      m_szMinWindow(),
      m_szMaxWindow(),
      m_szInitWindowSize(),
      m_rcSizeBox(),
      m_szRoundCorner(),
      m_rcCaption(),
      m_uTimerID(4096),
      m_bUseVirtualWnd(false),
      m_bAsyncNotifyPosted(false),
      m_mOptionGroup(83),
      m_bForceUseSharedRes(false),
      m_hDropImage(nullptr) {
    // These five colours are copied, so the window can change its own without touching the shared
    // set. Fonts and images are not copied here.
    const TResourceSet& shared = GetSharedResources();
    m_ResInfo.disabledColor = shared.disabledColor;
    m_ResInfo.fontColor = shared.fontColor;
    m_ResInfo.linkFontColor = shared.linkFontColor;
    m_ResInfo.linkHoverFontColor = shared.linkHoverFontColor;
    m_ResInfo.selectedBkColor = shared.selectedBkColor;

    InitCommonControlsOnce();
    Gdiplus::GdiplusStartupInput input;
    // A token of 0 tells the destructor that there is nothing to shut down.
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok) m_gdiplusToken = 0;
    CShadowUI::RegisterWindowClass(GetInstance());
}

CPaintManagerUI::~CPaintManagerUI() {
    // A drop calls OnDrop on this manager, so dropping stops before any member is released.
    StopDropTarget();
    // Controls still waiting for the wake-up message are deleted here, while the timers and
    // resources they may refer to still exist.
    for (int i = 0; i < m_aDelayedCleanup.GetSize(); ++i) delete static_cast<CControlUI*>(m_aDelayedCleanup[i]);
    m_aDelayedCleanup.Empty();
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) delete static_cast<TNotifyMsg*>(m_aAsyncNotify[i]);
    m_aAsyncNotify.Empty();
    m_mNameHash.Resize(0);
    // The tree's destructors forget themselves through this manager.
    CControlUI* root = m_pRoot;
    // Cleared before the delete, so code reached from the controls' destructors finds no root
    // instead of a half-destroyed tree.
    m_pRoot = nullptr;
    delete root;
    RemoveAllTimers();
    for (int i = 0; i < m_aTimers.GetSize(); ++i) delete static_cast<TTimerEntry*>(m_aTimers[i]);
    m_aTimers.Empty();
    if (m_hwndTooltip) DestroyWindow(m_hwndTooltip);
    DeleteOffscreen();
    if (m_ResInfo.defaultFont.font) DeleteObject(m_ResInfo.defaultFont.font);
    // Resetting the record keeps the later steps from meeting the deleted handle.
    m_ResInfo.defaultFont = TFontData();
    RemoveAllFonts();
    RemoveAllImages();
    RemoveAllStyles();
    RemoveAllDefaultAttributes();
    RemoveAllOptionGroups();
    RemoveAllImageDescs();
    // Font files are unregistered only after the window's fonts, which may be made from them, have
    // been removed.
    for (int i = 0; i < m_aFonts.GetSize(); ++i) RemoveFontMemResourceEx(static_cast<HANDLE>(m_aFonts[i]));
    m_aFonts.Empty();
    if (m_hDcPaint) ReleaseDC(m_hWndPaint, m_hDcPaint);
    RemoveLivePaintManager(this);
    // GDI+ objects must be gone before the shutdown, so this follows the tree and the images.
    if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
    delete m_pDpiScaler;
}

// Resources, timers and option groups are dropped even when the same window is attached again, but
// its DC, offscreen bitmaps and list entry then stay. A null window leaves the manager without a
// DC and unlisted.
void CPaintManagerUI::AttachWindow(HWND hWnd, const wchar_t* name) {
    m_mNameHash.Resize(83);
    RemoveAllTimers();
    RemoveAllFonts();
    RemoveAllImages();
    RemoveAllStyles();
    RemoveAllDefaultAttributes();
    RemoveAllOptionGroups();
    m_sName = name;
    if (m_hWndPaint != hWnd) {
        DeleteOffscreen();  // made for the old window's DC and size
        if (m_hDcPaint) ReleaseDC(m_hWndPaint, m_hDcPaint);
        // Other threads look windows up in the list: the window changes
        // while the manager is not listed.
        RemoveLivePaintManager(this);
        // The old DC had to be released first, because ReleaseDC needs the window it came from.
        m_hWndPaint = hWnd;
        m_hDcPaint = hWnd ? GetDC(hWnd) : nullptr;
        // Listed last, once window and DC are both set, so a lookup never meets a half-changed
        // manager.
        if (hWnd) AddLivePaintManager(this);
        StartDropTarget();
    }
}

CDpiScaler* CPaintManagerUI::GetDpiScaler() {
    if (!m_pDpiScaler) m_pDpiScaler = new CDpiScaler;
    return m_pDpiScaler;
}

TResourceSet& CPaintManagerUI::StoreSet(bool shared) {
    // Either flag is enough: with m_bForceUseSharedRes on, a call with shared = false still gets
    // the process-wide set, and what it stores there is visible to other managers.
    return (shared || m_bForceUseSharedRes) ? GetSharedResources() : m_ResInfo;
}

}  // namespace SkinUI
