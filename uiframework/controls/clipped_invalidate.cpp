/*
 * Narrows a control's rectangle step by step, first to its parent container's client area and then
 * to the rectangle of each ancestor above, and passes what is left to the paint manager. An
 * intersection that comes out empty ends the call with nothing invalidated. When the parent is
 * missing or is no container, the control's own Invalidate is used instead.
 */
#include "uiframework/controls/clipped_invalidate.h"

#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

void InvalidateClipped(CControlUI* control) {
    if (control == nullptr || !control->IsVisible()) return;
    CControlUI* parent = control->GetParent();
    CContainerUI* container =
        parent != nullptr ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
    if (container == nullptr) {
        control->Invalidate();
        return;
    }
    CPaintManagerUI* manager = control->GetManager();
    if (manager == nullptr) return;

    RECT client = container->GetPos();
    const RECT inset = container->GetInset();
    client.left += inset.left;
    client.top += inset.top;
    client.right -= inset.right;
    client.bottom -= inset.bottom;
    CScrollBarUI* vertical = container->GetVerticalScrollBar();
    // A visible bar takes its fixed width off the client area: a right edge of 200 with an inset
    // of 10 and a bar of 16 leaves 174.
    if (vertical != nullptr && vertical->IsVisible()) client.right -= vertical->GetFixedWidth();
    CScrollBarUI* horizontal = container->GetHorizontalScrollBar();
    if (horizontal != nullptr && horizontal->IsVisible()) client.bottom -= horizontal->GetFixedHeight();

    RECT area;
    if (!::IntersectRect(&area, &control->GetPos(), &client)) return;
    for (CControlUI* ancestor = parent->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        RECT clipped;
        if (!::IntersectRect(&clipped, &area, &ancestor->GetPos())) return;
        area = clipped;
    }
    manager->Invalidate(area);
}

}  // namespace SkinUI
