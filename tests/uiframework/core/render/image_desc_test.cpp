/*
 * Feeds image description strings to TImageDesc::ParseScaled and compares the resulting fields
 * with literal values. The table runs the grammar with no scaler, so numbers and names come out as
 * written; the two tests after it cover the other keys, the reset by Clear, and scaling by DPI. A
 * description may come with a modifier, a second string of the same grammar whose pairs are
 * applied on top.
 */
#include <gtest/gtest.h>

#include "uiframework/core/base/dpi_scaler.h"
#include "uiframework/core/render/render_engine.h"

namespace SkinUI {
namespace {

// A case states all five values, so a key missing from its description is checked for its default
// as well: empty rectangles, mask 0, fade 255.
struct Expected {
    const wchar_t* imageName;
    RECT dest;
    RECT corner;
    DWORD mask;
    int fade;
};

struct ParseCase {
    const char* what;
    const wchar_t* description;
    // Applied after the description, so its pairs win: file='a.png' fade='10' with the modifier
    // file='b.png' gives b.png and keeps fade 10. Null means no modifier.
    const wchar_t* modifier;
    Expected expected;
};

const RECT kNone = {0, 0, 0, 0};

TEST(ImageDesc, GrammarTable) {
    // Without an accepted file or res pair the whole description becomes the image name, even if
    // other pairs were read: File='a.png' fade='10' yields that entire text as the name and still
    // sets fade to 10.
    const ParseCase cases[] = {
        {"bare name", L"bk.png", nullptr, {L"bk.png", kNone, kNone, 0, 255}},
        {"file and dest", L"file='bk.png' dest='1,2,3,4'", nullptr, {L"bk.png", {1, 2, 3, 4}, kNone, 0, 255}},
        {"res is file", L"res='a\\b.png'", nullptr, {L"a\\b.png", kNone, kNone, 0, 255}},
        {"blanks around =", L"file = 'x.png'   corner='5,0,5,0'", nullptr, {L"x.png", kNone, {5, 0, 5, 0}, 0, 255}},
        {"keys are case-sensitive", L"File='a.png' fade='10'", nullptr, {L"File='a.png' fade='10'", kNone, kNone, 0, 10}},
        {"missing apostrophe", L"file='a.png", nullptr, {L"file='a.png", kNone, kNone, 0, 255}},
        {"missing apostrophe keeps earlier pairs", L"fade='9' file='a.png", nullptr,
         {L"fade='9' file='a.png", kNone, kNone, 0, 9}},
        {"no apostrophe at all", L"file=a.png", nullptr, {L"file=a.png", kNone, kNone, 0, 255}},
        {"separator other than a blank ends the scan", L"file='a.png',fade='10'", nullptr,
         {L"a.png", kNone, kNone, 0, 255}},
        {"empty value ignored", L"file='' res='b.png'", nullptr, {L"b.png", kNone, kNone, 0, 255}},
        {"short number list", L"file='a.png' dest='1,2'", nullptr, {L"a.png", {1, 2, 0, 0}, kNone, 0, 255}},
        {"unsigned mask", L"file='a.png' mask='#FFFF00FF'", nullptr, {L"a.png", kNone, kNone, 0xFFFF00FFu, 255}},
        {"mask without #", L"file='a.png' mask='ffffffff'", nullptr, {L"a.png", kNone, kNone, 0xFFFFFFFFu, 255}},
        {"fade clamped high", L"file='a.png' fade='300'", nullptr, {L"a.png", kNone, kNone, 0, 255}},
        {"fade clamped low", L"file='a.png' fade='-4'", nullptr, {L"a.png", kNone, kNone, 0, 0}},
        {"modifier adds pairs", L"a.png", L"dest='0,0,5,5' fade='128'", {L"a.png", {0, 0, 5, 5}, kNone, 0, 128}},
        {"modifier overrides", L"file='a.png' fade='10'", L"file='b.png'", {L"b.png", kNone, kNone, 0, 10}},
        {"unknown key skipped", L"file='a.png' shine='yes' fade='7'", nullptr, {L"a.png", kNone, kNone, 0, 7}},
        {"null description", nullptr, nullptr, {L"", kNone, kNone, 0, 255}},
    };
    for (const ParseCase& c : cases) {
        // A new object for each case, so no field can be left over from the case before.
        TImageDesc desc;
        desc.ParseScaled(c.description, c.modifier, nullptr);
        EXPECT_STREQ(desc.imageName.GetData(), c.expected.imageName) << c.what;
        EXPECT_TRUE(::EqualRect(&desc.dest, &c.expected.dest)) << c.what;
        EXPECT_TRUE(::EqualRect(&desc.corner, &c.expected.corner)) << c.what;
        EXPECT_EQ(desc.mask, c.expected.mask) << c.what;
        EXPECT_EQ(desc.fade, c.expected.fade) << c.what;
        // The object also keeps both input strings unchanged, with null stored as an empty string.
        EXPECT_STREQ(desc.description.GetData(), c.description ? c.description : L"") << c.what;
        EXPECT_STREQ(desc.modifier.GetData(), c.modifier ? c.modifier : L"") << c.what;
    }
}

TEST(ImageDesc, EveryKeyOfAFullDescription) {
    TImageDesc desc;
    // The flags accept "true" in any of the three spellings used here, while ytiled='yes' counts
    // as false.
    desc.ParseScaled(L"file='bk.png' restype='PNG' source='1,2,11,12' corner='3,4,5,6' hole='TRUE' xtiled='true' "
               L"ytiled='yes' hsl='True' size='16,24' align='right bottom' padding='1,2,3,4'",
               nullptr, nullptr);
    EXPECT_STREQ(desc.imageName.GetData(), L"bk.png");
    EXPECT_STREQ(desc.resType.GetData(), L"PNG");
    EXPECT_EQ(desc.source.left, 1);
    EXPECT_EQ(desc.source.bottom, 12);
    EXPECT_EQ(desc.corner.top, 4);
    EXPECT_TRUE(desc.hole);
    EXPECT_TRUE(desc.tiledX);
    EXPECT_FALSE(desc.tiledY);
    EXPECT_TRUE(desc.hsl);
    EXPECT_EQ(desc.size.cx, 16);
    EXPECT_EQ(desc.size.cy, 24);
    EXPECT_STREQ(desc.align.GetData(), L"right bottom");
    EXPECT_EQ(desc.padding.right, 3);

    // Clear must restore the defaults, not zero everything: fade goes back to 255.
    desc.Clear();
    EXPECT_TRUE(desc.imageName.IsEmpty());
    EXPECT_EQ(desc.fade, 255);
    EXPECT_FALSE(desc.hole || desc.tiledX || desc.tiledY || desc.hsl);
    EXPECT_EQ(desc.size.cx, 0);
}

TEST(ImageDesc, ScaledNamesAndRectangles) {
    CDpiScaler scaler125;
    // 120 DPI against the base of 96 is 125 percent, hence the @125 in the name.
    scaler125.SetDPI(120);
    TImageDesc desc;
    desc.ParseScaled(L"file='img\\bk.png' dest='4,4,8,8' corner='2,2,2,2'", nullptr, &scaler125);
    EXPECT_STREQ(desc.imageName.GetData(), L"img\\bk@125.png");

    CDpiScaler scaler150;
    scaler150.SetDPI(144);
    desc.ParseScaled(L"file='skin.v2.png' dest='4,4,8,8' corner='2,0,2,0' size='10,10'", nullptr, &scaler150);
    // The suffix goes in before every dot, not just the extension, so this name gets it twice.
    EXPECT_STREQ(desc.imageName.GetData(), L"skin@150.v2@150.png");
    // At 144 DPI the factor is 1.5: 4 becomes 6, 8 becomes 12, and a corner of 2 becomes 3.
    const RECT dest = {6, 6, 12, 12};
    const RECT corner = {3, 0, 3, 0};
    EXPECT_TRUE(::EqualRect(&desc.dest, &dest));
    EXPECT_TRUE(::EqualRect(&desc.corner, &corner));
    EXPECT_EQ(desc.size.cx, 10);  // sizes are not scaled

    // A scaler whose DPI was never set adds no suffix to the name.
    CDpiScaler scaler100;
    desc.ParseScaled(L"bk.png", nullptr, &scaler100);
    EXPECT_STREQ(desc.imageName.GetData(), L"bk.png");
}

}  // namespace
}  // namespace SkinUI
