// A lock-free single-producer/single-consumer queue of fixed capacity, for a device thread and
// the main thread: the sound output's written buffers, the MIDI input's short messages.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace morsello {

// Ordering: the producer fills a slot and then publishes it by storing `tail` with release; the
// consumer loads `tail` with acquire before reading the slot, so it sees the slot's contents. The
// consumer frees a slot by storing `head` with release once it no longer reads it; the producer
// loads `head` with acquire before reusing the slot. head and tail count up without bound (a
// 64-bit count cannot wrap in practice), so full is tail - head == capacity.
template <class Item, uint64_t Capacity>
struct SpscQueue {
    static constexpr uint64_t kCapacity = Capacity;

    std::array<Item, Capacity> slots{};
    std::atomic<uint64_t> head{0};  // next slot to read; written by the consumer only
    std::atomic<uint64_t> tail{0};  // next slot to fill; written by the producer only
};

// Producer side. False when every slot is taken.
template <class Item, uint64_t Capacity>
bool PushItem(SpscQueue<Item, Capacity>& queue, const Item& item) {
    const uint64_t tail = queue.tail.load(std::memory_order_relaxed);
    if (tail - queue.head.load(std::memory_order_acquire) == Capacity) return false;
    queue.slots[tail % Capacity] = item;
    queue.tail.store(tail + 1, std::memory_order_release);
    return true;
}

// Producer side: whether the consumer has released every item pushed.
template <class Item, uint64_t Capacity>
bool IsDrained(const SpscQueue<Item, Capacity>& queue) {
    return queue.head.load(std::memory_order_acquire) == queue.tail.load(std::memory_order_relaxed);
}

// Consumer side: the oldest item, or nullptr when nothing is queued. It stays valid until PopItem.
template <class Item, uint64_t Capacity>
const Item* FrontItem(const SpscQueue<Item, Capacity>& queue) {
    const uint64_t head = queue.head.load(std::memory_order_relaxed);
    if (queue.tail.load(std::memory_order_acquire) == head) return nullptr;
    return &queue.slots[head % Capacity];
}

// Consumer side: releases the slot FrontItem returned.
template <class Item, uint64_t Capacity>
void PopItem(SpscQueue<Item, Capacity>& queue) {
    queue.head.store(queue.head.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

}  // namespace morsello
