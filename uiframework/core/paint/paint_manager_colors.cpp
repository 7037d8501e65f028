// The paint manager's default colours: the window's own five, and the
// process-wide ones that new windows copy.
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

void CPaintManagerUI::SetColor(DWORD TResourceSet::*field, TResourceSet& own, DWORD color, bool shared) {
    if (!shared) {
        own.*field = color;
        return;
    }
    // A window that kept the shared value follows it; one that set its own
    // keeps that.
    TResourceSet& sharedSet = GetSharedResources();
    if (own.*field == sharedSet.*field) own.*field = color;
    sharedSet.*field = color;
}

void CPaintManagerUI::SetDefaultDisabledColor(DWORD color, bool shared) {
    SetColor(&TResourceSet::disabledColor, m_ResInfo, color, shared);
}

void CPaintManagerUI::SetDefaultFontColor(DWORD color, bool shared) {
    SetColor(&TResourceSet::fontColor, m_ResInfo, color, shared);
}

void CPaintManagerUI::SetDefaultLinkFontColor(DWORD color, bool shared) {
    SetColor(&TResourceSet::linkFontColor, m_ResInfo, color, shared);
}

void CPaintManagerUI::SetDefaultLinkHoverFontColor(DWORD color, bool shared) {
    SetColor(&TResourceSet::linkHoverFontColor, m_ResInfo, color, shared);
}

void CPaintManagerUI::SetDefaultSelectedBkColor(DWORD color, bool shared) {
    SetColor(&TResourceSet::selectedBkColor, m_ResInfo, color, shared);
}

}  // namespace SkinUI
