#pragma once
// The save folder of a FolderSwapWorld held for the run, as the program holds
// the folder it chose, with one level of its road swapped for a link once:
// either before a call (after the judgement the program made when it chose
// the folder) or at the moment the system is asked for a file in it (through
// the held folder's call hook). Header only: test_support does not link the
// held folder; the programs that use this do.
#include <string>
#include <vector>

#include "foundation/system/held_folder.h"
#include "tests/support/folder_swap_world.h"

namespace testsupport {

class HeldSaveSwap : public FolderSwapWorld {
public:
    explicit HeldSaveSwap(const std::vector<std::wstring>& names) : FolderSwapWorld(names) {
        KeepHeldFolder(HeldFolder::Hold(save));
    }
    // The hook and the held folder go before the links do.
    ~HeldSaveSwap() {
        EndSwap();
        ForgetHeldFolders();
    }

    // Stages the swap of the save folder (or, with above, the road): at
    // once, or with atCall at the next system call on a file of the held
    // folder.
    void SwapOnce(bool above, bool atCall) {
        m_above = above;
        Current() = this;
        if (atCall) {
            SetHeldFolderCallHook(&OnCall);
        } else {
            Swap();
        }
    }

    // Takes back a swap still waiting for its call; true when the swap was
    // made.
    bool EndSwap() {
        SetHeldFolderCallHook(nullptr);
        if (Current() == this) Current() = nullptr;
        return m_swapped;
    }

private:
    static HeldSaveSwap*& Current() {
        static HeldSaveSwap* current = nullptr;
        return current;
    }
    static void OnCall(const std::wstring&, const std::wstring&, HeldFolderCall) {
        if (HeldSaveSwap* world = Current()) world->Swap();
    }
    void Swap() {
        if (m_tried) return;
        m_tried = true;
        m_swapped = SwapForLink(m_above);
    }

    bool m_above = false;
    bool m_tried = false;
    bool m_swapped = false;
};

}  // namespace testsupport
