/*
 * Checks a drag source's answers to OLE: Escape cancels even with no button down, a held left or
 * right button continues, and letting go of both drops.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include "uiframework/core/dragdrop/drop_source.h"

using SkinUI::CIDropSource;

TEST(DropSourceTest, EscapeCancelsAndLettingGoOfBothButtonsDrops) {
    struct Case {
        BOOL escape;
        DWORD keys;
        HRESULT hr;
        bool dropped;
    } cases[] = {
        {FALSE, MK_LBUTTON, S_OK, false},
        {FALSE, MK_RBUTTON | MK_SHIFT, S_OK, false},
        {TRUE, 0, DRAGDROP_S_CANCEL, false},
        {FALSE, MK_CONTROL, DRAGDROP_S_DROP, true},
    };
    for (const Case& c : cases) {
        // A fresh source for each case, so that one case's drop cannot show in the next.
        CIDropSource* source = new CIDropSource;
        source->AddRef();
        EXPECT_EQ(c.hr, source->QueryContinueDrag(c.escape, c.keys)) << c.keys;
        EXPECT_EQ(c.dropped, source->IsDropped());
        EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source->GiveFeedback(DROPEFFECT_COPY));
        source->Release();
    }
}
