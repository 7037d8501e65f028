#pragma once
// The link between the open menu windows. Every open menu window is a
// receiver of the one process-wide observer; a broadcast through it closes
// every menu (type 1) or the menus opened from a given menu window (type 2).
// The observer also keeps the window that opened the root menu (its
// commands go there) and the check states of the check items, by item name,
// shared by all menus. Both belong to the root menu that was opened with
// them: they are forgotten when it goes, and an opener whose window or paint
// manager is gone is never answered. UI thread only; nothing here is locked.
#include <windows.h>

#include "uiframework/core/base/string_ptr_map.h"
#include "uiframework/core/base/ui_ptr_array.h"

namespace SkinUI {

class CPaintManagerUI;
class MenuMenuReceiverImplBase;

// What a broadcast asks of the open menus.
enum MenuBroadcast {
    MenuCloseAll = 1,      // every menu closes
    MenuCloseOpenedBy = 2  // the menus whose owner chain holds the given window close
};

// One check item's state in the shared map.
struct MenuCheckInfo {
    enum { kNameLength = 256 };
    wchar_t name[kNameLength];
    bool checked;
};

class MenuMenuObserverImplBase {
public:
    virtual void AddReceiver(MenuMenuReceiverImplBase* receiver) = 0;
    virtual void RemoveReceiver(MenuMenuReceiverImplBase* receiver) = 0;
    virtual bool RBroadcast(int type, HWND window) = 0;
    virtual void SetManger(CPaintManagerUI* manager) = 0;
    virtual CPaintManagerUI* GetManager() const = 0;
    virtual void SetMenuCheckInfo(CStdStringPtrMap* info) = 0;
    virtual CStdStringPtrMap* GetMenuCheckInfo() const = 0;

protected:
    ~MenuMenuObserverImplBase() = default;
};

class MenuMenuReceiverImplBase {
public:
    virtual void AddObserver(MenuMenuObserverImplBase* observer) = 0;
    virtual void RemoveObserver() = 0;
    virtual bool Receive(int type, HWND window) = 0;

protected:
    ~MenuMenuReceiverImplBase() = default;
};

class MenuObserverImpl : public MenuMenuObserverImplBase {
public:
    // The one observer, made on first use; it lives until the process ends.
    static MenuObserverImpl& Instance();

    void AddReceiver(MenuMenuReceiverImplBase* receiver) override;
    void RemoveReceiver(MenuMenuReceiverImplBase* receiver) override;
    bool RBroadcast(int type, HWND window) override;
    // A null manager is ignored.
    void SetManger(CPaintManagerUI* manager) override;
    // The opener's manager while it still has the window it had when it was
    // set; null once that window or the manager has gone.
    CPaintManagerUI* GetManager() const override;
    // The program's own map of MenuCheckInfo records (it keeps them), or
    // null for the observer's own.
    void SetMenuCheckInfo(CStdStringPtrMap* info) override;
    CStdStringPtrMap* GetMenuCheckInfo() const override;

    // A root menu opens: its opener (may be null) and check-state map (null:
    // the observer's own) replace those of any earlier root menu.
    void OpenRoot(MenuMenuReceiverImplBase* root, CPaintManagerUI* opener, CStdStringPtrMap* checks);
    // The root menu goes: when it is the one that set them, the opener is
    // forgotten and the observer's own map is used again.
    void CloseRoot(MenuMenuReceiverImplBase* root);

    int GetReceiverCount() const { return m_aReceivers.GetSize(); }
    MenuMenuReceiverImplBase* GetReceiver(int index) const {
        return static_cast<MenuMenuReceiverImplBase*>(m_aReceivers.GetAt(index));
    }

    // The check state of an item name in the current map; false when none.
    bool GetCheck(const wchar_t* name) const;
    bool HasCheck(const wchar_t* name) const;
    // Sets it, making the record when there is none (names are cut to fit).
    void SetCheck(const wchar_t* name, bool checked);

private:
    MenuObserverImpl();
    ~MenuObserverImpl();

    CUIPtrArray m_aReceivers;
    CPaintManagerUI* m_pManager;
    HWND m_hOpener;                       // the manager's window when it was set
    MenuMenuReceiverImplBase* m_pRoot;    // the root menu that set the opener and the map
    CStdStringPtrMap m_mOwnChecks;   // name -> MenuCheckInfo*, owned
    CStdStringPtrMap* m_pChecks;     // the map in use
};

class MenuReceiverImpl : public MenuMenuReceiverImplBase {
public:
    MenuReceiverImpl() = default;
    void AddObserver(MenuMenuObserverImplBase* observer) override;
    // Leaves every observer it joined.
    void RemoveObserver() override;
    bool Receive(int type, HWND window) override;

protected:
    ~MenuReceiverImpl() = default;

private:
    CUIPtrArray m_aObservers;
};

// Copies text into a fixed buffer of count characters, cut to fit and
// always terminated (an empty text for null).
void CopyBounded(wchar_t* buffer, size_t count, const wchar_t* text);

}  // namespace SkinUI
