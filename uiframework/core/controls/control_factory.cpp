/*
 * Keeps a table from lower-cased class names to creator functions and builds controls from it. The
 * constructor fills the table with one CreateOf instantiation per built-in class, and the first
 * GetInstance call runs it. Registering, creating and testing a name share m_creators under m_lock
 * and form their keys through LowerName, so a name matches in any letter case. CreateControl
 * copies the creator out under the lock and calls it after the lock is released.
 */
#include "uiframework/core/controls/control_factory.h"

#include <windows.h>

#include "uiframework/core/controls/child_layout.h"
#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/controls/horizontal_layout.h"
#include "uiframework/core/controls/scroll_bar.h"
#include "uiframework/core/controls/tab_layout.h"
#include "uiframework/core/controls/tile_layout.h"
#include "uiframework/core/controls/vertical_layout.h"
#include "uiframework/controls/activex.h"
#include "uiframework/controls/animation_tab_layout.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/color_palette.h"
#include "uiframework/controls/combo.h"
#include "uiframework/controls/combo_box.h"
#include "uiframework/controls/date_time.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/fade_button.h"
#include "uiframework/controls/flash.h"
#include "uiframework/controls/gif_anim.h"
#include "uiframework/controls/group_box.h"
#include "uiframework/controls/hot_key.h"
#include "uiframework/controls/ip_address.h"
#include "uiframework/controls/ip_address_ex.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/list.h"
#include "uiframework/controls/list_container_element.h"
#include "uiframework/controls/list_container_header_item.h"
#include "uiframework/controls/list_ex.h"
#include "uiframework/controls/list_header.h"
#include "uiframework/controls/list_header_item.h"
#include "uiframework/controls/list_label_element.h"
#include "uiframework/controls/list_text_element.h"
#include "uiframework/controls/list_text_ext_element.h"
#include "uiframework/controls/menu.h"
#include "uiframework/controls/menu_element.h"
#include "uiframework/controls/option.h"
#include "uiframework/controls/progress.h"
#include "uiframework/controls/rich_edit.h"
#include "uiframework/controls/tree_node.h"
#include "uiframework/controls/tree_view.h"
#include "uiframework/controls/ring.h"
#include "uiframework/controls/roll_text.h"
#include "uiframework/controls/slider.h"
#include "uiframework/controls/text.h"
#include "uiframework/controls/web_browser.h"

