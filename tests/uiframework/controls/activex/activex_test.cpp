// The ActiveX host: class ids from the skin, delayed creation, the windowed
// host window on the real browser object, and a windowless stand-in's
// input, drawing and site answers.
#include "uiframework/controls/activex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uiframework/support/activex_test_environment.h"
#include "tests/uiframework/controls/activex/standin_windowless_control.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/activex_class_id.h"
#include "uiframework/core/controls/container.h"

using activextest::StandinRegistration;
using activextest::StandinWindowlessControl;
using activextest::kWebBrowserClsid;
using activextest::kWindowlessStandinClsid;
using skinuitest::ControlWindow;
using skinuitest::Watchdog;

namespace {

// StringFromGUID2 writes 38 characters and a terminator, so 64 is ample. The result has braces,
// which lets the tests use it both as a clsid attribute and as a readable form for comparing ids.
std::wstring ClassIdText(const CLSID& clsid) {
    wchar_t text[64] = {};
    StringFromGUID2(clsid, text, 64);
    return text;
}

// GetWindowRect answers in screen coordinates. Mapping from the null window, which stands for the
// screen, turns them into the parent's client coordinates, the ones SetPos and GetPos use. The
// rectangle is passed as two points, hence the count of 2.
RECT ChildRect(HWND parent, HWND child) {
    RECT rc = {};
    GetWindowRect(child, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// Gives left, top, right, bottom for failure messages, such as "12,20,112,70".
std::string Describe(const RECT& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

}  // namespace

// ---- class ids ------------------------------------------------------------

TEST(ActiveXClassId, ParsesClassIdTextsAndProgrammaticIdsAndRefusesAnythingElse) {
    // A text is accepted as a complete class id in braces, in either case, or as a registered
    // programmatic id. A missing brace, a tail after the closing brace, an unknown id, an empty
    // text and null are refused, and each refusal must also set the result to GUID_NULL.
    struct Case {
        const wchar_t* text;
        bool parsed;
        CLSID expected;
    };
    // It must outlive the table, which keeps only a pointer to its characters. At 300 characters
    // it is far longer than the 38 of a class id in braces, so a fixed buffer sized for one would
    // not hold it.
    const std::wstring longText(300, L'A');
    const Case cases[] = {
        {L"{8856F961-340A-11D0-A96B-00C04FD705A2}", true, kWebBrowserClsid},
        {L"{8856f961-340a-11d0-a96b-00c04fd705a2}", true, kWebBrowserClsid},
        {L"Shell.Explorer.2", true, kWebBrowserClsid},
        {L"{8856F961-340A-11D0-A96B-00C04FD705A2", false, GUID_NULL},
        {L"{8856F961-340A-11D0-A96B-00C04FD705A2}tail", false, GUID_NULL},
        {L"{not a class id at all, but braces}", false, GUID_NULL},
        {L"{", false, GUID_NULL},
        {L"8856F961-340A-11D0-A96B-00C04FD705A2", false, GUID_NULL},
        {L"No.Such.Program.Id", false, GUID_NULL},
        {longText.c_str(), false, GUID_NULL},
        {L"", false, GUID_NULL},
        {nullptr, false, GUID_NULL},
    };
    for (const Case& c : cases) {
        // Building a std::wstring from a null pointer is undefined, so the null case gets a text
        // of its own for the message.
        const std::wstring shown = c.text != nullptr ? c.text : L"(null)";
        CLSID clsid = kWindowlessStandinClsid;  // must be overwritten
        EXPECT_EQ(c.parsed, SkinUI::ParseClassId(c.text, &clsid)) << std::string(shown.begin(), shown.end());
        EXPECT_EQ(ClassIdText(c.expected), ClassIdText(clsid)) << std::string(shown.begin(), shown.end());
    }
}

TEST(ActiveXClassId, BadClsidAttributeIsRefusedAndKeepsTheClassIdSetBefore) {
    // This control belongs to no window, so setting a class id here only stores it and no object
    // comes into being.
    SkinUI::CActiveXUI control;
    control.SetAttribute(L"clsid", L"{8856F961-340A-11D0-A96B-00C04FD705A2}");
    EXPECT_EQ(ClassIdText(kWebBrowserClsid), ClassIdText(control.GetClsid()));
    for (const wchar_t* bad : {L"{bad}", L"No.Such.Program.Id", L""}) {
        control.SetAttribute(L"clsid", bad);
        EXPECT_EQ(ClassIdText(kWebBrowserClsid), ClassIdText(control.GetClsid()));
    }
    EXPECT_FALSE(control.SetClsid(GUID_NULL));
    // Starting from a pointer that is not null shows that QueryControl clears the result itself
    // when it fails. E_PENDING is the answer while there is no object to ask.
    void* out = &control;
    EXPECT_EQ(E_PENDING, control.QueryControl(IID_IOleObject, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, control.QueryControl(IID_IOleObject, nullptr));
}

// ---- creation -------------------------------------------------------------

TEST(ActiveXCreation, DelayedObjectIsCreatedAtTheFirstSetPosAndOnlyThen) {
    Watchdog watchdog(20000, "delayed creation");
    // Declared before the window so that it is destroyed after it: the class stays registered for
    // as long as a control could still create or hold an object.
    StandinRegistration<StandinWindowlessControl> standin(kWindowlessStandinClsid);
    ASSERT_HRESULT_SUCCEEDED(standin.Result());
    ControlWindow window(L"<Window><VerticalLayout name=\"root\" /></Window>");
    ASSERT_TRUE(window.IsBuilt()) << std::string(window.BuildError().begin(), window.BuildError().end());
    auto* root = window.Find<SkinUI::CContainerUI>(L"root");
    ASSERT_NE(nullptr, root);

    struct Case {
        const wchar_t* delayCreate;  // null: left at its default
        // The number of objects made by the time clsid has been set: 0 when creation waits for
        // SetPos, 1 when it happens at once.
        int createdAtClsid;
    };
    // Creation is delayed by default. "TRUE" shows that case does not matter, and "no" turns the
    // delay off just as "false" does.
    const Case cases[] = {{nullptr, 0}, {L"TRUE", 0}, {L"false", 1}, {L"no", 1}};
    for (const Case& c : cases) {
        // The factory's counter runs on through all the cases, so each one compares with its own
        // starting value.
        const int before = standin.factory.created;
        auto* control = new SkinUI::CActiveXUI();
        // The control joins the tree before its attributes are set, because with the delay off the
        // clsid attribute creates the object at once and needs the window for it.
        root->Add(control);
        // This has to come before clsid; set afterwards, it would be too late to affect a creation
        // that clsid had already started.
        if (c.delayCreate != nullptr) control->SetAttribute(L"delaycreate", c.delayCreate);
        control->SetAttribute(L"clsid", ClassIdText(kWindowlessStandinClsid).c_str());
        EXPECT_EQ(c.createdAtClsid, standin.factory.created - before);

        const RECT rc = {10, 20, 110, 70};
        control->SetPos(rc);
        // The total is 1 in all four cases: a delayed object is made by this call, and one made at
        // clsid must not be made a second time.
        EXPECT_EQ(1, standin.factory.created - before);
        control->SetPos({12, 20, 112, 70});
        EXPECT_EQ(1, standin.factory.created - before) << "a second SetPos must not create again";

        // A plain pointer without a reference of its own, good only until the control is removed
        // at the end of the case.
        StandinWindowlessControl* object = standin.factory.last;
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(L"UIActiveX", object->hostName);
        EXPECT_TRUE(object->active);
        // This is the rectangle of the second SetPos, so a later move must reach the live object
        // and not just the control.
        EXPECT_TRUE(SameRect(RECT{12, 20, 112, 70}, object->objectRect)) << Describe(object->objectRect);
        // A windowless object has no child window: the control reports the framework window itself
        // as the host.
        EXPECT_EQ(window.Hwnd(), control->GetHostWindow());
        EXPECT_GT(object->extent.cx, 0);
        root->Remove(control);
    }
}

TEST(ActiveXCreation, ModuleWithoutTheClassFallsBackToTheRegisteredClass) {
    Watchdog watchdog(20000, "module fallback");
    StandinRegistration<StandinWindowlessControl> standin(kWindowlessStandinClsid);
    ControlWindow window(L"<Window><VerticalLayout name=\"root\" /></Window>");
    auto* root = window.Find<SkinUI::CContainerUI>(L"root");
    ASSERT_NE(nullptr, root);
    // A module that is not there, and one whose class factory does not know
    // the class.
    for (const wchar_t* module : {L"no_such_module.dll", L"ole32.dll"}) {
        const int before = standin.factory.created;
        auto* control = new SkinUI::CActiveXUI();
        root->Add(control);
        control->SetAttribute(L"modulename", module);
        control->SetAttribute(L"clsid", ClassIdText(kWindowlessStandinClsid).c_str());
        // With creation delayed by default, both the module and the class id are known when this
        // call asks for the object. Exactly one creation by the registered factory shows that the
        // fallback ran, and ran once.
        control->SetPos({10, 20, 110, 70});
        EXPECT_EQ(1, standin.factory.created - before) << std::string(module, module + wcslen(module));
        root->Remove(control);
    }
}

TEST(ActiveXCreation, CreationAnnouncesTheObjectAndAFailedCreationLeavesAnEmptyControl) {
    Watchdog watchdog(20000, "creation notification");
    StandinRegistration<StandinWindowlessControl> standin(kWindowlessStandinClsid);
    // Two controls share the window: one whose class is registered for this test and one whose
    // class is not. The failure of the second must neither stop the window from being built nor be
    // announced as a success.
    const std::wstring skin = L"<Window><VerticalLayout><ActiveX name=\"ax\" clsid=\"" +
                              ClassIdText(kWindowlessStandinClsid) +
                              L"\" /><ActiveX name=\"missing\" clsid=\"{6F0D1A52-3C1B-4E7A-9B55-0A1D2C3E4F00}\" />"
                              L"</VerticalLayout></Window>";
    ControlWindow window(skin.c_str());
    ASSERT_TRUE(window.IsBuilt());
    // The test does not call SetPos itself. Laying out the window during its construction already
    // created the object, so the notification is among the records by now.
    const auto& records = window.Notes().Records();
    int shown = 0;
    for (const auto& record : records) {
        if (record.what == L"notify showactivex") {
            EXPECT_EQ(L"ax", record.sender);
            ++shown;
        }
    }
    EXPECT_EQ(1, shown);
    auto* missing = window.Find<SkinUI::CActiveXUI>(L"missing");
    ASSERT_NE(nullptr, missing);
    // QueryControl gives the same E_PENDING as a control that never tried to create its object,
    // and there is no host window left over from the attempt.
    void* out = nullptr;
    EXPECT_EQ(E_PENDING, missing->QueryControl(IID_IOleObject, &out));
    EXPECT_EQ(nullptr, missing->GetHostWindow());
}

// ---- the windowed host on the real browser object ---------------------------

TEST(ActiveXWindowedHost, ChildWindowFollowsSetPosAndVisibility) {
    Watchdog watchdog(30000, "windowed host");
    ControlWindow window(
        L"<Window><VerticalLayout name=\"root\"><ActiveX name=\"ax\" float=\"true\" pos=\"10,20,210,120\" "
        L"clsid=\"{8856F961-340A-11D0-A96B-00C04FD705A2}\" /></VerticalLayout></Window>",
        320, 240);
    ASSERT_TRUE(window.IsBuilt());
    auto* control = window.Find<SkinUI::CActiveXUI>(L"ax");
    ASSERT_NE(nullptr, control);
    IOleObject* object = nullptr;
    // Success proves that the object exists. The pointer comes with a reference, which is given
    // back at once because only the answer matters.
    ASSERT_HRESULT_SUCCEEDED(control->QueryControl(IID_IOleObject, reinterpret_cast<void**>(&object)));
    object->Release();

    HWND host = control->GetHostWindow();
    ASSERT_NE(nullptr, host);
    // Unlike a windowless object, the browser needs a window of its own, which must be a child of
    // the framework window and not that window itself.
    ASSERT_NE(window.Hwnd(), host);
    wchar_t className[64] = {};
    GetClassNameW(host, className, 64);
    EXPECT_STREQ(L"ActiveXWnd", className);
    EXPECT_EQ(window.Hwnd(), GetParent(host));
    // Both rectangles are in the framework window's client coordinates, so they can be compared
    // directly.
    EXPECT_TRUE(SameRect(control->GetPos(), ChildRect(window.Hwnd(), host)))
        << Describe(ChildRect(window.Hwnd(), host));
    EXPECT_TRUE(IsWindowVisible(host));

    const RECT moved = {40, 30, 140, 90};
    control->SetPos(moved);
    EXPECT_TRUE(SameRect(moved, ChildRect(window.Hwnd(), host))) << Describe(ChildRect(window.Hwnd(), host));

    control->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(host));
    control->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(host));

    auto* root = window.Find<SkinUI::CContainerUI>(L"root");
    // The root is a framework control and not a window, and the host's parent is the framework
    // window, which stays visible. Windows therefore hides nothing by itself; the change has to be
    // passed down to the ActiveX control.
    root->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(host)) << "hiding the parent hides the child window";
    root->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(host));

