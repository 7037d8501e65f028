#pragma once
// A stand-in for the Flash player's control (there is none here): a windowed
// stand-in that answers the player's main interface with a face that only
// counts references, and takes the player's event sink through its
// connection point. It counts the stand-ins alive, so a test sees whether a
// host let go of the one it made before.
#include <windows.h>
#include <ole2.h>

#include "tests/uiframework/support/standin_windowed_object.h"
#include "uiframework/controls/flash.h"

namespace activextest {

class StandinFlash : public StandinWindowedObject {
public:
    StandinFlash() : StandinWindowedObject(SkinUI::CFlashUI::kFlashEventsIid) {
        static SparseVtable<7> table;  // IDispatch's slots, none of them called
        m_player.vtable = table.slots;
        m_player.owner = static_cast<IOleObject*>(this);
        ++alive;
    }
    ~StandinFlash() override { --alive; }

    static inline int alive = 0;

protected:
    void* FindInterface(REFIID riid) override {
        if (riid == SkinUI::CFlashUI::kFlashIid) return &m_player;
        return StandinWindowedObject::FindInterface(riid);
    }

private:
    SparseFace m_player;
};

}  // namespace activextest