namespace SkinUI {

namespace {

// Each registered class gets its own instantiation, whose address fits the plain ControlCreator
// pointer. T therefore needs a default constructor and must convert to CControlUI*.
template <class T>
CControlUI* CreateOf() {
    return new T;
}

}  // namespace

// Runs once, inside the first GetInstance. The results of RegisterControl are ignored here, so a
// class name listed twice would quietly keep its first creator.
CControlFactory::CControlFactory() {
    // The built-in classes in their fixed order; each family adds its own.
    RegisterControl(L"CControlUI", &CreateOf<CControlUI>);
    RegisterControl(L"CContainerUI", &CreateOf<CContainerUI>);
    RegisterControl(L"CButtonUI", &CreateOf<CButtonUI>);
    RegisterControl(L"CComboUI", &CreateOf<CComboUI>);
    RegisterControl(L"CComboBoxUI", &CreateOf<CComboBoxUI>);
    RegisterControl(L"CEditUI", &CreateOf<CEditUI>);
    RegisterControl(L"CActiveXUI", &CreateOf<CActiveXUI>);
    RegisterControl(L"CLabelUI", &CreateOf<CLabelUI>);
    RegisterControl(L"CListUI", &CreateOf<CListUI>);
    RegisterControl(L"CListHeaderUI", &CreateOf<CListHeaderUI>);
    RegisterControl(L"CListHeaderItemUI", &CreateOf<CListHeaderItemUI>);
    RegisterControl(L"CListLabelElementUI", &CreateOf<CListLabelElementUI>);
    RegisterControl(L"CListTextElementUI", &CreateOf<CListTextElementUI>);
    RegisterControl(L"CListContainerElementUI", &CreateOf<CListContainerElementUI>);
    RegisterControl(L"CMenuUI", &CreateOf<CMenuUI>);
    RegisterControl(L"CMenuElementUI", &CreateOf<CMenuElementUI>);
    RegisterControl(L"COptionUI", &CreateOf<COptionUI>);
    RegisterControl(L"CCheckBoxUI", &CreateOf<CCheckBoxUI>);
    RegisterControl(L"CProgressUI", &CreateOf<CProgressUI>);
    RegisterControl(L"CRichEditUI", &CreateOf<CRichEditUI>);
    RegisterControl(L"CScrollBarUI", &CreateOf<CScrollBarUI>);
    RegisterControl(L"CTreeNodeUI", &CreateOf<CTreeNodeUI>);
    RegisterControl(L"CTreeViewUI", &CreateOf<CTreeViewUI>);
    RegisterControl(L"CWebBrowserUI", &CreateOf<CWebBrowserUI>);
    RegisterControl(L"CChildLayoutUI", &CreateOf<CChildLayoutUI>);
    RegisterControl(L"CHorizontalLayoutUI", &CreateOf<CHorizontalLayoutUI>);
    RegisterControl(L"CTabLayoutUI", &CreateOf<CTabLayoutUI>);
    RegisterControl(L"CTileLayoutUI", &CreateOf<CTileLayoutUI>);
    RegisterControl(L"CVerticalLayoutUI", &CreateOf<CVerticalLayoutUI>);
    RegisterControl(L"CListExUI", &CreateOf<CListExUI>);
    RegisterControl(L"CListContainerHeaderItemUI", &CreateOf<CListContainerHeaderItemUI>);
    RegisterControl(L"CListTextExtElementUI", &CreateOf<CListTextExtElementUI>);
    // The smaller controls, reachable only by name.
    RegisterControl(L"CDateTimeUI", &CreateOf<CDateTimeUI>);
    RegisterControl(L"CFlashUI", &CreateOf<CFlashUI>);
    RegisterControl(L"CGifAnimUI", &CreateOf<CGifAnimUI>);
    RegisterControl(L"CGroupBoxUI", &CreateOf<CGroupBoxUI>);
    RegisterControl(L"CIPAddressUI", &CreateOf<CIPAddressUI>);
    RegisterControl(L"CIPAddressExUI", &CreateOf<CIPAddressExUI>);
    RegisterControl(L"CSliderUI", &CreateOf<CSliderUI>);
    RegisterControl(L"CTextUI", &CreateOf<CTextUI>);
    RegisterControl(L"CAnimationTabLayoutUI", &CreateOf<CAnimationTabLayoutUI>);
    RegisterControl(L"CRollTextUI", &CreateOf<CRollTextUI>);
    RegisterControl(L"CColorPaletteUI", &CreateOf<CColorPaletteUI>);
    RegisterControl(L"CHotKeyUI", &CreateOf<CHotKeyUI>);
    RegisterControl(L"CFadeButtonUI", &CreateOf<CFadeButtonUI>);
    RegisterControl(L"CRingUI", &CreateOf<CRingUI>);
}

// Only the table goes with the factory; controls it has created belong to their callers and are
// not tracked here.
CControlFactory::~CControlFactory() = default;

// Initialising a function-local static is thread-safe in C++11, so threads racing for the first
// call wait for one constructor to finish and then share its result. Only the pointer is static;
// the object lives on the heap, which keeps its destructor from running at exit.
CControlFactory* CControlFactory::GetInstance() {
    // Never freed: controls built late in process exit may still ask for it.
    static CControlFactory* instance = new CControlFactory;
    return instance;
}

// Makes the key form of a name: "CButtonUI" becomes "cbuttonui". The name must not be null, since
// std::wstring cannot be built from a null pointer; the public methods test for that before they
// call.
std::wstring CControlFactory::LowerName(const wchar_t* className) {
    std::wstring name(className);
    if (!name.empty()) {
        // CharLowerBuffW lower-cases in place as the skins' names compare.
        CharLowerBuffW(&name[0], static_cast<DWORD>(name.size()));
    }
    return name;
}

// Gives null for a null or unknown name, otherwise whatever the registered creator returns.
CControlUI* CControlFactory::CreateControl(const wchar_t* className) {
    if (className == nullptr) return nullptr;
    // The key is built before the lock is taken, so the lock covers just the map search.
    const std::wstring key = LowerName(className);
    ControlCreator creator = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_creators.find(key);
        if (it == m_creators.end()) return nullptr;
        creator = it->second;
    }
    // Called with the lock already released: std::mutex is not recursive, so a control whose
    // constructor asks the factory for another control would otherwise deadlock.
    return creator();
}

// Adds a name for later CreateControl calls and may be called at any time, from any thread.
bool CControlFactory::RegisterControl(const wchar_t* className, ControlCreator creator) {
    if (className == nullptr || creator == nullptr) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    // emplace inserts only where the key is absent, and its second member tells whether it did.
    // Registering "CBUTTONUI" after the constructor has run returns false and leaves the creator
    // of "CButtonUI" in place.
    return m_creators.emplace(LowerName(className), creator).second;
}

// Entries are never removed, so an answer of true stays true; false may be outdated as soon as
// another thread registers the name.
bool CControlFactory::IsRegistered(const wchar_t* className) {
    if (className == nullptr) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_creators.count(LowerName(className)) != 0;
}

}  // namespace SkinUI