    // An object made again while the control is hidden stays hidden.
    control->SetVisible(false);
    // Setting the class id again drops the current object, even though the id is the same, and
    // leaves the new one to be created by the next SetPos.
    ASSERT_TRUE(control->SetClsid(kWebBrowserClsid));
    // The rectangle has not changed, yet the call must still create the waiting object; skipping
    // equal positions too early would leave the control empty.
    control->SetPos(moved);
    HWND again = control->GetHostWindow();
    ASSERT_NE(nullptr, again);
    EXPECT_FALSE(IsWindow(host)) << "the old child window goes with the old object";
    // A new child window has to take over the control's hidden state at creation, since no
    // SetVisible call follows to apply it.
    EXPECT_FALSE(IsWindowVisible(again));
    control->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(again));
    EXPECT_TRUE(SameRect(moved, ChildRect(window.Hwnd(), again))) << Describe(ChildRect(window.Hwnd(), again));
}

// ---- the windowless stand-in ------------------------------------------------

class WindowlessHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(m_standin.Result());
        const std::wstring skin =
            L"<Window><VerticalLayout><ActiveX name=\"ax\" float=\"true\" pos=\"20,20,220,120\" clsid=\"" +
            ClassIdText(kWindowlessStandinClsid) + L"\" /></VerticalLayout></Window>";
        m_window.reset(new ControlWindow(skin.c_str()));
        ASSERT_TRUE(m_window->IsBuilt());
        m_control = m_window->Find<SkinUI::CActiveXUI>(L"ax");
        ASSERT_NE(nullptr, m_control);
        m_object = m_standin.factory.last;
        ASSERT_NE(nullptr, m_object);
        ASSERT_TRUE(m_object->active);
    }

    Watchdog m_watchdog{30000, "windowless host"};
    // Members are destroyed in reverse order, so the window with its control goes before this
    // registration.
    StandinRegistration<StandinWindowlessControl> m_standin{kWindowlessStandinClsid};
    std::unique_ptr<ControlWindow> m_window;
    SkinUI::CActiveXUI* m_control = nullptr;
    // Not counted as a reference. It is good while the control holds the object, so a test that
    // outlives ReleaseControl needs its own AddRef, and one that creates another object must fetch
    // the pointer again.
    StandinWindowlessControl* m_object = nullptr;
};

