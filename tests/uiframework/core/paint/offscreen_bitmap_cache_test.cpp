/*
 * Exercises TakeOffscreenBitmap and KeepOffscreenBitmap, which pass one spare bitmap from one use
 * to the next. A take asks for a size and yields a handle plus a pointer to its pixels; a keep
 * hands both back with the size, so that a later take of that size can return them. The kept
 * bitmap belongs to no object a test could destroy, so the tests that keep one take it out again
 * and delete it before they end.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "uiframework/core/paint/offscreen_bitmap_cache.h"

using namespace SkinUI;

namespace {

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    return {info.bmWidth, info.bmHeight};
}

// Counts four bytes a pixel and no padding between rows: 40 x 30 is 4800 bytes.
bool AllZero(const BYTE* bits, int width, int height) {
    for (int i = 0; i < width * height * 4; ++i) {
        if (bits[i] != 0) return false;
    }
    return true;
}

}  // namespace

TEST(OffscreenBitmapCacheTest, AKeptBitmapComesBackOnceAndClearedForItsSizeOnly) {
    BYTE* bits = nullptr;
    HBITMAP first = TakeOffscreenBitmap(nullptr, 40, 30, &bits);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, bits);
    EXPECT_TRUE(AllZero(bits, 40, 30));
    // No byte of the fill is zero, so a byte the next take left uncleared would fail AllZero.
    memset(bits, 0x5A, 40 * 30 * 4);  // what the last window left in it
    KeepOffscreenBitmap(first, bits, {40, 30});

    BYTE* otherBits = nullptr;
    HBITMAP other = TakeOffscreenBitmap(nullptr, 41, 30, &otherBits);  // another size: a new one
    ASSERT_NE(nullptr, other);
    EXPECT_NE(first, other);
    EXPECT_EQ(41, BitmapSize(other).cx);
    EXPECT_TRUE(AllZero(otherBits, 41, 30));

    BYTE* againBits = nullptr;
    HBITMAP again = TakeOffscreenBitmap(nullptr, 40, 30, &againBits);
    EXPECT_EQ(first, again);
    EXPECT_EQ(bits, againBits);
    EXPECT_TRUE(AllZero(againBits, 40, 30));  // nothing of the last window shows through

    BYTE* secondBits = nullptr;
    // The kept bitmap is out since the take above, and still alive, so its handle value cannot
    // come back for a new one.
    HBITMAP second = TakeOffscreenBitmap(nullptr, 40, 30, &secondBits);  // never handed out twice
    EXPECT_NE(first, second);
    EXPECT_EQ(40, BitmapSize(second).cx);
    EXPECT_EQ(30, BitmapSize(second).cy);

    DeleteObject(other);
    DeleteObject(again);
    DeleteObject(second);
}

TEST(OffscreenBitmapCacheTest, KeepingAnotherDeletesTheOneKeptBefore) {
    BYTE* bits = nullptr;
    HBITMAP older = TakeOffscreenBitmap(nullptr, 20, 10, &bits);
    KeepOffscreenBitmap(older, bits, {20, 10});
    BYTE* newerBits = nullptr;
    HBITMAP newer = TakeOffscreenBitmap(nullptr, 25, 10, &newerBits);
    KeepOffscreenBitmap(newer, newerBits, {25, 10});
    BITMAP info = {};
    EXPECT_EQ(0, GetObjectW(older, sizeof(info), &info));  // deleted

    // A bitmap without its pixels cannot be cleared: deleted, not kept.
    HBITMAP bare = CreateBitmap(20, 10, 1, 32, nullptr);
    KeepOffscreenBitmap(bare, nullptr, {20, 10});
    EXPECT_EQ(0, GetObjectW(bare, sizeof(info), &info));
    // The refused bitmap must not have pushed out the one kept before it.
    EXPECT_EQ(newer, TakeOffscreenBitmap(nullptr, 25, 10, &newerBits));
    DeleteObject(newer);
}

TEST(OffscreenBitmapCacheTest, AnEmptySizeGivesNoBitmap) {
    const SIZE sizes[] = {{0, 10}, {10, 0}, {-1, 5}};
    for (const SIZE& size : sizes) {
        // Starts as a non-null value, so the check below proves that a refused size writes null.
        BYTE* bits = reinterpret_cast<BYTE*>(1);
        EXPECT_EQ(nullptr, TakeOffscreenBitmap(nullptr, size.cx, size.cy, &bits)) << size.cx << "x" << size.cy;
        EXPECT_EQ(nullptr, bits);
    }
}
