#include <gtest/gtest.h>

#include <cstring>

#include "world/objects/slot_list.h"

namespace {

using List = CSlotList<int, 8>;

// Every field that decides later inserts, walks and look-ups.
void ExpectSameState(const List& a, const List& b) {
    EXPECT_EQ(std::memcmp(a.m_Values, b.m_Values, sizeof a.m_Values), 0);
    EXPECT_EQ(std::memcmp(a.m_Used, b.m_Used, sizeof a.m_Used), 0);
    EXPECT_EQ(std::memcmp(a.m_Prev, b.m_Prev, sizeof a.m_Prev), 0);
    EXPECT_EQ(std::memcmp(a.m_Next, b.m_Next, sizeof a.m_Next), 0);
    EXPECT_EQ(a.m_Count, b.m_Count);
    EXPECT_EQ(a.m_Empty, b.m_Empty);
    EXPECT_EQ(a.m_SearchStart, b.m_SearchStart);
    EXPECT_EQ(a.m_First, b.m_First);
    EXPECT_EQ(a.m_Last, b.m_Last);
}

// A list filled, reordered and thinned, then emptied, is a new list again:
// every link -1, every value the empty one, nothing used.
TEST(SlotList, RemoveAllAndResetLeaveANewList) {
    List used(-7);
    for (int v = 0; v < 8; ++v) used.Insert(v % 3 == 0 ? used.First() : -1, 100 + v);
    EXPECT_EQ(used.Insert(-1, 1), -1);  // full
    used.RemoveValue(103);
    used.RemoveAt(used.Last());
    used.m_SearchStart = 5;
    used.RemoveAll();
    ExpectSameState(used, List(-7));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(used.m_Prev[i], -1);
        EXPECT_EQ(used.m_Next[i], -1);
        EXPECT_EQ(used.GetAt(i), -7);
    }

    used.Insert(-1, 5);
    used.Insert(-1, 6);
    used.Reset(9);
    ExpectSameState(used, List(9));
    EXPECT_EQ(used.Insert(-1, 1), 0);
    EXPECT_EQ(used.Insert(0, 2), 1);  // before slot 0
    EXPECT_EQ(used.First(), 1);
    EXPECT_EQ(used.Next(1), 0);
    EXPECT_EQ(used.GetAt(2), 9);
}

} // namespace