TEST_F(WindowlessHost, MouseReachesTheObjectOnlyInsideItsHitAreaOrWhileItHoldsTheCapture) {
    // The hit area is the left half of the control (20..120).
    struct Case {
        // All clicks use y = 60, within the control's 20..120, so x alone decides. The control
        // covers 20..220: 40 lies in the hit area, 180 only on the control, and 260 beside it.
        int x;
        bool captured;
        bool delivered;
    };
    const Case cases[] = {
        {40, false, true},    // inside the hit area
        {180, false, false},  // on the control, outside the hit area
        {260, false, false},  // outside the control
        {180, true, true},    // outside the hit area, with the capture
    };
    for (const Case& c : cases) {
        IOleInPlaceSiteWindowless* site = m_object->WindowlessSite();
        ASSERT_NE(nullptr, site);
        if (c.captured) {
            EXPECT_EQ(S_OK, site->SetCapture(TRUE));
        }
        // Cleared after SetCapture, so that messages caused by taking the capture are not counted.
        m_object->messages.clear();
        skinuitest::SendMouse(m_window->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, c.x, 60);
        skinuitest::SendMouse(m_window->Hwnd(), WM_LBUTTONUP, 0, c.x, 60);
        if (c.captured) {
            // The capture is given back, or the object would still hold it during the checks with
            // the control hidden and its mouse input off.
            EXPECT_EQ(S_OK, site->SetCapture(FALSE));
        }
        const std::vector<UINT> expected =
            c.delivered ? std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP} : std::vector<UINT>{};
        // Only the button messages are compared, because moving the mouse to the point may bring
        // the object others as well.
        std::vector<UINT> buttons;
        for (UINT message : m_object->messages) {
            if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) buttons.push_back(message);
        }
        EXPECT_EQ(expected, buttons) << "x=" << c.x << " captured=" << c.captured;
    }
    // With the control hidden, or its mouse input off, nothing goes.
    m_control->SetVisible(false);
    m_object->messages.clear();
    skinuitest::SendMouse(m_window->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 40, 60);
    skinuitest::SendMouse(m_window->Hwnd(), WM_LBUTTONUP, 0, 40, 60);
    EXPECT_TRUE(m_object->messages.empty()) << "hidden";
    // The control is shown again so that the mouse setting alone is responsible for what follows.
    m_control->SetVisible(true);
    m_control->SetMouseEnabled(false);
    m_object->messages.clear();
    skinuitest::SendMouse(m_window->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 40, 60);
    skinuitest::SendMouse(m_window->Hwnd(), WM_LBUTTONUP, 0, 40, 60);
    EXPECT_TRUE(m_object->messages.empty()) << "mouse off";
}

