// The shadow object: its settings, its window, the parent's window procedure
// it takes over, and the picture pushed to the layered shadow window.
#include "uiframework/core/shadow/shadow.h"

#include <mutex>

#include "uiframework/core/paint/layered_window_api.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/shadow/shadow_bitmap.h"
#include "uiframework/core/shadow/shadow_registry.h"

namespace SkinUI {

namespace {

const wchar_t kShadowClassName[] = L"VeskoShadowWnd";
// Bounds size, sharpness and offsets. The setters cast size and offsets to signed char, so this
// must not exceed 127.
const int kLimit = 35;

// Shared by all shadows. When set, Update passes it each finished picture just before the picture
// goes to the window.
CShadowUI::ShadowUpdateRecorder g_shadowRecorder = nullptr;

// The module the shadow's class is registered for.
HINSTANCE ShadowInstance() {
    HINSTANCE instance = CPaintManagerUI::GetInstance();
    return instance != nullptr ? instance : ::GetModuleHandleW(nullptr);
}

}  // namespace

// Starts switched off and with size 0: Create does nothing until ShowShadow(true), and a drawn
// shadow has no picture until SetSize gives it a size.
CShadowUI::CShadowUI()
    : m_pManager(nullptr),
      m_hWnd(nullptr),
      m_OriParentProc(nullptr),
      m_Status(0),
      m_bIsImageMode(false),
      m_bIsShowShadow(false),
      m_nDarkness(150),
      m_nSharpness(5),
      m_nSize(0),
      m_nxOffset(0),
      m_nyOffset(0),
      m_wParentWidth(0),
      m_wParentHeight(0),
      m_bUpdate(false),
      m_Color(0),
      m_rcShadowCorner() {}

CShadowUI::~CShadowUI() {
    // A manager that goes before its window must not leave the window's
    // procedure pointing at a shadow that no longer exists.
    HWND parent = FindWindowOfShadow(this);
    // No registered parent means that Create never succeeded or that WM_NCDESTROY has already
    // undone it, so nothing is left to restore.
    if (parent == nullptr) return;
    UnregisterShadowWindow(parent, this);
    // Puts the old procedure back only while ParentProc is still the current one; a procedure
    // installed on top later would otherwise be cut out.
    if (::IsWindow(parent) &&
        ::GetWindowLongPtrW(parent, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CShadowUI::ParentProc) &&
        m_OriParentProc != nullptr) {
        ::SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OriParentProc));
    }
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

// Must have run before Create, which uses the class but does not register it. Only the first call
// registers and can return true; later calls do nothing and return false.
bool CShadowUI::RegisterWindowClass(HINSTANCE instance) {
    static std::once_flag once;
    bool registered = false;
    std::call_once(once, [&] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        // The shadow window handles no messages of its own; ParentProc moves, shows and redraws it
        // in answer to the parent's messages.
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = instance != nullptr ? instance : ShadowInstance();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kShadowClassName;
        registered = ::RegisterClassExW(&wc) != 0;
    });
    return registered;
}

CShadowUI* CShadowUI::FindShadow(HWND parent) { return FindShadowOfWindow(parent); }

void CShadowUI::SetShadowUpdateRecorder(ShadowUpdateRecorder recorder) { g_shadowRecorder = recorder; }

void CShadowUI::Create(CPaintManagerUI* manager) {
    if (!m_bIsShowShadow || manager == nullptr) return;
    // Taking over a procedure twice would make the saved procedure this
    // shadow's own, and every message would loop.
    if (m_hWnd != nullptr) return;
    HWND parent = manager->GetPaintWindow();
    if (parent == nullptr || !::IsWindow(parent)) return;
    // ParentProc finds its shadow through this registration, so it has to exist before the
    // procedure is swapped. A failure after this point has to undo it.
    if (!RegisterShadowWindow(parent, this)) return;
    m_pManager = manager;

    const LONG_PTR parentStyle = ::GetWindowLongPtrW(parent, GWL_STYLE);
    // The transparent layered style lets mouse input through to what lies below. The parent
    // becomes the owner, which UpdateIfVisible relies on to find it again.
    m_hWnd = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClassName, nullptr,
                               WS_POPUPWINDOW | static_cast<DWORD>(parentStyle & WS_DLGFRAME), CW_USEDEFAULT, 0, 0, 0,
                               parent, nullptr, ShadowInstance(), nullptr);
    if (m_hWnd == nullptr) {
        UnregisterShadowWindow(parent, this);
        return;
    }

    // A hidden parent leaves the shadow merely enabled, to be shown by ShowFromParent later. A
    // maximized or minimized parent counts as visible without a visible shadow, so that restoring
    // it through WM_SIZE brings the shadow up.
    if (!(parentStyle & WS_VISIBLE)) {
        m_Status = SS_ENABLED;
    } else if (parentStyle & (WS_MAXIMIZE | WS_MINIMIZE)) {
        m_Status = SS_ENABLED | SS_PARENTVISIBLE;
    } else {
        // Set before Update, which returns at once without SS_VISIBLE.
        m_Status = SS_ENABLED | SS_VISIBLE | SS_PARENTVISIBLE;
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        Update(parent);
    }

    // Saved before the swap, because ParentProc passes every message on through m_OriParentProc.
    m_OriParentProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(parent, GWLP_WNDPROC));
    ::SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CShadowUI::ParentProc));
}

