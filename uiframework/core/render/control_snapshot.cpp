// Snapshots of controls: a control, or the window's tree up to a stop
// control, painted through TakeSnapshot.
#include "uiframework/core/controls/control.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/render/render_engine.h"
#include "uiframework/core/render/snapshot.h"

namespace SkinUI {

// Hands TakeSnapshot a lambda that paints either one control or the window's tree from its root,
// with the window's paint DC as the reference. A single control can be drawn without a manager,
// and the reference is then null. The tree needs a manager with a root, or the result is null, and
// its Paint call gets stopControl.
HBITMAP CRenderEngine::SnapshotControl(CPaintManagerUI* manager, CControlUI* control, const RECT& rc,
                                       DWORD overlay) {
    if (control == nullptr) return nullptr;
    HDC reference = manager != nullptr ? manager->GetPaintDC() : nullptr;
    return TakeSnapshot(reference, rc, overlay, [control](HDC dc, const RECT& area) {
        control->Paint(dc, area, nullptr);
    });
}

HBITMAP CRenderEngine::SnapshotWindowArea(CPaintManagerUI* manager, const RECT& rc, CControlUI* stopControl,
                                          DWORD overlay) {
    if (manager == nullptr || manager->GetRoot() == nullptr) return nullptr;
    CControlUI* root = manager->GetRoot();
    return TakeSnapshot(manager->GetPaintDC(), rc, overlay, [root, stopControl](HDC dc, const RECT& area) {
        root->Paint(dc, area, stopControl);
    });
}

}  // namespace SkinUI
