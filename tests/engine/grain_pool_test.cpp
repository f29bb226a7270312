// The grain pool: first block of 63 free records, growth by blocks of 64, last-freed reused first.
#include <gtest/gtest.h>

#include <set>

#include "engine/grain_pool.h"

namespace morsello {
namespace {

int FreeCount(const GrainPool& pool) {
    int n = 0;
    for (const Grain* g = pool.head.nextFree; g; g = g->nextFree) ++n;
    return n;
}

TEST(GrainPool, FirstBlockHoldsSixtyThreeFreeGrains) {
    GrainPool pool;
    ASSERT_TRUE(InitGrainPool(pool));
    EXPECT_EQ(FreeCount(pool), 63);
    EXPECT_EQ(pool.blocks.size(), 1u);
    // Free list in block order, starting after the record that stands for the head.
    EXPECT_EQ(pool.head.nextFree, pool.blocks[0].get() + 1);
}

TEST(GrainPool, SixtyFourthGrainAllocatesASecondBlock) {
    GrainPool pool;
    ASSERT_TRUE(InitGrainPool(pool));
    std::set<Grain*> seen;
    for (int i = 0; i < 63; ++i) seen.insert(AcquireGrain(pool));
    EXPECT_EQ(pool.blocks.size(), 1u);
    Grain* g64 = AcquireGrain(pool);
    EXPECT_EQ(pool.blocks.size(), 2u);
    EXPECT_EQ(g64, pool.blocks[1].get());
    EXPECT_EQ(FreeCount(pool), 63);
    EXPECT_EQ(seen.size(), 63u);
    EXPECT_FALSE(seen.count(g64));
}

TEST(GrainPool, NewGrainsGoToTheFrontAndReleasedOnesAreReusedLastFreedFirst) {
    GrainPool pool;
    ASSERT_TRUE(InitGrainPool(pool));
    Grain* a = AcquireGrain(pool);
    Grain* b = AcquireGrain(pool);
    Grain* c = AcquireGrain(pool);
    EXPECT_EQ(pool.head.next, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->next, a);

    ReleaseGrain(pool, c, b);  // unlink the middle one
    EXPECT_EQ(c->next, a);
    ReleaseGrain(pool, &pool.head, c);
    EXPECT_EQ(pool.head.next, a);
    EXPECT_EQ(AcquireGrain(pool), c);
    EXPECT_EQ(AcquireGrain(pool), b);
}

}  // namespace
}  // namespace morsello
