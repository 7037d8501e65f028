#include "uiframework/controls/ip_address.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/wait_until.h"
#include "tests/uiframework/controls/fields/class_request_recorder.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/ip_address_wnd.h"
#include "uiframework/controls/local_ip_address.h"

using namespace SkinUI;
using skinuitest::ControlWindow;

namespace {

const DWORD kStandinAddress = 0xC0A80117;  // 192.168.1.23

// The fields never ask the machine's name service in these tests.
DWORD StandinResolver() { return kStandinAddress; }

class LocalAddressEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(CLocalAddressLookup::SetProcessResolver(&StandinResolver)); }
};

::testing::Environment* const g_localAddress = ::testing::AddGlobalTestEnvironment(new LocalAddressEnvironment);

// A resolver that blocks until the test lets it answer.
HANDLE g_release = nullptr;
LONG g_resolverCalls = 0;
DWORD BlockingResolver() {
    ::InterlockedIncrement(&g_resolverCalls);
    ::WaitForSingleObject(g_release, INFINITE);
    return 0x0A000001;
}

const wchar_t kAddressSkin[] =
    L"<Window><VerticalLayout inset=\"10,10,10,10\"><HorizontalLayout height=\"26\">"
    L"<IPAddress name=\"ip\" width=\"200\" height=\"26\"/><Control/></HorizontalLayout>"
    L"<Control/></VerticalLayout></Window>";

std::wstring AddressTextOf(CControlUI* control) { return control->GetText().GetData(); }

std::vector<HWND> Parts(HWND control) {
    std::vector<HWND> parts;
    for (HWND child = ::GetWindow(control, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        parts.push_back(child);
    }
    return parts;
}

// A window with the field clicked open.
struct OpenAddress {
    ControlWindow window{kAddressSkin, 260, 60};
    CIPAddressUI* field = nullptr;
    HWND control = nullptr;

    OpenAddress() {
        field = window.Find<CIPAddressUI>(L"ip");
        window.Click(L"ip");
        if (field->GetNativeWindow() != nullptr) control = field->GetNativeWindow()->GetHWND();
    }
    void KeyUp(UINT key) {
        ::PostMessageW(control, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        skinuitest::PumpMessages();
    }
};

// The answer comes from a thread of its own, once per lookup; a caller
// waits only its bound and reads 0 until the answer is in.
TEST(LocalIPAddressTest, TheLookupRunsOnceAndNeverHoldsTheCallerLong) {
    g_release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_resolverCalls = 0;
    {
        CLocalAddressLookup lookup(&BlockingResolver, 20);
        EXPECT_EQ(0u, lookup.Get());
        EXPECT_EQ(0u, lookup.Get());
        EXPECT_FALSE(lookup.IsDone());
        ::SetEvent(g_release);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return lookup.IsDone(); }));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(0x0A000001u, lookup.Get());
        EXPECT_EQ(1, g_resolverCalls);
    }
    // A lookup that ends before its thread does leaves the thread nothing
    // freed to touch.
    ::ResetEvent(g_release);
    {
        CLocalAddressLookup lookup(&BlockingResolver, 1);
        EXPECT_EQ(0u, lookup.Get());
    }
    ::SetEvent(g_release);
    EXPECT_TRUE(testsupport::WaitUntil([] { return g_resolverCalls == 2; }));
    ::Sleep(50);
    ::CloseHandle(g_release);
    // The process's lookup has been made: its resolver stays.
    CLocalAddressLookup::Process();
    EXPECT_FALSE(CLocalAddressLookup::SetProcessResolver(&BlockingResolver));
}

TEST(IPAddressTest, NamesAndText) {
    CIPAddressUI field;
    EXPECT_STREQ(L"IPAddressUI", field.GetClass());
    EXPECT_EQ(&field, field.GetInterface(L"IPAddress"));
    EXPECT_EQ(nullptr, field.GetInterface(L"ipaddress"));
    EXPECT_NE(nullptr, field.GetInterface(L"Label"));
    EXPECT_EQ(static_cast<UINT>(InputSetCursor), field.GetInputFlags());
    EXPECT_EQ(kStandinAddress, field.GetIP());
    EXPECT_EQ(std::wstring(L"192.168.1.23"), AddressTextOf(&field));
    field.SetIP(0xFF00000A);
    EXPECT_EQ(std::wstring(L"255.0.0.10"), AddressTextOf(&field));
}

