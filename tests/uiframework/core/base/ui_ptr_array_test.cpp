/*
 * Checks an array of untyped pointers: its growth, index checks, order of items and copying. Small
 * integers cast to pointers serve as items and are never dereferenced, so results can be compared
 * as plain numbers through the two helpers. Capacity is checked along with content, because growth
 * happens as soon as the array is full and not at the next add.
 */
#include "uiframework/core/base/ui_ptr_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using SkinUI::CUIPtrArray;

namespace {

void* Ptr(uintptr_t n) {
    return reinterpret_cast<void*>(n);
}

std::vector<uintptr_t> Items(const CUIPtrArray& a) {
    std::vector<uintptr_t> out;
    for (int i = 0; i < a.GetSize(); ++i) out.push_back(reinterpret_cast<uintptr_t>(a[i]));
    return out;
}

}  // namespace

TEST(UIPtrArrayTest, GrowsTo11ThenDoublesWhenTheCountReachesTheCapacity) {
    struct Case {
        int adds;
        // The 11th add fills the first block and doubles it at once to 22. For 1000 adds the steps
        // are 11, 22, 44, 88, 176, 352, 704 and 1408.
        int capacity;
    } cases[] = {{0, 0}, {1, 11}, {10, 11}, {11, 22}, {21, 22}, {22, 44}, {44, 88}, {1000, 1408}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adds);
        CUIPtrArray a;
        for (int i = 0; i < c.adds; ++i) ASSERT_TRUE(a.Add(Ptr(i + 1)));
        EXPECT_EQ(c.capacity, a.GetCapacity());
        EXPECT_EQ(c.adds, a.GetSize());
        for (int i = 0; i < c.adds; ++i) ASSERT_EQ(Ptr(i + 1), a.GetAt(i));
    }
    CUIPtrArray preallocated(4);
    EXPECT_EQ(4, preallocated.GetCapacity());
    for (int i = 0; i < 4; ++i) preallocated.Add(Ptr(i + 1));
    EXPECT_EQ(8, preallocated.GetCapacity());
    EXPECT_EQ((std::vector<uintptr_t>{1, 2, 3, 4}), Items(preallocated));
}

TEST(UIPtrArrayTest, InsertRemoveAndSetKeepOrderAndRejectBadIndices) {
    CUIPtrArray a;
    EXPECT_TRUE(a.InsertAt(0, Ptr(2)));   // at the count: append
    EXPECT_TRUE(a.InsertAt(0, Ptr(1)));
    EXPECT_TRUE(a.InsertAt(2, Ptr(4)));
    EXPECT_TRUE(a.InsertAt(2, Ptr(3)));
    EXPECT_FALSE(a.InsertAt(5, Ptr(9)));
    EXPECT_FALSE(a.InsertAt(-1, Ptr(9)));
    EXPECT_EQ((std::vector<uintptr_t>{1, 2, 3, 4}), Items(a));

    EXPECT_TRUE(a.Remove(1));
    EXPECT_FALSE(a.Remove(3));
    EXPECT_FALSE(a.Remove(-1));
    EXPECT_EQ((std::vector<uintptr_t>{1, 3, 4}), Items(a));

    EXPECT_TRUE(a.SetAt(2, Ptr(7)));
    // Index 3 equals the count here: InsertAt accepts that position as an append, but SetAt needs
    // an existing item.
    EXPECT_FALSE(a.SetAt(3, Ptr(7)));
    EXPECT_EQ(nullptr, a.GetAt(3));
    EXPECT_EQ(nullptr, a.GetAt(-1));
    EXPECT_EQ(2, a.Find(Ptr(7)));
    EXPECT_EQ(-1, a.Find(Ptr(2)));

    // Inserting in the middle past the first block still grows it.
    CUIPtrArray many;
    // Each insert at 0 shifts the earlier items up, so the order ends reversed, with Ptr(0), a
    // null item, last.
    for (int i = 0; i < 11; ++i) many.InsertAt(0, Ptr(i));
    EXPECT_EQ(11, many.GetSize());
    EXPECT_EQ(22, many.GetCapacity());
    EXPECT_EQ(Ptr(10), many[0]);
    EXPECT_EQ(Ptr(0), many[10]);
}

TEST(UIPtrArrayTest, ResizeEmptyAndCopy) {
    CUIPtrArray a;
    for (int i = 1; i <= 3; ++i) a.Add(Ptr(i));
    CUIPtrArray copy(a);
    EXPECT_EQ((std::vector<uintptr_t>{1, 2, 3}), Items(copy));
    CUIPtrArray assigned;
    assigned.Add(Ptr(9));
    assigned = a;
    EXPECT_EQ((std::vector<uintptr_t>{1, 2, 3}), Items(assigned));

    // Resize drops the three old items and leaves five nulls with no spare room, so the next Add
    // must double the capacity to 10.
    a.Resize(5);
    EXPECT_EQ(5, a.GetSize());
    EXPECT_EQ(5, a.GetCapacity());
    EXPECT_EQ((std::vector<uintptr_t>{0, 0, 0, 0, 0}), Items(a));
    EXPECT_TRUE(a.Add(Ptr(6)));
    EXPECT_EQ(Ptr(6), a.GetAt(5));
    EXPECT_EQ(10, a.GetCapacity());

    a.Empty();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(0, a.GetCapacity());
    a.Resize(-3);
    EXPECT_TRUE(a.IsEmpty());
    // The copy owns its storage, so resizing and emptying the source leave it intact.
    EXPECT_EQ((std::vector<uintptr_t>{1, 2, 3}), Items(copy));
}
