#include "uiframework/core/paint/paint_manager.h"

#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

// Every live manager, in creation order.
CUIPtrArray& LiveManagers() {
    static CUIPtrArray managers;
    return managers;
}

// The stock GUI font made again with the default character set: the shared
// default font until a skin names another.
void FillSharedDefaultFont(TFontData& data) {
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    data.font = CreateFontIndirectW(&lf);
    data.faceName = lf.lfFaceName;
    data.size = -lf.lfHeight;
    data.bold = lf.lfWeight >= FW_BOLD;
    data.underline = lf.lfUnderline != 0;
    data.italic = lf.lfItalic != 0;
}

}  // namespace

TResourceSet& CPaintManagerUI::GetSharedResources() {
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

CPaintManagerUI::CPaintManagerUI()
    : m_hWndPaint(nullptr),
      m_hDcPaint(nullptr),
      m_ptLastMousePos{-1, -1},
      m_bLayered(false),
      m_bUseGdiplusText(false),
      m_nTextRenderingHint(0),
      m_gdiplusToken(0),
      m_pDpiScaler(nullptr),
      m_mOptionGroup(83),
      m_nDerivedFonts(0),
      m_bForceUseSharedRes(false) {
    const TResourceSet& shared = GetSharedResources();
    m_ResInfo.disabledColor = shared.disabledColor;
    m_ResInfo.fontColor = shared.fontColor;
    m_ResInfo.linkFontColor = shared.linkFontColor;
    m_ResInfo.linkHoverFontColor = shared.linkHoverFontColor;
    m_ResInfo.selectedBkColor = shared.selectedBkColor;

    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok) m_gdiplusToken = 0;
}

CPaintManagerUI::~CPaintManagerUI() {
    if (m_ResInfo.defaultFont.font) DeleteObject(m_ResInfo.defaultFont.font);
    m_ResInfo.defaultFont = TFontData();
    RemoveAllFonts();
    RemoveAllImages();
    RemoveAllStyles();
    RemoveAllDefaultAttributes();
    RemoveAllOptionGroups();
    RemoveAllImageDescs();
    for (int i = 0; i < m_aFonts.GetSize(); ++i) RemoveFontMemResourceEx(static_cast<HANDLE>(m_aFonts[i]));
    m_aFonts.Empty();
    if (m_hDcPaint) ReleaseDC(m_hWndPaint, m_hDcPaint);
    CUIPtrArray& managers = LiveManagers();
    int index = managers.Find(this);
    if (index >= 0) managers.Remove(index);
    if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
    delete m_pDpiScaler;
}

void CPaintManagerUI::AttachWindow(HWND hWnd, const wchar_t* name) {
    RemoveAllFonts();
    RemoveAllImages();
    RemoveAllStyles();
    RemoveAllDefaultAttributes();
    RemoveAllOptionGroups();
    m_sName = name;
    if (m_hWndPaint != hWnd) {
        if (m_hDcPaint) ReleaseDC(m_hWndPaint, m_hDcPaint);
        m_hWndPaint = hWnd;
        m_hDcPaint = hWnd ? GetDC(hWnd) : nullptr;
        if (LiveManagers().Find(this) < 0) LiveManagers().Add(this);
    }
}

CDpiScaler* CPaintManagerUI::GetDpiScaler() {
    if (!m_pDpiScaler) m_pDpiScaler = new CDpiScaler;
    return m_pDpiScaler;
}

TResourceSet& CPaintManagerUI::StoreSet(bool shared) {
    return (shared || m_bForceUseSharedRes) ? GetSharedResources() : m_ResInfo;
}

}  // namespace SkinUI
