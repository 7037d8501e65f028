/*
 * Checks how a paint manager keeps named groups of controls, using made-up pointers that are never
 * dereferenced. It follows one group from creation through a refused duplicate to its
 * disappearance with the last member, and then clears what is left.
 */
#include <gtest/gtest.h>

#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;

TEST(PaintManagerOptionGroupsTest, GroupsHoldEachControlOnceAndVanishWhenEmpty) {
    CPaintManagerUI pm;
    // The group only keeps the pointers; any distinct addresses serve.
    int a = 0, b = 0;
    CControlUI* first = reinterpret_cast<CControlUI*>(&a);
    CControlUI* second = reinterpret_cast<CControlUI*>(&b);
    EXPECT_EQ(nullptr, pm.GetOptionGroup(L"lang"));
    EXPECT_TRUE(pm.AddOptionGroup(L"lang", first));
    EXPECT_TRUE(pm.AddOptionGroup(L"lang", second));
    EXPECT_FALSE(pm.AddOptionGroup(L"lang", first));
    // A duplicate is judged within one group, so a control already in "lang" may also join "page".
    EXPECT_TRUE(pm.AddOptionGroup(L"page", first));
    CUIPtrArray* group = pm.GetOptionGroup(L"lang");
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(2, group->GetSize());
    EXPECT_EQ(first, group->GetAt(0));
    EXPECT_EQ(second, group->GetAt(1));

    // The group is fetched again after each removal, because the earlier pointer may not outlive
    // the group.
    pm.RemoveOptionGroup(L"lang", first);
    ASSERT_EQ(1, pm.GetOptionGroup(L"lang")->GetSize());
    pm.RemoveOptionGroup(L"lang", first);  // not a member: nothing changes
    EXPECT_EQ(second, pm.GetOptionGroup(L"lang")->GetAt(0));
    pm.RemoveOptionGroup(L"lang", second);
    EXPECT_EQ(nullptr, pm.GetOptionGroup(L"lang"));
    pm.RemoveOptionGroup(L"none", second);

    // "page" still holds its control here, since the removals above named other groups.
    pm.RemoveAllOptionGroups();
    EXPECT_EQ(nullptr, pm.GetOptionGroup(L"page"));
}