// The control opens over the field with its address; moving between its
// parts keeps it open; leaving it takes the address into the field and
// hides it until the field opens it again.
TEST(IPAddressTest, LeavingTheControlTakesItsAddress) {
    skinuitest::Watchdog dog(20000, "ip address native");
    OpenAddress f;
    ASSERT_NE(nullptr, f.control);
    EXPECT_TRUE(::IsWindowVisible(f.control));
    EXPECT_TRUE(::IsChild(f.control, ::GetFocus()) || ::GetFocus() == f.control);
    const RECT place = f.window.Manager().GetChildRectInClient(f.control);
    EXPECT_TRUE(::EqualRect(&place, &f.field->GetPos()));
    DWORD shown = 0;
    ::SendMessageW(f.control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(kStandinAddress, shown);

    const std::vector<HWND> parts = Parts(f.control);
    ASSERT_EQ(4u, parts.size());
    ::SetFocus(parts[2]);
    skinuitest::PumpMessages();
    EXPECT_TRUE(::IsWindowVisible(f.control));
    EXPECT_EQ(IPAddressKeepText, f.field->GetUpdateState());

    ::SendMessageW(f.control, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 1, 2, 3));
    ::SetFocus(f.window.Hwnd());
    skinuitest::PumpMessages();
    EXPECT_EQ(std::wstring(L"10.1.2.3"), AddressTextOf(f.field));
    EXPECT_EQ(static_cast<DWORD>(MAKEIPADDRESS(10, 1, 2, 3)), f.field->GetIP());
    ASSERT_NE(nullptr, f.field->GetNativeWindow());
    EXPECT_FALSE(::IsWindowVisible(f.control));

    f.window.Click(L"ip");
    EXPECT_TRUE(::IsWindowVisible(f.control));
    ::SendMessageW(f.control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(static_cast<DWORD>(MAKEIPADDRESS(10, 1, 2, 3)), shown);
}

// Delete and Backspace empty the text but keep the address; Escape keeps
// both. Each closes the control.
TEST(IPAddressTest, DeleteEmptiesTheTextAndEscapeKeepsIt) {
    skinuitest::Watchdog dog(20000, "ip address keys");
    const struct {
        UINT key;
        const wchar_t* text;
    } cases[] = {{VK_DELETE, L""}, {VK_BACK, L""}, {VK_ESCAPE, L"192.168.1.23"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        OpenAddress f;
        ASSERT_NE(nullptr, f.control);
        ::SendMessageW(f.control, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 9, 8, 7));
        f.KeyUp(c.key);
        EXPECT_EQ(std::wstring(c.text), AddressTextOf(f.field));
        EXPECT_EQ(kStandinAddress, f.field->GetIP());
        EXPECT_EQ(nullptr, f.field->GetNativeWindow());
        EXPECT_FALSE(::IsWindow(f.control));
    }
    // An emptied field opens with the local address again.
    OpenAddress f;
    ::SetFocus(f.window.Hwnd());
    skinuitest::PumpMessages();
    f.field->SetIP(0x01020304);
    f.field->SetText(L"");
    f.window.Click(L"ip");
    DWORD shown = 0;
    ::SendMessageW(f.control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(kStandinAddress, shown);
}

// The control's classes are asked for before it is made; without them the
// field opens nothing and keeps its text.
TEST(IPAddressTest, TheFieldAsksForTheControlsClasses) {
    skinuitest::Watchdog dog(20000, "ip address classes");
    fieldstest::ClassRequestRecorder classes;
    {
        OpenAddress f;
        EXPECT_NE(nullptr, f.control);
        EXPECT_EQ(static_cast<DWORD>(ICC_INTERNET_CLASSES), classes.Asked());
    }
    classes.Refuse();
    OpenAddress f;
    EXPECT_EQ(nullptr, f.control);
    EXPECT_EQ(nullptr, f.field->GetNativeWindow());
    EXPECT_EQ(std::wstring(L"192.168.1.23"), AddressTextOf(f.field));
}

// Hiding the field, or a parent of it, closes the control; the address in
// it becomes the field's, as when the user leaves it.
TEST(IPAddressTest, HidingTheFieldOrItsParentClosesTheControl) {
    skinuitest::Watchdog dog(20000, "ip address hidden");
    for (bool parent : {true, false}) {
        SCOPED_TRACE(parent ? "the parent hidden" : "the field hidden");
        OpenAddress f;
        ASSERT_NE(nullptr, f.control);
        ::SendMessageW(f.control, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 4, 5, 6));
        if (parent) {
            f.field->GetParent()->SetVisible(false);
        } else {
            f.field->SetVisible(false);
        }
        skinuitest::PumpMessages();
        EXPECT_EQ(nullptr, f.field->GetNativeWindow());
        EXPECT_FALSE(::IsWindow(f.control));
        EXPECT_EQ(std::wstring(L"10.4.5.6"), AddressTextOf(f.field));
    }
}

TEST(IPAddressTest, ADisabledFieldOpensNothing) {
    skinuitest::Watchdog dog(20000, "ip address disabled");
    ControlWindow window(kAddressSkin, 260, 60);
    CIPAddressUI* field = window.Find<CIPAddressUI>(L"ip");
    field->SetEnabled(false);
    window.Click(L"ip");
    EXPECT_EQ(nullptr, field->GetNativeWindow());
}

}  // namespace
