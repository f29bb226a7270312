// A lock-free single-producer/single-consumer queue of written output buffers, in write order.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "output/output_config.h"

namespace morsello {

// One written buffer: the device reads its frames and then reports index k done.
struct QueuedBuffer {
    int32_t k = 0;
    const int16_t* samples = nullptr;  // frames x channels interleaved
    int32_t frames = 0;
};

// The producer is the main thread (write); the consumer is whoever holds the sink's consumer
// role: the audio callback, or the main thread while the stream is stopped for a reset.
//
// Ordering: the producer fills a slot and then publishes it by storing `tail` with release; the
// consumer loads `tail` with acquire before reading the slot, so it sees the slot's contents. The
// consumer frees a slot by storing `head` with release once it no longer reads it; the producer
// loads `head` with acquire before reusing the slot. head and tail count up without bound (a
// 64-bit count cannot wrap in practice), so full is tail - head == capacity.
struct BufferQueue {
    static constexpr uint64_t kCapacity = kMaxOutputBuffers;

    std::array<QueuedBuffer, kCapacity> slots{};
    std::atomic<uint64_t> head{0};  // next slot to read; written by the consumer only
    std::atomic<uint64_t> tail{0};  // next slot to fill; written by the producer only
};

// Producer side. False when every slot is taken.
inline bool PushBuffer(BufferQueue& queue, const QueuedBuffer& buffer) {
    const uint64_t tail = queue.tail.load(std::memory_order_relaxed);
    if (tail - queue.head.load(std::memory_order_acquire) == BufferQueue::kCapacity) return false;
    queue.slots[tail % BufferQueue::kCapacity] = buffer;
    queue.tail.store(tail + 1, std::memory_order_release);
    return true;
}

// Consumer side: the oldest buffer, or nullptr when nothing is queued. It stays valid until
// PopBuffer.
inline const QueuedBuffer* FrontBuffer(const BufferQueue& queue) {
    const uint64_t head = queue.head.load(std::memory_order_relaxed);
    if (queue.tail.load(std::memory_order_acquire) == head) return nullptr;
    return &queue.slots[head % BufferQueue::kCapacity];
}

// Consumer side: releases the slot FrontBuffer returned.
inline void PopBuffer(BufferQueue& queue) {
    queue.head.store(queue.head.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

}  // namespace morsello