LRESULT CALLBACK CShadowUI::ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CShadowUI* shadow = FindShadow(hwnd);
    if (shadow == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // Read before the shadow handles the message, since WM_NCDESTROY removes the registration.
    // Nothing touches the shadow after the original procedure is called, so that procedure may
    // even destroy it.
    WNDPROC original = shadow->m_OriParentProc;
    shadow->OnParentMessage(hwnd, message, wParam, lParam);
    return ::CallWindowProcW(original, hwnd, message, wParam, lParam);
}

void CShadowUI::OnParentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The shadow window goes now, and status 0 turns off the branches that test it. The
    // registration stays until WM_NCDESTROY, so the messages in between still reach the original
    // procedure.
    case WM_DESTROY:
        if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        m_Status = 0;
        break;
    case WM_MOVE:
        if (m_Status & SS_VISIBLE) Follow(hwnd);
        break;
    case WM_SIZE:
        if (m_Status & SS_ENABLED) {
            if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
                ::ShowWindow(m_hWnd, SW_HIDE);
                // SS_PARENTVISIBLE stays set, which is what lets a later restore show the shadow
                // again.
                m_Status &= ~SS_VISIBLE;
            } else if (m_Status & SS_PARENTVISIBLE) {
                // Shown first, so that an update at once draws into a visible shadow.
                if (!(m_Status & SS_VISIBLE)) {
                    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
                    m_Status |= SS_VISIBLE;
                }
                // A larger window is drawn at its next paint, when it has
                // its new region; a smaller one at once.
                if (LOWORD(lParam) > m_wParentWidth || HIWORD(lParam) > m_wParentHeight) m_bUpdate = true;
                else Update(hwnd);
            }
            // Kept for comparison at the next WM_SIZE. Both start at 0, so the first real size
            // counts as growth and its drawing waits for WM_PAINT.
            m_wParentWidth = LOWORD(lParam);
            m_wParentHeight = HIWORD(lParam);
        }
        break;
    case WM_PAINT:
        // Runs an update put off by a growing or newly shown parent, before the original procedure
        // gets the message.
        if (m_bUpdate) {
            Update(hwnd);
            m_bUpdate = false;
        }
        break;
    case WM_SHOWWINDOW:
        if (m_Status & SS_ENABLED) {
            if (wParam) ShowFromParent();
            else HideFromParent();
        }
        break;
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // Places the shadow directly below its parent in the window order; activation may have
        // moved the parent above other windows.
        if (m_hWnd != nullptr)
            ::SetWindowPos(m_hWnd, hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        break;
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (m_hWnd != nullptr) Follow(hwnd);
        if (pos != nullptr && (m_Status & SS_ENABLED)) {
            // WM_SHOWWINDOW may have reported the same change already. ShowFromParent returns
            // early then, and hiding twice changes nothing.
            if (pos->flags & SWP_SHOWWINDOW) ShowFromParent();
            else if (pos->flags & SWP_HIDEWINDOW) HideFromParent();
        }
        break;
    }
    // The last message a window receives, so the lookup is no longer needed after it.
    case WM_NCDESTROY:
        UnregisterShadowWindow(hwnd, this);
        break;
    case WM_EXITSIZEMOVE:
        // Draws once more when a drag ends, from the final rectangle and region.
        if (m_Status & SS_VISIBLE) Update(hwnd);
        break;
    default:
        break;
    }
}

void CShadowUI::ShowFromParent() {
    if (m_Status & SS_PARENTVISIBLE) return;
    // Leaves the drawing to the parent's next WM_PAINT.
    m_bUpdate = true;
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    m_Status |= SS_VISIBLE | SS_PARENTVISIBLE;
}

