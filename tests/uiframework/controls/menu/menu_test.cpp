// The skinned menus: the command a click posts, check items, submenus that
// open beside their item (turned where the work area ends), the subitems a
// submenu borrows and gives back, and which menus Escape and a lost focus
// close.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/control_window.h"
#include "tests/uiframework/support/image_writer.h"
#include "tests/uiframework/support/pixel_canvas.h"
#include "tests/uiframework/support/message_pump.h"
#include "uiframework/controls/menu.h"
#include "uiframework/controls/menu_element.h"
#include "uiframework/controls/menu_observer.h"
#include "uiframework/controls/menu_wnd.h"

using namespace SkinUI;
using skinuitest::ControlWindow;
using skinuitest::PixelCanvas;
using skinuitest::PumpMessages;
using skinuitest::SendMouse;

namespace {

// Items of 150 x 30; "recent" holds three subitems; a separator of 6.
std::wstring MenuSkin(const std::wstring& extraItem = L"") {
    return L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"13\" default=\"true\"/>"
           L"<Menu name=\"menu\" bkcolor=\"#FFFFFFFF\" itemtextpadding=\"30,0,0,0\">"
           L"<MenuElement name=\"open\" text=\"Open\" userdata=\"open-data\"/>"
           L"<MenuElement name=\"wrap\" text=\"Wrap lines\" checkitem=\"true\" ischeck=\"false\"/>"
           L"<MenuElement name=\"recent\" text=\"Recent\" expland=\"true\">"
           L"<MenuElement name=\"r1\" text=\"First\"/><MenuElement name=\"r2\" text=\"Second\"/>"
           L"<MenuElement name=\"r3\" text=\"Third\"/></MenuElement>"
           L"<MenuElement name=\"line\" linetype=\"true\"/>"
           L"<MenuElement name=\"quit\" text=\"Quit\"/>" +
           extraItem + L"</Menu></Window>";
}

int OpenMenus() { return MenuObserverImpl::Instance().GetReceiverCount(); }

// The menus still open, closed and pumped away (a failed test leaves none).
void CloseAllMenus() {
    MenuObserverImpl::Instance().RBroadcast(MenuCloseAll, nullptr);
    for (int i = 0; i < 20 && OpenMenus() > 0; ++i) {
        PumpMessages();
        ::Sleep(5);
    }
}

struct TMenuFixture {
    TMenuFixture() : opener(L"<Window><Control name=\"pad\"/></Window>", 200, 120) {}
    ~TMenuFixture() { CloseAllMenus(); }

