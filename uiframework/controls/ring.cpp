// The rotating ring: loading its image, turning it on the timer and drawing
// it rotated.
#include "uiframework/controls/ring.h"

#include <cwchar>

#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/gdiplus_api.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {

namespace {

const float kStepDegrees = 36.0f;
const float kLastAngle = 359.0f;

}  // namespace

CRingUI::CRingUI() : m_fAngle(0.0f), m_pImage(nullptr) {}

CRingUI::~CRingUI() {
    // The timer is registered for this object, so it has to be stopped before the object goes.
    if (m_pManager != nullptr) m_pManager->KillTimer(this, kTimerId);
    FreeImage();
}

const wchar_t* CRingUI::GetClass() const { return L"RingUI"; }

void* CRingUI::GetInterface(const wchar_t* name) {
    if (name != nullptr && std::wcscmp(name, L"Ring") == 0) return static_cast<CRingUI*>(this);
    return CLabelUI::GetInterface(name);
}

UINT CRingUI::GetInputFlags() { return IsEnabled() ? static_cast<UINT>(InputSetCursor) : 0u; }

// The null matters as much as the delete: PaintBkImage takes it as the sign to load again.
void CRingUI::FreeImage() {
    delete m_pImage;
    m_pImage = nullptr;
}

void CRingUI::HandleEvent(TControlEvent& event) {
    if (event.type == EventTimer && event.wParam == kTimerId) {
        // The angle runs 0, 36, 72 up to 360. At 360 it is first set to 0 and then stepped to 36,
        // so the full turn is not shown twice as 360 and 0.
        if (m_fAngle > kLastAngle) m_fAngle = 0.0f;
        m_fAngle += kStepDegrees;
        Invalidate();
        return;
    }
    CLabelUI::HandleEvent(event);
}

void CRingUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (std::wcscmp(name, L"bkimage") != 0) {
        CLabelUI::SetAttribute(name, value);
        return;
    }
    // Setting the same image again keeps the loaded one and avoids a reload.
    if (m_sBkImage == value) return;
    // The timer keeps running: the new image turns from the next paint on.
    m_sBkImage = value;
    FreeImage();
    Invalidate();
}

void CRingUI::PaintBkImage(HDC hDC) {
    // The image is loaded at the first paint that needs it. A failed load leaves m_pImage null, so
    // the next paint tries again and no timer is started.
    if (m_pImage == nullptr) {
        m_pImage = CRenderEngine::LoadGdiplusImage(m_sBkImage.GetData());
        if (m_pImage == nullptr) return;
        if (m_pManager != nullptr && m_pManager->GetPaintWindow() != nullptr) {
            m_pManager->SetTimer(this, kTimerId, kTimerElapse);
        }
    }
    const int width = m_rcItem.right - m_rcItem.left;
    const int height = m_rcItem.bottom - m_rcItem.top;
    const Gdiplus::REAL centreX = static_cast<Gdiplus::REAL>(m_rcItem.left + width / 2);
    const Gdiplus::REAL centreY = static_cast<Gdiplus::REAL>(m_rcItem.top + height / 2);
    Gdiplus::Graphics graphics(hDC);
    // GDI+ puts each new transform in front of the earlier ones, so a point is moved by minus the
    // centre, rotated, then moved back. With left 10 and right 50 the turn is about x = 30.
    graphics.TranslateTransform(centreX, centreY);
    graphics.RotateTransform(m_fAngle);
    graphics.TranslateTransform(-centreX, -centreY);
    graphics.DrawImage(m_pImage, static_cast<INT>(m_rcItem.left), static_cast<INT>(m_rcItem.top), width, height);
}

}  // namespace SkinUI
