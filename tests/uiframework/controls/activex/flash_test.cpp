// The Flash host on its stand-in (the player's paths need a player), and
// with nothing registered under the player's class id (as on a machine
// without it, and here).
#include "uiframework/controls/flash.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/uiframework/support/activex_test_environment.h"
#include "tests/uiframework/controls/activex/standin_flash.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"

using activextest::StandinFlash;
using activextest::StandinRegistration;
using skinuitest::ControlWindow;
using skinuitest::Watchdog;
using SkinUI::CFlashUI;

namespace {

const wchar_t kSkin[] =
    L"<Window><VerticalLayout><HorizontalLayout height=\"80\"><Flash name=\"flash\" width=\"120\"/>"
    L"<Control/></HorizontalLayout><Control/></VerticalLayout></Window>";

TEST(FlashTest, NamesAndTheClassId) {
    CFlashUI flash;
    EXPECT_STREQ(L"Flash", flash.GetClass());
    EXPECT_EQ(&flash, flash.GetInterface(L"Flash"));
    EXPECT_NE(nullptr, flash.GetInterface(L"ActiveX"));
    EXPECT_TRUE(flash.GetClsid() == CFlashUI::kFlashClsid);
    // The sink answers for IUnknown, IDispatch and the player's events only.
    void* sink = nullptr;
    EXPECT_EQ(S_OK, flash.QueryInterface(CFlashUI::kFlashEventsIid, &sink));
    EXPECT_EQ(static_cast<IDispatch*>(&flash), sink);
    static_cast<IUnknown*>(sink)->Release();
    EXPECT_EQ(E_NOINTERFACE, flash.QueryInterface(CFlashUI::kFlashIid, &sink));
    EXPECT_EQ(nullptr, sink);
    UINT count = 0;
    EXPECT_EQ(E_NOTIMPL, flash.GetTypeInfoCount(&count));
}

// Nothing answers for the player: creation fails as for any hosted object,
// and no sink is connected.
TEST(FlashTest, WithoutAPlayerNothingIsConnected) {
    Watchdog dog(20000, "flash without player");
    ControlWindow window(kSkin, 200, 120);
    ASSERT_TRUE(window.IsBuilt());
    CFlashUI* flash = window.Find<CFlashUI>(L"flash");
    ASSERT_NE(nullptr, flash);
    EXPECT_EQ(nullptr, flash->GetShockwaveFlash());
    EXPECT_EQ(0u, flash->GetEventCookie());
    EXPECT_FALSE(flash->CreateControl());
    EXPECT_EQ(0u, flash->GetEventCookie());
    MSG key = {window.Hwnd(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_EQ(E_NOTIMPL, flash->TranslateAccelerator(&key));
}

// On the stand-in: the sink is advised at creation and takes events;
// releasing unadvises it and lets go of the object, and a second release
// does nothing.
TEST(FlashTest, TheSinkIsAdvisedAndUnadvised) {
    Watchdog dog(20000, "flash advise");
    StandinRegistration<StandinFlash> player(CFlashUI::kFlashClsid);
    ASSERT_HRESULT_SUCCEEDED(player.Result());
    StandinFlash::alive = 0;
    {
        ControlWindow window(kSkin, 200, 120);
        CFlashUI* flash = window.Find<CFlashUI>(L"flash");
        ASSERT_EQ(1, player.factory.created);
        StandinFlash* standin = player.factory.last;
        EXPECT_NE(nullptr, flash->GetShockwaveFlash());
        EXPECT_EQ(77u, flash->GetEventCookie());
        EXPECT_EQ(1, standin->events.advised);
        ASSERT_EQ(static_cast<IDispatch*>(flash), standin->events.sink);
        EXPECT_EQ(S_OK, standin->Fire(0x7A6, {}));
        EXPECT_EQ(1, StandinFlash::alive);
        flash->ReleaseControl();
        EXPECT_EQ(0u, flash->GetEventCookie());
        EXPECT_EQ(nullptr, flash->GetShockwaveFlash());
        EXPECT_EQ(0, StandinFlash::alive);
        flash->ReleaseControl();
        EXPECT_EQ(0, StandinFlash::alive);
    }
    EXPECT_EQ(1, player.factory.created);
}

// Making the control again frees the first object with its site and
// connection, however many times it is done; the window's end frees the last.
TEST(FlashTest, ReCreationFreesTheObjectBefore) {
    Watchdog dog(20000, "flash re-creation");
    StandinRegistration<StandinFlash> player(CFlashUI::kFlashClsid);
    ASSERT_HRESULT_SUCCEEDED(player.Result());
    StandinFlash::alive = 0;
    {
        ControlWindow window(kSkin, 200, 120);
        CFlashUI* flash = window.Find<CFlashUI>(L"flash");
        ASSERT_EQ(1, StandinFlash::alive);
        for (int round = 2; round <= 4; ++round) {
            ASSERT_TRUE(flash->CreateControl());
            EXPECT_EQ(round, player.factory.created);
            EXPECT_EQ(1, StandinFlash::alive) << round;
            EXPECT_EQ(1, player.factory.last->events.advised);
            EXPECT_EQ(77u, flash->GetEventCookie());
        }
    }
    EXPECT_EQ(0, StandinFlash::alive);
}

// Key messages go to the player while the focus is inside its window.
TEST(FlashTest, AcceleratorsReachThePlayerOnlyWithTheFocusInside) {
    Watchdog dog(20000, "flash accelerators");
    StandinRegistration<StandinFlash> player(CFlashUI::kFlashClsid);
    ASSERT_HRESULT_SUCCEEDED(player.Result());
    ControlWindow window(kSkin, 200, 120);
    CFlashUI* flash = window.Find<CFlashUI>(L"flash");
    StandinFlash* standin = player.factory.last;
    ASSERT_NE(nullptr, standin);
    ASSERT_NE(nullptr, standin->window);
    MSG key = {standin->window, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
    ::SetFocus(window.Hwnd());
    EXPECT_EQ(S_FALSE, flash->TranslateAccelerator(&key));
    ::SetFocus(standin->window);
    ASSERT_EQ(standin->window, ::GetFocus());
    EXPECT_EQ(S_OK, flash->TranslateAccelerator(&key));
    MSG click = {standin->window, WM_LBUTTONDOWN, 0, 0, 0, {0, 0}};
    EXPECT_EQ(S_FALSE, flash->TranslateAccelerator(&click));
    EXPECT_EQ(std::vector<WPARAM>{VK_F5}, standin->accelerators);
}

}  // namespace