    // Opens the root menu at the screen point and lays it out.
    HWND Open(POINT at, DWORD alignment = MenuAlignLeft | MenuAlignTop, const std::wstring& skin = MenuSkin()) {
        CMenuWnd* menu = new CMenuWnd;
        if (!menu->Init(nullptr, skin.c_str(), at, &opener.Manager(), nullptr, alignment)) return nullptr;
        root = menu;
        Settle(menu->GetHWND());
        return menu->GetHWND();
    }
    static void Settle(HWND hwnd) {
        PumpMessages();
        ::UpdateWindow(hwnd);
        PumpMessages();
    }
    // The window a menu item sits in, by the item's name.
    static CMenuElementUI* Item(HWND menu, const wchar_t* name) {
        CMenuWnd* window = WindowOf(menu);
        return window != nullptr ? dynamic_cast<CMenuElementUI*>(window->GetManager()->FindControl(name)) : nullptr;
    }
    static CMenuWnd* WindowOf(HWND hwnd) {
        const MenuObserverImpl& observer = MenuObserverImpl::Instance();
        for (int i = 0; i < observer.GetReceiverCount(); ++i) {
            CMenuWnd* menu = dynamic_cast<CMenuWnd*>(observer.GetReceiver(i));
            if (menu != nullptr && menu->GetHWND() == hwnd) return menu;
        }
        return nullptr;
    }
    static POINT Centre(CControlUI* control) {
        const RECT& rc = control->GetPos();
        return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    static void Hover(HWND menu, const wchar_t* name) {
        CMenuElementUI* item = Item(menu, name);
        ASSERT_NE(nullptr, item) << "no item " << std::string(name, name + wcslen(name));
        const POINT pt = Centre(item);
        SendMouse(menu, WM_MOUSEMOVE, 0, pt.x, pt.y);
        PumpMessages();
    }
    // The submenu window open besides the root, null when none.
    HWND Submenu() const {
        const MenuObserverImpl& observer = MenuObserverImpl::Instance();
        for (int i = 0; i < observer.GetReceiverCount(); ++i) {
            CMenuWnd* menu = dynamic_cast<CMenuWnd*>(observer.GetReceiver(i));
            if (menu != nullptr && menu->GetOwnerItem() != nullptr && !menu->IsClosing()) return menu->GetHWND();
        }
        return nullptr;
    }
    // Presses and releases on the item, and takes the command it posted
    // (null when none) before the closing menus are pumped away.
    MenuCmd* Click(HWND menu, const wchar_t* name) {
        CMenuElementUI* item = Item(menu, name);
        if (item == nullptr) return nullptr;
        const POINT pt = Centre(item);
        SendMouse(menu, WM_MOUSEMOVE, 0, pt.x, pt.y);
        SendMouse(menu, WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
        SendMouse(menu, WM_LBUTTONUP, 0, pt.x, pt.y);
        MSG msg;
        MenuCmd* cmd = nullptr;
        if (::PeekMessageW(&msg, opener.Hwnd(), WM_MENUCLICK, WM_MENUCLICK, PM_REMOVE))
            cmd = reinterpret_cast<MenuCmd*>(msg.wParam);
        for (int i = 0; i < 20 && OpenMenus() > 0; ++i) PumpMessages();
        return cmd;
    }

    ControlWindow opener;
    CMenuWnd* root = nullptr;
};

RECT WindowRectOf(HWND hwnd) {
    RECT rc = {0, 0, 0, 0};
    ::GetWindowRect(hwnd, &rc);
    return rc;
}

TEST(Menu, AClickOnALeafPostsItsCommandAndClosesEveryMenu) {
    skinuitest::Watchdog dog(30000, "menu command");
    TMenuFixture f;
    HWND menu = f.Open({100, 100});
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(1, OpenMenus());
    const RECT rc = WindowRectOf(menu);
    EXPECT_EQ(100, rc.left);
    EXPECT_EQ(100, rc.top);
    EXPECT_EQ(150, rc.right - rc.left);
    EXPECT_EQ(4 * 30 + 6, rc.bottom - rc.top);
    TMenuFixture::Hover(menu, L"recent");
    ASSERT_NE(nullptr, f.Submenu());
    EXPECT_EQ(2, OpenMenus());
    HWND sub = f.Submenu();

    MenuCmd* cmd = f.Click(sub, L"r2");
    ASSERT_NE(nullptr, cmd);
    EXPECT_STREQ(L"r2", cmd->szName);
    EXPECT_STREQ(L"Second", cmd->szText);
    EXPECT_STREQ(L"", cmd->szUserData);
    delete cmd;
    EXPECT_EQ(0, OpenMenus());
    EXPECT_FALSE(::IsWindow(menu));
    EXPECT_FALSE(::IsWindow(sub));

    HWND again = f.Open({100, 100});
    ASSERT_NE(nullptr, again);
    cmd = f.Click(again, L"open");
    ASSERT_NE(nullptr, cmd);
    EXPECT_STREQ(L"open", cmd->szName);
    EXPECT_STREQ(L"open-data", cmd->szUserData);
    EXPECT_STREQ(L"Open", cmd->szText);
    delete cmd;
    EXPECT_EQ(0, OpenMenus());
}

TEST(Menu, ACheckItemTogglesAtEveryClickAndReportsItsState) {
    skinuitest::Watchdog dog(30000, "menu check item");
    TMenuFixture f;
    for (BOOL expected : {TRUE, FALSE, TRUE}) {
        // "ischeck" in the skin does not reset what the menus keep.
        HWND menu = f.Open({100, 100});
        ASSERT_NE(nullptr, menu);
        MenuCmd* cmd = f.Click(menu, L"wrap");
        ASSERT_NE(nullptr, cmd);
        EXPECT_STREQ(L"wrap", cmd->szName);
        EXPECT_EQ(expected, cmd->bChecked);
        delete cmd;
    }
    EXPECT_TRUE(MenuObserverImpl::Instance().GetCheck(L"wrap"));
}

TEST(Menu, ASubmenuOpensBesideItsItemAndTurnsAtTheWorkAreasEdges) {
    skinuitest::Watchdog dog(30000, "menu submenu placing");
    TMenuFixture f;
    HWND menu = f.Open({100, 100});
    ASSERT_NE(nullptr, menu);
    TMenuFixture::Hover(menu, L"recent");
    HWND sub = f.Submenu();
    ASSERT_NE(nullptr, sub);
    RECT rootRect = WindowRectOf(menu);
    RECT subRect = WindowRectOf(sub);
    EXPECT_EQ(rootRect.right, subRect.left) << "right of the menu";
    EXPECT_EQ(rootRect.top + 60, subRect.top) << "level with the item";
    EXPECT_EQ(3 * 30, subRect.bottom - subRect.top);
    CloseAllMenus();

    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    menu = f.Open({work.right - 200, work.bottom - 136});
    ASSERT_NE(nullptr, menu);
    rootRect = WindowRectOf(menu);
    ASSERT_EQ(work.bottom - 10, rootRect.bottom);
    TMenuFixture::Hover(menu, L"recent");
    sub = f.Submenu();
    ASSERT_NE(nullptr, sub);
    subRect = WindowRectOf(sub);
    EXPECT_EQ(rootRect.left, subRect.right) << "to the left of the menu";
    EXPECT_EQ(rootRect.top + 90, subRect.bottom) << "upwards from the item's bottom";
    EXPECT_LE(subRect.bottom, work.bottom);
    EXPECT_GE(subRect.left, work.left);

    // A root menu aligned by its right and bottom edges ends at the point.
    CloseAllMenus();
    menu = f.Open({400, 400}, MenuAlignRight | MenuAlignBottom);
    ASSERT_NE(nullptr, menu);
    rootRect = WindowRectOf(menu);
    EXPECT_EQ(400, rootRect.right);
    EXPECT_EQ(400, rootRect.bottom);
}

TEST(Menu, AReopenedSubmenuShowsTheSameItemsItBorrowed) {
    skinuitest::Watchdog dog(30000, "menu borrowed items");
    TMenuFixture f;
    HWND menu = f.Open({100, 100});
    ASSERT_NE(nullptr, menu);
    CMenuElementUI* recent = TMenuFixture::Item(menu, L"recent");
    ASSERT_NE(nullptr, recent);
    CControlUI* first = TMenuFixture::Item(menu, L"r1");
    ASSERT_NE(nullptr, first);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TMenuFixture::Hover(menu, L"recent");
        HWND sub = f.Submenu();
        ASSERT_NE(nullptr, sub);
        TMenuFixture::Settle(sub);
        CMenuWnd* window = TMenuFixture::WindowOf(sub);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(3, window->GetMenuUI()->GetCount());
        EXPECT_EQ(first, window->GetMenuUI()->GetItemAt(0)) << "the very item, lent";
        EXPECT_EQ(window->GetManager(), first->GetManager());
        for (const wchar_t* name : {L"r1", L"r2", L"r3"}) TMenuFixture::Hover(sub, name);
        EXPECT_TRUE(static_cast<CMenuElementUI*>(first)->IsVisible());
        // Hovering a sibling without subitems closes the submenu.
        TMenuFixture::Hover(menu, L"open");
        for (int i = 0; i < 20 && ::IsWindow(sub); ++i) PumpMessages();
        EXPECT_FALSE(::IsWindow(sub));
        EXPECT_EQ(1, OpenMenus());
        EXPECT_TRUE(recent->HasSubItems()) << "the items came back";
        EXPECT_FALSE(first->IsVisible());
        EXPECT_EQ(nullptr, recent->GetMenuWnd());
    }
}

TEST(Menu, EscapeClosesTheFocusedMenuAndLosingTheFocusClosesAll) {
    skinuitest::Watchdog dog(30000, "menu escape");
    TMenuFixture f;
    HWND menu = f.Open({100, 100});
    ASSERT_NE(nullptr, menu);
    TMenuFixture::Hover(menu, L"recent");
    HWND sub = f.Submenu();
    ASSERT_NE(nullptr, sub);
    ASSERT_EQ(sub, ::GetFocus());
    ::PostMessageW(sub, WM_KEYDOWN, VK_ESCAPE, 1);
    for (int i = 0; i < 20 && ::IsWindow(sub); ++i) PumpMessages();
    EXPECT_FALSE(::IsWindow(sub));
    EXPECT_TRUE(::IsWindow(menu)) << "the menu it was opened from stays";
    EXPECT_EQ(1, OpenMenus());
    EXPECT_EQ(menu, ::GetFocus());
    ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 1);
    for (int i = 0; i < 20 && ::IsWindow(menu); ++i) PumpMessages();
    EXPECT_FALSE(::IsWindow(menu));
    EXPECT_EQ(0, OpenMenus());

