/*
 * Checks the factory that turns a class name from a skin into a new control. A table pairs each
 * registered name with the class text its control must report, and further tests cover unknown
 * names, repeated registration and null arguments. The tests all use the single instance from
 * GetInstance, so a name registered by one of them must not clash with a name in the table. The
 * factory hands over ownership, which is why the results go straight into a unique_ptr.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uiframework/core/controls/control.h"
#include "uiframework/core/controls/control_factory.h"

using namespace SkinUI;

namespace {

// Every class the factory knows so far and the class text of what it makes;
// each control family adds its rows when it registers.
struct RegisteredClass {
    const wchar_t* name;
    // What GetClass returns. It is spelled out because it can't be derived from the name: most
    // rows drop the leading C, but CRichEditUI reports "RichEdit" and CListExUI reports "XListUI".
    const wchar_t* expectedClass;
};

const RegisteredClass kRegistered[] = {
    {L"CControlUI", L"ControlUI"},
    {L"CContainerUI", L"ContainerUI"},
    {L"CButtonUI", L"ButtonUI"},
    {L"CComboUI", L"ComboUI"},
    {L"CEditUI", L"EditUI"},
    {L"CActiveXUI", L"ActiveXUI"},
    {L"CLabelUI", L"LabelUI"},
    {L"CListLabelElementUI", L"ListLabelElementUI"},
    {L"CListTextElementUI", L"ListTextElementUI"},
    {L"CListContainerElementUI", L"ListContainerElementUI"},
    {L"COptionUI", L"OptionUI"},
    {L"CCheckBoxUI", L"CheckBoxUI"},
    {L"CProgressUI", L"ProgressUI"},
    {L"CRichEditUI", L"RichEdit"},
    {L"CScrollBarUI", L"ScrollBarUI"},
    {L"CWebBrowserUI", L"WebBrowserUI"},
    {L"CChildLayoutUI", L"ChildLayoutUI"},
    {L"CHorizontalLayoutUI", L"HorizontalLayoutUI"},
    {L"CTabLayoutUI", L"TabLayoutUI"},
    {L"CTileLayoutUI", L"TileLayoutUI"},
    {L"CVerticalLayoutUI", L"VerticalLayoutUI"},
    {L"CComboBoxUI", L"ComboBoxUI"},
    {L"CListUI", L"ListUI"},
    {L"CListHeaderUI", L"ListHeaderUI"},
    {L"CListHeaderItemUI", L"ListHeaderItemUI"},
    {L"CTreeNodeUI", L"TreeNodeUI"},
    {L"CTreeViewUI", L"TreeViewUI"},
    {L"CListExUI", L"XListUI"},
    {L"CListContainerHeaderItemUI", L"ListContainerHeaderItem"},
    {L"CListTextExtElementUI", L"ListTextExElementUI"},
    {L"CMenuUI", L"MenuUI"},
    {L"CMenuElementUI", L"MenuElementUI"},
    {L"CDateTimeUI", L"DateTimeUI"},
    {L"CFlashUI", L"Flash"},
    {L"CGifAnimUI", L"GifAnimUI"},
    {L"CGroupBoxUI", L"GroupBoxUI"},
    {L"CIPAddressUI", L"IPAddressUI"},
    {L"CIPAddressExUI", L"IPAddressExUI"},
    {L"CSliderUI", L"SliderUI"},
    {L"CTextUI", L"TextUI"},
    {L"CAnimationTabLayoutUI", L"AnimationTabLayoutUI"},
    {L"CRollTextUI", L"RollTextUI"},
    {L"CColorPaletteUI", L"ColorPaletteUI"},
    {L"CHotKeyUI", L"HotKeyUI"},
    {L"CFadeButtonUI", L"FadeButtonUI"},
    {L"CRingUI", L"RingUI"},
};

TEST(ControlFactory, EveryRegisteredNameCreatesItsOwnClassInAnyCase) {
    CControlFactory* factory = CControlFactory::GetInstance();
    for (const RegisteredClass& row : kRegistered) {
        std::wstring lower(row.name), upper(row.name);
        // The names are plain ASCII, so changing case character by character is enough, and so is
        // the narrowing in the failure message below.
        for (auto& ch : lower) ch = static_cast<wchar_t>(towlower(ch));
        for (auto& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
        for (const std::wstring& name : {std::wstring(row.name), lower, upper}) {
            std::unique_ptr<CControlUI> control(factory->CreateControl(name.c_str()));
            // An assertion and not an expectation, because the next line uses the pointer. A
            // missing class therefore ends the test at that row.
            ASSERT_NE(control, nullptr) << std::string(name.begin(), name.end());
            EXPECT_STREQ(control->GetClass(), row.expectedClass);
        }
    }
}

TEST(ControlFactory, EachCallMakesAFreshControl) {
    CControlFactory* factory = CControlFactory::GetInstance();
    std::unique_ptr<CControlUI> first(factory->CreateControl(L"CControlUI"));
    // Made while the first control still exists. Had that one been deleted before, the new one
    // could get the same address and the comparison would mean nothing.
    std::unique_ptr<CControlUI> second(factory->CreateControl(L"CControlUI"));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
}

TEST(ControlFactory, UnknownNamesGiveNull) {
    // Apart from case, the whole name must match: a trailing blank, a missing last letter or a
    // missing prefix each give null.
    CControlFactory* factory = CControlFactory::GetInstance();
    // The skins' own web banner class is answered by the window, not here.
    for (const wchar_t* name : {L"CWebBrowserExUI", L"", L"Control", L"CControlUI ", L"CControlU"}) {
        EXPECT_EQ(factory->CreateControl(name), nullptr) << std::string(name, name + wcslen(name));
    }
    // Kept out of the loop because the message there calls wcslen, which must not get a null
    // pointer.
    EXPECT_EQ(factory->CreateControl(nullptr), nullptr);
}

// Reports a class text of its own, so a test can tell from the result which creator made the
// control.
class MarkedControl : public CControlUI {
public:
    const wchar_t* GetClass() const override { return L"MarkedControlUI"; }
};

// Allocates with new because the caller of CreateControl deletes the control through its
// unique_ptr.
CControlUI* CreateMarked() { return new MarkedControl; }

TEST(ControlFactory, ANameKeepsItsFirstCreator) {
    CControlFactory* factory = CControlFactory::GetInstance();
    // The lower-case spelling counts as the same name, so the registration is refused. The control
    // made afterwards must still come from the first creator, not from CreateMarked.
    EXPECT_FALSE(factory->RegisterControl(L"ccontrolui", &CreateMarked));
    std::unique_ptr<CControlUI> control(factory->CreateControl(L"CControlUI"));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->GetClass(), L"ControlUI");

    // A free name is accepted, and it is then found in lower case and in capitals, so registered
    // names ignore case just like the table's.
    EXPECT_TRUE(factory->RegisterControl(L"CFactoryTestMarkedUI", &CreateMarked));
    EXPECT_TRUE(factory->IsRegistered(L"cfactorytestmarkedui"));
    std::unique_ptr<CControlUI> marked(factory->CreateControl(L"CFACTORYTESTMARKEDUI"));
    ASSERT_NE(marked, nullptr);
    EXPECT_STREQ(marked->GetClass(), L"MarkedControlUI");
}

TEST(ControlFactory, NullRegistrationsAreRefused) {
    CControlFactory* factory = CControlFactory::GetInstance();
    EXPECT_FALSE(factory->RegisterControl(nullptr, &CreateMarked));
    EXPECT_FALSE(factory->RegisterControl(L"CFactoryTestNullUI", nullptr));
    // The refused call must leave no entry behind, since a name without a creator would look
    // registered but could make nothing.
    EXPECT_FALSE(factory->IsRegistered(L"CFactoryTestNullUI"));
}

}  // namespace
