// The rich edit's right-click edit menu and its commands.
#include "uiframework/controls/rich_edit.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

// EM_EXGETSEL fills range through SendToText. Without text services nothing writes to it, so it
// stays {0, 0} and counts as empty, which greys Cut, Copy and Clear. A selection from 3 to 7 gives
// false, a bare caret at 5 gives true.
bool CRichEditUI::HasEmptySelection() {
    CHARRANGE range = {0, 0};
    SendToText(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range.cpMin == range.cpMax;
}

// Shows the menu but does not run the choice: without TPM_RETURNCMD the chosen id arrives later as
// WM_COMMAND at the paint window, where MessageHandler passes it to RunMenuCommand. Needs
// m_pManager set, which MessageHandler has checked.
void CRichEditUI::ShowContextMenu(POINT screenPoint) {
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return;
    const bool emptySelection = HasEmptySelection();
    const UINT grey = MF_GRAYED;
    ::AppendMenuW(menu, MF_STRING | (CanUndo() ? 0 : grey), kMenuUndo, L"撤销(&U)");
    ::AppendMenuW(menu, MF_STRING | (CanRedo() ? 0 : grey), kMenuRedo, L"重做(&R)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | (IsReadOnly() || emptySelection ? grey : 0), kMenuCut, L"剪切(&X)");
    ::AppendMenuW(menu, MF_STRING | (emptySelection ? grey : 0), kMenuCopy, L"复制(&C)");
    ::AppendMenuW(menu, MF_STRING | (IsReadOnly() ? grey : 0), kMenuPaste, L"粘帖(&V)");
    ::AppendMenuW(menu, MF_STRING | (IsReadOnly() || emptySelection ? grey : 0), kMenuClear, L"清空(&L)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kMenuSelectAll, L"全选(&A)");
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, 0, m_pManager->GetPaintWindow(), nullptr);
    ::DestroyMenu(menu);
}

// The result says whether the id is one of the menu's, not whether the action changed anything: an
// Undo with nothing to undo still gives true.
bool CRichEditUI::RunMenuCommand(UINT id) {
    switch (id) {
    case kMenuUndo:
        Undo();
        return true;
    case kMenuCut:
        Cut();
        return true;
    case kMenuCopy:
        Copy();
        return true;
    case kMenuPaste:
        Paste();
        return true;
    case kMenuClear:
        Clear();
        return true;
    case kMenuSelectAll:
        SetSelAll();
        return true;
    case kMenuRedo:
        Redo();
        return true;
    default:
        return false;
    }
}

}  // namespace SkinUI