    // The focus going anywhere but to a menu closes them all.
    menu = f.Open({100, 100});
    ASSERT_NE(nullptr, menu);
    TMenuFixture::Hover(menu, L"recent");
    sub = f.Submenu();
    ASSERT_NE(nullptr, sub);
    ::SetFocus(f.opener.Hwnd());
    for (int i = 0; i < 20 && OpenMenus() > 0; ++i) PumpMessages();
    EXPECT_EQ(0, OpenMenus());
    EXPECT_FALSE(::IsWindow(menu));
    EXPECT_FALSE(::IsWindow(sub));
}

TEST(Menu, LongNamesAndTextsAreCutToTheCommandsFields) {
    skinuitest::Watchdog dog(30000, "menu long texts");
    TMenuFixture f;
    const std::wstring name(300, L'n'), data(2000, L'd'), text(1500, L't');
    HWND menu = f.Open({100, 100}, MenuAlignLeft | MenuAlignTop,
                       MenuSkin(L"<MenuElement name=\"" + name + L"\" text=\"" + text + L"\" userdata=\"" + data +
                                L"\"/>"));
    ASSERT_NE(nullptr, menu);
    MenuCmd* cmd = f.Click(menu, name.c_str());
    ASSERT_NE(nullptr, cmd);
    EXPECT_EQ(name.substr(0, MenuCmd::kNameLength - 1), std::wstring(cmd->szName));
    EXPECT_EQ(data.substr(0, MenuCmd::kUserDataLength - 1), std::wstring(cmd->szUserData));
    EXPECT_EQ(text.substr(0, MenuCmd::kTextLength - 1), std::wstring(cmd->szText));
    delete cmd;
    const MenuCheckInfo* info =
        static_cast<const MenuCheckInfo*>(MenuObserverImpl::Instance().GetMenuCheckInfo()->Find(name.c_str(), false));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(name.substr(0, MenuCheckInfo::kNameLength - 1), std::wstring(info->name));
    EXPECT_TRUE(info->checked);
}

}  // namespace

