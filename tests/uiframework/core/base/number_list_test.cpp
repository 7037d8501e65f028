/*
 * Checks the parsing of separated number lists and hexadecimal colours. Table rows pair a text
 * with the expected result, and the texts sit in guarded memory so that an overrun stops the run
 * instead of passing unseen. Rectangles and sizes are then read from the same kind of list, with
 * missing entries left at zero.
 */
#include "uiframework/core/base/number_list.h"

#include <gtest/gtest.h>

#include "tests/uiframework/support/guarded_memory.h"

namespace SkinUI {
namespace {

TEST(NumberList, ReadsUpToTheEndOfTheTextAndZeroesTheRest) {
    struct Case {
        const wchar_t* text;
        // Counts the entries taken, empty ones included: "1,,3,4" gives 4, while the trailing
        // separator in "7," adds none.
        int read;
        long values[4];
    } cases[] = {
        {L"1,2,3,4", 4, {1, 2, 3, 4}},
        {L"1, 2, 3, 4", 4, {1, 2, 3, 4}},
        {L"1, 2 ,3,4", 4, {1, 2, 0, 3}},  // one separator character only
        {L"-5,10,-15,20", 4, {-5, 10, -15, 20}},
        {L"1,2", 2, {1, 2, 0, 0}},
        {L"7", 1, {7, 0, 0, 0}},
        {L"7,", 1, {7, 0, 0, 0}},
        {L"", 0, {0, 0, 0, 0}},
        {L"1,,3,4", 4, {1, 0, 3, 4}},
        {L"1;2 3x4", 4, {1, 2, 3, 4}},
        {L"1,2,3,4,5,6", 4, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The text ends right before an inaccessible page: reading past its
        // terminator would crash.
        skinuitest::GuardedWideText guarded(c.text);
        // The filler 99 differs from the expected values, so a slot that is left unwritten shows
        // up.
        long values[4] = {99, 99, 99, 99};
        EXPECT_EQ(ReadNumberList(guarded.Text(), values, 4), c.read) << c.text;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], c.values[i]) << c.text << " #" << i;
    }
    long values[2] = {5, 5};
    EXPECT_EQ(ReadNumberList(nullptr, values, 2), 0);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 0);
}

TEST(NumberList, RectAndSizeLists) {
    const RECT rc = ReadRectList(L"3,4");
    EXPECT_EQ(rc.left, 3);
    EXPECT_EQ(rc.top, 4);
    EXPECT_EQ(rc.right, 0);
    EXPECT_EQ(rc.bottom, 0);
    const SIZE size = ReadSizeList(L"16,24");
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 24);
}

// Colours such as FFFF0000 have the top bit set; a signed 32-bit parse like wcstol would clamp
// them to 7FFFFFFF.
TEST(NumberList, ColoursAreUnsigned32BitHexadecimal) {
    struct Case {
        const wchar_t* text;
        DWORD value;
    } cases[] = {
        {L"#FFFF0000", 0xFFFF0000u}, {L"FFFF0000", 0xFFFF0000u}, {L"  #ff7a7b7f", 0xFF7A7B7Fu},
        {L"#FFFFFFFF", 0xFFFFFFFFu}, {L"#80000000", 0x80000000u}, {L"00ff00", 0x0000FF00u},
        {L"#", 0u},                  {L"", 0u},                   {L"xyz", 0u},
    };
    for (const Case& c : cases) {
        skinuitest::GuardedWideText guarded(c.text);
        EXPECT_EQ(ReadColorValue(guarded.Text()), c.value) << c.text;
    }
    EXPECT_EQ(ReadColorValue(nullptr), 0u);
}

}  // namespace
}  // namespace SkinUI
