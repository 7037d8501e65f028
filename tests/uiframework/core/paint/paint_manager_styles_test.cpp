/*
 * Checks how a paint manager stores named styles and per-class default attributes, in its own
 * lists and in the set that managers share. A style keeps its first text while default attributes
 * take the newest, and a lookup that misses in the own list goes on to the shared one. Shared
 * entries outlast a single test, so the fixture clears them after each.
 */
#include <gtest/gtest.h>

#include "uiframework/core/paint/paint_manager.h"

using namespace SkinUI;

namespace {

class PaintManagerStylesTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Any manager reaches the shared lists, so a temporary one can empty them once the test's
        // own managers are gone. Entries left behind would be found by the next test's lookups.
        CPaintManagerUI cleaner;
        cleaner.RemoveAllStyles(true);
        cleaner.RemoveAllDefaultAttributes(true);
    }
};

}  // namespace

TEST_F(PaintManagerStylesTest, TheFirstStyleOfANameStays) {
    CPaintManagerUI pm;
    pm.AddStyle(L"title", L"font=\"1\" textcolor=\"#FF000000\"");
    pm.AddStyle(L"title", L"font=\"2\"");
    EXPECT_STREQ(L"font=\"1\" textcolor=\"#FF000000\"", pm.GetStyle(L"title"));
    EXPECT_EQ(nullptr, pm.GetStyle(L"Title"));  // names are exact
    EXPECT_EQ(nullptr, pm.GetStyle(nullptr));
    // An empty name is not stored, so the lookup below gives null and not the text.
    pm.AddStyle(L"", L"ignored");
    EXPECT_EQ(nullptr, pm.GetStyle(L""));
}

TEST_F(PaintManagerStylesTest, DefaultAttributesOfAClassAreReplaced) {
    CPaintManagerUI pm;
    pm.AddDefaultAttributes(L"Button", L"height=\"30\"");
    pm.AddDefaultAttributes(L"Button", L"height=\"40\"");
    EXPECT_STREQ(L"height=\"40\"", pm.GetDefaultAttributes(L"Button"));
    EXPECT_EQ(nullptr, pm.GetDefaultAttributes(L"Label"));
}

TEST_F(PaintManagerStylesTest, OwnListsComeBeforeSharedOnesAndAreFreedApart) {
    CPaintManagerUI first;
    CPaintManagerUI second;
    first.AddStyle(L"s", L"shared style", true);
    first.AddDefaultAttributes(L"Edit", L"shared edit", true);
    second.AddStyle(L"s", L"own style");
    second.AddDefaultAttributes(L"Edit", L"own edit");
    EXPECT_STREQ(L"shared style", first.GetStyle(L"s"));
    EXPECT_STREQ(L"own style", second.GetStyle(L"s"));
    EXPECT_STREQ(L"shared edit", first.GetDefaultAttributes(L"Edit"));
    EXPECT_STREQ(L"own edit", second.GetDefaultAttributes(L"Edit"));

    // Without the argument only the manager's own lists are emptied, which uncovers the shared
    // entries of the same names.
    second.RemoveAllStyles();
    second.RemoveAllDefaultAttributes();
    EXPECT_STREQ(L"shared style", second.GetStyle(L"s"));
    EXPECT_STREQ(L"shared edit", second.GetDefaultAttributes(L"Edit"));

    // Force-shared managers store in the shared set.
    second.SetForceSharedResources(true);
    // No shared argument is passed; the setting alone makes the entries visible to the first
    // manager.
    second.AddStyle(L"forced", L"f");
    second.AddDefaultAttributes(L"Combo", L"c");
    EXPECT_STREQ(L"f", first.GetStyle(L"forced"));
    EXPECT_STREQ(L"c", first.GetDefaultAttributes(L"Combo"));
}