namespace {

// Room for one object whose memory goes back to the system when it ends, so
// that any later touch of it faults at once.
template <class T>
class FreedOnEnd {
public:
    FreedOnEnd() : m_block(::VirtualAlloc(nullptr, sizeof(T), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~FreedOnEnd() { End(); }
    template <class... Args>
    T* Make(Args&&... args) {
        m_object = new (m_block) T(std::forward<Args>(args)...);
        return m_object;
    }
    void End() {
        if (m_object != nullptr) m_object->~T();
        m_object = nullptr;
        if (m_block != nullptr) ::VirtualFree(m_block, 0, MEM_RELEASE);
        m_block = nullptr;
    }

private:
    void* m_block;
    T* m_object = nullptr;
};

// A root menu lends the observer its opener and its check map only while it
// is open: once the opener's window has gone and the map's owner freed it, a
// root menu opened without either neither touches them nor posts anywhere.
TEST(Menu, TheOpenerAndTheCheckMapAreForgottenWhenTheirMenuGoes) {
    skinuitest::Watchdog dog(30000, "menu opener gone");
    MenuObserverImpl& observer = MenuObserverImpl::Instance();
    CStdStringPtrMap* ownMap = observer.GetMenuCheckInfo();
    {
        FreedOnEnd<ControlWindow> openerRoom;
        FreedOnEnd<CStdStringPtrMap> mapRoom;
        ControlWindow* opener = openerRoom.Make(L"<Window><Control name=\"pad\"/></Window>", 200, 120);
        CStdStringPtrMap* checks = mapRoom.Make(83);
        CMenuWnd* menu = new CMenuWnd;
        ASSERT_TRUE(menu->Init(nullptr, MenuSkin().c_str(), {100, 100}, &opener->Manager(), checks));
        HWND hwnd = menu->GetHWND();
        TMenuFixture::Settle(hwnd);
        EXPECT_EQ(&opener->Manager(), observer.GetManager());
        EXPECT_EQ(checks, observer.GetMenuCheckInfo());
        EXPECT_NE(nullptr, checks->Find(L"wrap", false)) << "the skin's ischeck went into the lent map";
        // The program lets go of the map while the menu is still open: it
        // is still the menu's until it closes.
        CloseAllMenus();
        EXPECT_EQ(nullptr, observer.GetManager());
        EXPECT_EQ(ownMap, observer.GetMenuCheckInfo());
        // The records are the program's to free.
        checks->Walk([](const wchar_t*, void* value) {
            delete static_cast<MenuCheckInfo*>(value);
            return false;
        });
    }
    // Opener window and map are freed now. A menu opened with neither:
    HWND menu = nullptr;
    {
        CMenuWnd* window = new CMenuWnd;
        ASSERT_TRUE(window->Init(nullptr, MenuSkin().c_str(), {100, 100}, nullptr));
        menu = window->GetHWND();
        TMenuFixture::Settle(menu);
    }
    EXPECT_EQ(nullptr, observer.GetManager());
    EXPECT_EQ(ownMap, observer.GetMenuCheckInfo());
    CMenuElementUI* item = TMenuFixture::Item(menu, L"open");
    ASSERT_NE(nullptr, item);
    const POINT pt = TMenuFixture::Centre(item);
    SendMouse(menu, WM_MOUSEMOVE, 0, pt.x, pt.y);
    SendMouse(menu, WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
    SendMouse(menu, WM_LBUTTONUP, 0, pt.x, pt.y);
    CloseAllMenus();
    EXPECT_EQ(0, OpenMenus());
}

}  // namespace

namespace {

// The menu window drawn through WM_PRINTCLIENT onto a canvas of its size.
void PrintMenu(HWND menu, PixelCanvas& canvas) {
    ::SendMessageW(menu, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.GetDC()), PRF_CLIENT);
}

void SavePicture(const PixelCanvas& canvas, const char* name) {
    skinuitest::RgbaImage image(canvas.Width(), canvas.Height(), 0xFFFFFFFF);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) image.Set(x, y, canvas.At(x, y) | 0xFF000000u);
    testsupport::WriteFileBytes(testsupport::WinePath(std::string(IXO_BINARY_DIR) + "/" + name),
                                skinuitest::EncodePng(image));
}

// A menu styled on its root <Menu> element alone, as most skins style it,
// with a one-pixel border and no inset: its submenu shows the same
// background, text and border, and no row paints over either border.
// Pictures: menu_root.png and menu_submenu.png in the build folder.
TEST(Menu, ASubmenuLooksLikeItsRootMenuAndRowsKeepInsideTheBorder) {
    skinuitest::Watchdog dog(30000, "menu pictures");
    const std::wstring skin =
        L"<Window><Font id=\"0\" name=\"Liberation Sans\" size=\"13\" default=\"true\"/>"
        L"<Menu name=\"menu\" bkcolor=\"#FFFFFFFF\" bordercolor=\"#FF3060A0\" bordersize=\"1\" "
        L"itemtextcolor=\"#FF202020\" itemhotbkcolor=\"#FFD0E4FF\" itemselectedbkcolor=\"#FFD0E4FF\" "
        L"itemtextpadding=\"30,0,0,0\">"
        L"<MenuElement name=\"open\" text=\"Open\"/>"
        L"<MenuElement name=\"recent\" text=\"Recent\" expland=\"true\">"
        L"<MenuElement name=\"r1\" text=\"First\"/><MenuElement name=\"r2\" text=\"Second\"/></MenuElement>"
        L"<MenuElement name=\"quit\" text=\"Quit\"/></Menu></Window>";
    TMenuFixture f;
    HWND root = f.Open({100, 100}, MenuAlignLeft | MenuAlignTop, skin);
    ASSERT_NE(nullptr, root);
    TMenuFixture::Hover(root, L"recent");
    HWND sub = f.Submenu();
    ASSERT_NE(nullptr, sub);
    TMenuFixture::Settle(sub);
    TMenuFixture::Settle(root);
    for (HWND menu : {root, sub}) {
        const bool isRoot = menu == root;
        SCOPED_TRACE(isRoot ? "root" : "submenu");
        RECT client = {};
        ::GetClientRect(menu, &client);
        PixelCanvas canvas(client.right, client.bottom);
        PrintMenu(menu, canvas);
        SavePicture(canvas, isRoot ? "menu_root.png" : "menu_submenu.png");
        const int w = client.right, h = client.bottom;
        // The border all round, over hot and plain rows alike.
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(0x3060A0u, canvas.At(0, y) & 0xFFFFFF) << "left border at " << y;
            EXPECT_EQ(0x3060A0u, canvas.At(w - 1, y) & 0xFFFFFF) << "right border at " << y;
        }
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(0x3060A0u, canvas.At(x, 0) & 0xFFFFFF) << "top border at " << x;
            EXPECT_EQ(0x3060A0u, canvas.At(x, h - 1) & 0xFFFFFF) << "bottom border at " << x;
        }
        // The last row is a plain one: white with dark text.
        const RECT last = {1, h - 25, w - 1, h - 2};
        EXPECT_GT(canvas.CountInside(last, [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }), 0)
            << "the rows' background";
        EXPECT_GT(canvas.CountInside(last, [](uint32_t p) { return (p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80; }),
                  0)
            << "the rows' text";
        EXPECT_EQ(0, canvas.CountInside(last, [](uint32_t p) { return (p & 0xFFFFFF) == 0; })) << "no black";
    }
}

}  // namespace
