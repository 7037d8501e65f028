#pragma once
// CPaintManagerUI: one per skinned window. This header carries the manager's
// object and its resource side: the window's own resource set (fonts, images,
// styles, default attributes, image descriptions, default colours), the
// process-wide shared set, option groups, font files, and the process-wide
// resource settings every skin file read obeys. UI thread only; the shared set
// and the static settings are written during start-up and skin loading.
#include <windows.h>

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/base/string_ptr_map.h"
#include "uiframework/core/base/ui_ptr_array.h"
#include "uiframework/core/base/ui_string.h"
#include "uiframework/core/paint/font_data.h"
#include "uiframework/core/paint/resource_set.h"

namespace SkinUI {

class CControlUI;
struct TImageData;
struct TImageDesc;

// Where skin files come from (GetResourceType).
enum ResourceType {
    UILIB_FILE = 1,         // the resource folder
    UILIB_ZIP = 2,          // a zip file in the resource folder
    UILIB_RESOURCE = 3,     // module resources
    UILIB_ZIPRESOURCE = 4,  // a zip held in a module resource
};

class CPaintManagerUI {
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
    // A registered font with exactly these attributes, else a new one kept in
    // the window's own set (under a key no font id can take) until the
    // manager ends: fonts derived while drawing stay valid while selected.
    TFontData* GetDerivedFont(const wchar_t* faceName, int size, bool bold, bool underline, bool italic);
    // Registers the fonts of a font file (skin zip, resource folder, else the
    // path itself) for this process until the manager ends.
    bool LoadFontFile(const wchar_t* path);
    void RemoveAllFonts(bool shared = false);

    // Images, cached by name; a type makes the name a decimal resource id.
    // With useHSL a copy of the pixels is kept for colour adjustment.
    TImageData* AddImage(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0, bool useHSL = false,
                         bool shared = false, HINSTANCE instance = nullptr);
    TImageData* FindImage(const wchar_t* name);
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

private:
    static void SetColor(DWORD TResourceSet::*field, TResourceSet& own, DWORD color, bool shared);
    TResourceSet& StoreSet(bool shared);
    void MeasureFont(TFontData* data);
    HFONT CreateScaledFont(const wchar_t* faceName, int size, bool bold, bool underline, bool italic);
    TFontData* FindFontData(const wchar_t* faceName, int size, bool bold, bool underline, bool italic);
    TFontData* FindFontData(HFONT font);

    CUIString m_sName;
    HWND m_hWndPaint;
    HDC m_hDcPaint;
    POINT m_ptLastMousePos;
    bool m_bLayered;
    bool m_bUseGdiplusText;
    int m_nTextRenderingHint;
    ULONG_PTR m_gdiplusToken;
    CDpiScaler* m_pDpiScaler;
    CStdStringPtrMap m_mOptionGroup;  // group name -> CUIPtrArray* of controls
    CUIPtrArray m_aFonts;             // font memory resources of LoadFontFile
    int m_nDerivedFonts;              // derived fonts made so far (their keys)
    bool m_bForceUseSharedRes;
    TResourceSet m_ResInfo;
};

}  // namespace SkinUI