void CShadowUI::HideFromParent() {
    ::ShowWindow(m_hWnd, SW_HIDE);
    m_Status &= ~(SS_VISIBLE | SS_PARENTVISIBLE);
}

// Gives the top left corner of the shadow window. With the parent at (100, 100), size 10 and
// offsets (5, 5), a drawn shadow starts at (95, 95) and an image at (90, 90), because image mode
// ignores the offsets.
POINT CShadowUI::Placement(const RECT& parentRect) const {
    if (m_bIsImageMode) return {parentRect.left - m_nSize, parentRect.top - m_nSize};
    return {parentRect.left + m_nxOffset - m_nSize, parentRect.top + m_nyOffset - m_nSize};
}

// Moves the shadow and keeps it just below the parent without drawing; a layered window keeps its
// last picture while it moves.
void CShadowUI::Follow(HWND parent) {
    RECT rc = {};
    if (!::GetWindowRect(parent, &rc)) return;
    const POINT pt = Placement(rc);
    ::SetWindowPos(m_hWnd, parent, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// Stores the switch only. Create reads it, so it must be set before; switching it off later stops
// new pictures but does not hide a visible shadow.
void CShadowUI::ShowShadow(bool show) { m_bIsShowShadow = show; }

// Ends each setter that changes the look. Before Create, or while the shadow is hidden, the new
// value just waits for the next Update.
void CShadowUI::UpdateIfVisible() {
    if (m_hWnd == nullptr || !(m_Status & SS_VISIBLE)) return;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (owner != nullptr) Update(owner);
}

bool CShadowUI::SetSize(int size) {
    // A negative size is valid and makes the shadow smaller than its parent. A refused value
    // leaves the old one in force.
    if (size < -kLimit || size > kLimit) return false;
    m_nSize = static_cast<signed char>(size);
    UpdateIfVisible();
    return true;
}

bool CShadowUI::SetSharpness(unsigned int sharpness) {
    // A negative argument arrives as a huge unsigned value and is refused here too.
    if (sharpness > static_cast<unsigned int>(kLimit)) return false;
    m_nSharpness = static_cast<unsigned char>(sharpness);
    UpdateIfVisible();
    return true;
}

bool CShadowUI::SetDarkness(unsigned int darkness) {
    if (darkness > 255) return false;
    m_nDarkness = static_cast<unsigned char>(darkness);
    UpdateIfVisible();
    return true;
}

bool CShadowUI::SetPosition(int x, int y) {
    // Both offsets are checked before either is stored, so a refusal never leaves half a position.
    if (x < -kLimit || x > kLimit || y < -kLimit || y > kLimit) return false;
    m_nxOffset = static_cast<signed char>(x);
    m_nyOffset = static_cast<signed char>(y);
    UpdateIfVisible();
    return true;
}

bool CShadowUI::SetColor(COLORREF color) {
    m_Color = color;
    UpdateIfVisible();
    return true;
}

bool CShadowUI::SetImage(const wchar_t* image) {
    if (image == nullptr) return false;
    // Switches from the drawn shadow to the image. No other setter switches back, and size keeps
    // its meaning in both modes.
    m_bIsImageMode = true;
    m_sShadowImage = image;
    UpdateIfVisible();
    return true;
}

bool CShadowUI::SetShadowCorner(int left, int top, int right, int bottom) {
    if (left < 0 || top < 0 || right < 0 || bottom < 0) return false;
    // The corner widths that DrawImage receives along with the image; they have no effect on a
    // drawn shadow.
    m_rcShadowCorner = {left, top, right, bottom};
    UpdateIfVisible();
    return true;
}

// Copies the settings of this shadow to the other, not its window: the other needs its own Create.
// Going through the setters keeps their checks and redraws a visible target. In image mode
// sharpness, darkness, color and offsets are left out, since an image uses none of them.
bool CShadowUI::CopyShadow(CShadowUI* other) {
    if (other == nullptr) return false;
    if (m_bIsImageMode) {
        other->SetImage(m_sShadowImage.GetData());
        other->SetShadowCorner(m_rcShadowCorner.left, m_rcShadowCorner.top, m_rcShadowCorner.right,
                               m_rcShadowCorner.bottom);
        other->SetSize(m_nSize);
    } else {
        other->SetSize(m_nSize);
        other->SetSharpness(m_nSharpness);
        other->SetDarkness(m_nDarkness);
        other->SetColor(m_Color);
        other->SetPosition(m_nxOffset, m_nyOffset);
    }
    other->ShowShadow(m_bIsShowShadow);
    return true;
}

DWORD CShadowUI::PreMultiply(COLORREF color, unsigned int alpha) { return ShadowPreMultiply(color, alpha); }

void CShadowUI::MakeShadow(UINT32* bits, HWND parent, const RECT* parentRect) {
    if (bits == nullptr || parentRect == nullptr) return;
    // Without a region of its own the window is its rectangle.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, hence the empty one above. The
    // copy belongs to this method, which deletes it at the end.
    const bool hasRegion = region != nullptr && ::GetWindowRgn(parent, region) != ERROR;
    TShadowParams params = {m_nSize, m_nSharpness, m_nDarkness, m_nxOffset, m_nyOffset, m_Color};
    MakeShadowBitmap(reinterpret_cast<DWORD*>(bits), hasRegion ? region : nullptr,
                     parentRect->right - parentRect->left, parentRect->bottom - parentRect->top, params);
    if (region != nullptr) ::DeleteObject(region);
}

// Builds the whole picture in a memory bitmap and hands it to the shadow window in one step. Any
// early return leaves the window with the picture it had.
void CShadowUI::Update(HWND parent) {
    if (!m_bIsShowShadow || !(m_Status & SS_VISIBLE) || m_hWnd == nullptr) return;
    // Image mode needs an image name and may have size 0; a drawn shadow needs a size other than
    // 0.
    if (m_bIsImageMode ? m_sShadowImage.IsEmpty() : m_nSize == 0) return;
    RECT rc = {};
    if (!::GetWindowRect(parent, &rc)) return;
    // The size is added on both sides: a parent of 300 x 200 gives 320 x 220 for size 10 and 280 x
    // 180 for size -10.
    const int width = rc.right - rc.left + 2 * m_nSize;
    const int height = rc.bottom - rc.top + 2 * m_nSize;
    // A window smaller than a negative size has no shadow picture at all.
    if (width <= 0 || height <= 0) return;

    HDC dc = ::CreateCompatibleDC(nullptr);
    if (dc == nullptr) return;
    BYTE* bits = nullptr;
    HBITMAP bitmap = CRenderEngine::CreateArgbBitmap(dc, width, height, &bits);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        return;
    }
    // The old bitmap is selected back at the end, because GDI does not delete a bitmap that is
    // still selected into a DC.
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    bool drawn = true;
    if (m_bIsImageMode) {
        // The stored text is first resolved to an image description, which then names the image to
        // load. If either is missing, nothing is pushed.
        const TImageDesc* desc = m_pManager != nullptr ? m_pManager->GetImageDesc(m_sShadowImage.GetData()) : nullptr;
        const TImageData* image = nullptr;
        if (desc != nullptr && !desc->imageName.IsEmpty()) {
            image = m_pManager->GetOrLoadImage(desc->imageName.GetData(),
                                               desc->resType.IsEmpty() ? nullptr : desc->resType.GetData(),
                                               desc->mask);
        }
        if (image == nullptr) {
            drawn = false;
        } else {
            const RECT all = {0, 0, width, height};
            const RECT source = {0, 0, image->width, image->height};
            CRenderEngine::DrawImage(dc, image->bitmap, all, all, source, m_rcShadowCorner, image->alpha, 255, true,
                                     false, false);
        }
    } else {
        ::ZeroMemory(bits, static_cast<size_t>(width) * height * 4);
        // Draws into the zeroed pixels, so whatever the shadow does not cover stays fully
        // transparent.
        MakeShadow(reinterpret_cast<UINT32*>(bits), parent, &rc);
    }
    if (drawn) {
        ::GdiFlush();
        POINT position = Placement(rc);
        SIZE size = {width, height};
        POINT source = {0, 0};
        // AC_SRC_ALPHA takes the alpha of each pixel and expects colors already multiplied by it;
        // the constant 255 adds no further fading.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::MoveWindow(m_hWnd, position.x, position.y, width, height, FALSE);
        if (g_shadowRecorder != nullptr) g_shadowRecorder(m_hWnd, dc, position, size);
        // The function is looked up at run time and may be null; the window is then moved and
        // sized but gets no new picture.
        if (UpdateLayeredWindowFunction() != nullptr)
            UpdateLayeredWindowFunction()(m_hWnd, nullptr, &position, &size, dc, &source, 0, &blend, ULW_ALPHA);
    }
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

}  // namespace SkinUI