TEST_F(WindowlessHost, ObjectDrawsItselfIntoTheWindowAtTheControlsRectangle) {
    skinuitest::PixelCanvas canvas(320, 240);
    m_window->PrintTo(canvas);
    const COLORREF fill = activextest::kWindowlessColour;
    // A COLORREF keeps red in its lowest byte, while the canvas pixels keep blue there, so the
    // channels are put together anew. RGB(1, 2, 3) is 0x00030201 as a COLORREF and becomes
    // 0xFF010203.
    const uint32_t colour = 0xFF000000u | (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
    // Alpha is forced to full before comparing, because GDI drawing can leave it at zero.
    const auto otherColour = [colour](uint32_t pixel) { return (pixel | 0xFF000000u) != colour; };
    EXPECT_EQ(0, canvas.CountInside(RECT{20, 20, 220, 120}, otherColour));
    // The right edge is exclusive, so 19 and 220 are the first columns outside the control on
    // either side. Together with the count of zero above, they show that the object fills its
    // rectangle and does not spill over at the sides.
    EXPECT_NE(colour, canvas.At(19, 60) | 0xFF000000u);
    EXPECT_NE(colour, canvas.At(220, 60) | 0xFF000000u);
}

TEST_F(WindowlessHost, SiteAnswers) {
    IOleInPlaceSiteWindowless* site = m_object->WindowlessSite();
    ASSERT_NE(nullptr, site);

    // A windowless object gets no DC from its site, and no stale handle either.
    HDC dc = reinterpret_cast<HDC>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(S_FALSE, site->GetDC(nullptr, 0, &dc));
    EXPECT_EQ(nullptr, dc);
    HWND hwnd = nullptr;
    EXPECT_EQ(S_OK, site->GetWindow(&hwnd));
    EXPECT_EQ(m_window->Hwnd(), hwnd);

    // The container's enumerator hands the object out once, with a reference
    // of its own.
    IOleContainer* container = nullptr;
    ASSERT_HRESULT_SUCCEEDED(site->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(&container)));
    // The container is already held at this point, so this count is the one to return to once the
    // enumerator is released.
    const LONG refsBefore = m_object->RefCount();
    IEnumUnknown* enumerator = nullptr;
    ASSERT_EQ(S_OK, container->EnumObjects(OLECONTF_EMBEDDINGS, &enumerator));
    // How many references the enumerator takes for itself is left open; only the change caused by
    // handing out an item is checked.
    const LONG refsWithEnumerator = m_object->RefCount();
    IUnknown* item = nullptr;
    ULONG fetched = 0;
    EXPECT_EQ(S_OK, enumerator->Next(1, &item, &fetched));
    EXPECT_EQ(1u, fetched);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(refsWithEnumerator + 1, m_object->RefCount());
    item->Release();
    EXPECT_EQ(refsWithEnumerator, m_object->RefCount());
    EXPECT_EQ(S_FALSE, enumerator->Next(1, &item, &fetched));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(S_OK, enumerator->Reset());
    // The count may be left out when a single item is asked for, as the COM enumerator rules
    // allow.
    EXPECT_EQ(S_OK, enumerator->Next(1, &item, nullptr));
    item->Release();
    // Asked for more than there is: what there is, and S_FALSE.
    EXPECT_EQ(S_OK, enumerator->Reset());
    IUnknown* items[2] = {nullptr, nullptr};
    EXPECT_EQ(S_FALSE, enumerator->Next(2, items, &fetched));
    EXPECT_EQ(1u, fetched);
    ASSERT_NE(nullptr, items[0]);
    items[0]->Release();
    // Skip stops past the one object: skipping more is S_FALSE, and no count
    // brings the object round again.
    EXPECT_EQ(S_OK, enumerator->Reset());
    EXPECT_EQ(S_OK, enumerator->Skip(1));
    EXPECT_EQ(S_FALSE, enumerator->Next(1, &item, &fetched));
    EXPECT_EQ(S_OK, enumerator->Reset());
    EXPECT_EQ(S_FALSE, enumerator->Skip(2));
    // The position is already 1, past the only object. Adding 0xFFFFFFFF to it in 32 bits would
    // wrap round to 0 and offer the object again, which the Next below would show.
    EXPECT_EQ(S_FALSE, enumerator->Skip(0xFFFFFFFFu));
    EXPECT_EQ(S_FALSE, enumerator->Next(1, &item, &fetched));
    EXPECT_EQ(0u, fetched);
    enumerator->Release();
    EXPECT_EQ(refsBefore, m_object->RefCount());

    // Asked to show itself, the object draws into the window's DC.
    const int drawsBefore = m_object->drawCount;
    EXPECT_EQ(S_OK, m_object->Site()->ShowObject());
    EXPECT_EQ(drawsBefore + 1, m_object->drawCount);
    EXPECT_EQ(0, m_object->refusedDraws);

    // Once the control has let go of the object, the site answers nothing.
    site->AddRef();
    // The test still holds references to the site and the container, so both pointers stay usable
    // while the object behind them is gone.
    m_control->ReleaseControl();
    // A made-up handle shows that the failing call clears its result and does not leave the
    // caller's old value in place.
    hwnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(E_UNEXPECTED, site->GetWindow(&hwnd));
    EXPECT_EQ(nullptr, hwnd);
    enumerator = reinterpret_cast<IEnumUnknown*>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(E_UNEXPECTED, container->EnumObjects(OLECONTF_EMBEDDINGS, &enumerator));
    EXPECT_EQ(nullptr, enumerator);
    EXPECT_EQ(E_UNEXPECTED, site->SetFocus(TRUE));
    // These give back the references from QueryInterface and from the AddRef above.
    container->Release();
    site->Release();
    EXPECT_EQ(nullptr, m_control->GetHostWindow());
}

