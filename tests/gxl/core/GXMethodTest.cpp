/*
 * Checks that TGXMethodList keeps duplicate bound methods, removes the last equal one first, and
 * drops entries by the object they are bound to.
 */
#include "gxl/core/GXMethod.h"

#include <gtest/gtest.h>

namespace {

struct TCounter {
    int A = 0;
    int B = 0;
    void IncA() { ++A; }
    void IncB() { ++B; }
};

TEST(GXMethodList, RemoveTakesTheLastEqualEntry) {
    TCounter first, second;
    TGXMethodList list;
    list.Add(GXMethod<&TCounter::IncA>(&first));
    list.Add(GXMethod<&TCounter::IncB>(&first));
    list.Add(GXMethod<&TCounter::IncA>(&second));
    list.Add(GXMethod<&TCounter::IncA>(&first)); // duplicates are allowed

    // The two IncA entries on first sit at 0 and 3, so Remove returns 3, then 0, then −1 once none
    // is left; IncB on first and IncA on second remain.
    EXPECT_EQ(list.Remove(GXMethod<&TCounter::IncA>(&first)), 3);
    EXPECT_EQ(list.Remove(GXMethod<&TCounter::IncA>(&first)), 0);
    EXPECT_EQ(list.Remove(GXMethod<&TCounter::IncA>(&first)), -1);
    ASSERT_EQ(list.Count(), 2u);

    list.Get(0)();
    list.Get(1)();
    EXPECT_EQ(first.B, 1);
    EXPECT_EQ(second.A, 1);
    list.RemoveInstance(&first);
    EXPECT_EQ(list.Count(), 1u);
}

} // namespace
