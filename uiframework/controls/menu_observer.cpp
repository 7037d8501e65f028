/*
 * Keeps the list of open menu windows, carries broadcasts to them, and holds two things for the
 * current root menu: the window that opened it and the map of check states. OpenRoot sets both;
 * CloseRoot drops both, but acts only for the root that set them, so the late end of an earlier
 * root leaves its successor's data alone. Receivers join and leave through MenuReceiverImpl, which
 * records the link on both sides. The opener is checked again at each request, since it may go
 * before the menus do.
 */
#include "uiframework/controls/menu_observer.h"

#include <cwchar>

#include "uiframework/core/paint/live_paint_managers.h"
#include "uiframework/core/paint/paint_manager.h"

namespace SkinUI {

void CopyBounded(wchar_t* buffer, size_t count, const wchar_t* text) {
    if (buffer == nullptr || count == 0) return;
    // At most count - 1 characters are taken, which leaves room for the terminator: with count 4
    // and the text "abcdef", length stops at 3 and "abc" is stored.
    size_t length = 0;
    if (text != nullptr) {
        while (length + 1 < count && text[length] != L'\0') ++length;
        std::wmemcpy(buffer, text, length);
    }
    buffer[length] = L'\0';
}

MenuObserverImpl& MenuObserverImpl::Instance() {
    static MenuObserverImpl observer;
    return observer;
}

MenuObserverImpl::MenuObserverImpl()
    : m_pManager(nullptr), m_hOpener(nullptr), m_pRoot(nullptr), m_pChecks(&m_mOwnChecks) {}

// The records of the own map last as long as the process: the observer is
// never torn down before it ends.
MenuObserverImpl::~MenuObserverImpl() = default;

void MenuObserverImpl::AddReceiver(MenuMenuReceiverImplBase* receiver) {
    if (receiver == nullptr || m_aReceivers.Find(receiver) >= 0) return;
    m_aReceivers.Add(receiver);
}

void MenuObserverImpl::RemoveReceiver(MenuMenuReceiverImplBase* receiver) {
    const int index = m_aReceivers.Find(receiver);
    if (index >= 0) m_aReceivers.Remove(index);
}

bool MenuObserverImpl::RBroadcast(int type, HWND window) {
    // A receiver may leave while it is told: each is looked up again.
    for (int i = m_aReceivers.GetSize() - 1; i >= 0; --i) {
        // When several receivers leave during one call, i may lie past the new end. With five
        // receivers, if three leave while i is 4, then 3 and 2 are skipped and 1 is told next.
        if (i >= m_aReceivers.GetSize()) continue;
        GetReceiver(i)->Receive(type, window);
    }
    return true;
}

void MenuObserverImpl::SetManger(CPaintManagerUI* manager) {
    if (manager == nullptr) return;
    m_pManager = manager;
    m_hOpener = manager->GetPaintWindow();
}

// The pointer alone cannot tell a live manager from a freed one: the list of
// live managers can, by the window the manager had.
CPaintManagerUI* MenuObserverImpl::GetManager() const {
    if (m_pManager == nullptr || m_hOpener == nullptr || !::IsWindow(m_hOpener)) return nullptr;
    return FindLivePaintManager(m_hOpener) == m_pManager ? m_pManager : nullptr;
}

void MenuObserverImpl::OpenRoot(MenuMenuReceiverImplBase* root, CPaintManagerUI* opener, CStdStringPtrMap* checks) {
    m_pRoot = root;
    // SetManger ignores null, so the earlier opener is cleared first; otherwise a root menu opened
    // without one would inherit it.
    m_pManager = nullptr;
    m_hOpener = nullptr;
    SetManger(opener);
    SetMenuCheckInfo(checks);
}

void MenuObserverImpl::CloseRoot(MenuMenuReceiverImplBase* root) {
    if (root == nullptr || root != m_pRoot) return;
    m_pRoot = nullptr;
    m_pManager = nullptr;
    m_hOpener = nullptr;
    m_pChecks = &m_mOwnChecks;
}

void MenuObserverImpl::SetMenuCheckInfo(CStdStringPtrMap* info) { m_pChecks = info != nullptr ? info : &m_mOwnChecks; }

CStdStringPtrMap* MenuObserverImpl::GetMenuCheckInfo() const { return m_pChecks; }

// True as soon as a record exists, whatever its state. GetCheck answers false for an unchecked
// item and for an unknown one alike; this tells them apart.
bool MenuObserverImpl::HasCheck(const wchar_t* name) const {
    return name != nullptr && *name != L'\0' && m_pChecks->Find(name, false) != nullptr;
}

bool MenuObserverImpl::GetCheck(const wchar_t* name) const {
    if (name == nullptr || *name == L'\0') return false;
    const MenuCheckInfo* info = static_cast<const MenuCheckInfo*>(m_pChecks->Find(name, false));
    return info != nullptr && info->checked;
}

void MenuObserverImpl::SetCheck(const wchar_t* name, bool checked) {
    if (name == nullptr || *name == L'\0') return;
    MenuCheckInfo* info = static_cast<MenuCheckInfo*>(m_pChecks->Find(name, false));
    if (info == nullptr) {
        info = new MenuCheckInfo;
        CopyBounded(info->name, MenuCheckInfo::kNameLength, name);
        // The record goes into the map in use, so in a map the program supplied it becomes the
        // program's to free.
        if (!m_pChecks->Insert(name, info)) {
            delete info;
            return;
        }
    }
    info->checked = checked;
}

void MenuReceiverImpl::AddObserver(MenuMenuObserverImplBase* observer) {
    if (observer == nullptr || m_aObservers.Find(observer) >= 0) return;
    m_aObservers.Add(observer);
    observer->AddReceiver(this);
}

void MenuReceiverImpl::RemoveObserver() {
    for (int i = 0; i < m_aObservers.GetSize(); ++i)
        static_cast<MenuMenuObserverImplBase*>(m_aObservers.GetAt(i))->RemoveReceiver(this);
    m_aObservers.Empty();
}

bool MenuReceiverImpl::Receive(int type, HWND window) {
    (void)type;
    (void)window;
    return false;
}

}  // namespace SkinUI