TEST_F(WindowlessHost, ReleasedObjectIsNotKeptAliveByItsSite) {
    // The stand-in holds its site until it ends, as many objects do.
    for (bool legacy : {false, true}) {
        if (legacy) {
            // Legacy hosting is switched on before the class id is set again, so that the second
            // object lives under it from the start. The first pass released its object, hence the
            // fresh pointer from the factory.
            m_control->SetLegacyHosting(true);
            ASSERT_TRUE(m_control->SetClsid(kWindowlessStandinClsid));
            m_control->SetPos({20, 20, 220, 120});
            m_object = m_standin.factory.last;
            ASSERT_TRUE(m_object->active);
        }
        m_object->AddRef();
        m_control->ReleaseControl();
        // The 1 is the test's own reference. If the site kept a reference to the object while the
        // object holds its site, the two would keep each other alive and the count would be
        // higher.
        EXPECT_EQ(1, m_object->RefCount()) << "legacy=" << legacy;
        m_object->Release();
    }
}

TEST_F(WindowlessHost, ObjectActivatedTwiceLeavesNoMessageFilterBehind) {
    // Without closing the object on release, nothing but the control takes
    // its filter away.
    m_control->SetLegacyHosting(true);
    IOleInPlaceSiteWindowless* site = m_object->WindowlessSite();
    ASSERT_NE(nullptr, site);
    BOOL noRedraw = FALSE;
    // The object was already activated once during SetUp, so this is the second activation. A
    // filter added on each activation would leave one behind when the release removes a single
    // one.
    ASSERT_HRESULT_SUCCEEDED(site->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS));
    m_control->ReleaseControl();
    // False means the manager had no filter for this control left to remove.
    EXPECT_FALSE(m_window->Manager().RemoveMessageFilter(m_control)) << "the manager still calls the control";
}

TEST_F(WindowlessHost, KeysReachTheObjectOnlyWhileTheControlHasTheFocus) {
    struct Case {
        bool focused;
        bool delivered;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        m_window->Manager().SetFocus(c.focused ? m_control : nullptr);
        // Cleared after the focus change, so that only what the key brings is recorded.
        m_object->messages.clear();
        skinuitest::PostKey(m_window->Hwnd(), 'A');
        // The key is posted, not sent, so it reaches the window only when the queue is pumped;
        // without this the list would be read too early.
        skinuitest::PumpMessages();
        bool keyDown = false;
        // Looks only for the key going down, because other messages may arrive along with it.
        for (UINT message : m_object->messages) keyDown = keyDown || message == WM_KEYDOWN;
        EXPECT_EQ(c.delivered, keyDown) << "focused=" << c.focused;
    }
}
