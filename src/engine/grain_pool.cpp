// Allocation of grain blocks and taking records from the free list.
#include "engine/grain_pool.h"

#include <new>

namespace morsello {

namespace {

Grain* NewBlock(GrainPool& pool) {
    std::unique_ptr<Grain[]> block(new (std::nothrow) Grain[kPoolBlockSize]);
    if (!block) return nullptr;
    Grain* first = block.get();
    pool.blocks.push_back(std::move(block));
    return first;
}

// Chains records [from, to) into the free list in order.
void ChainFree(Grain* from, Grain* to) {
    for (Grain* g = from; g != to; ++g) g->nextFree = (g + 1 != to) ? g + 1 : nullptr;
}

}  // namespace

bool InitGrainPool(GrainPool& pool) {
    pool = GrainPool{};
    Grain* block = NewBlock(pool);
    if (!block) return false;
    // Record 0 of the first block stands in for the head; the head itself holds the links.
    ChainFree(block + 1, block + kPoolBlockSize);
    pool.head.nextFree = block + 1;
    return true;
}

Grain* AcquireGrain(GrainPool& pool) {
    if (!pool.head.nextFree) {
        Grain* block = nullptr;
        try {
            block = NewBlock(pool);
        } catch (const std::bad_alloc&) {
            block = nullptr;
        }
        if (!block) return nullptr;
        ChainFree(block, block + kPoolBlockSize);
        pool.head.nextFree = block;
    }
    Grain* grain = pool.head.nextFree;
    pool.head.nextFree = grain->nextFree;
    grain->next = pool.head.next;
    pool.head.next = grain;
    return grain;
}

}  // namespace morsello
