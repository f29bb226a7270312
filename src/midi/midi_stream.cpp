// The MIDI callbacks' queueing and the main thread's taking of messages in arrival order.
#include "midi/midi_stream.h"

#include "midi/midi_in.h"

namespace morsello {

namespace {

uint32_t PackShortMessage(const unsigned char* bytes, size_t count) {
    uint32_t message = 0;
    for (size_t i = 0; i < count; ++i) message |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return message;
}

// The queue whose front arrived first, or nullptr when all are empty.
MidiQueue* OldestFront(MidiStream& stream) {
    MidiQueue* oldest = nullptr;
    uint64_t stamp = 0;
    for (MidiQueue& queue : stream.queues) {
        const StampedMessage* front = FrontItem(queue);
        if (front && (!oldest || front->stamp < stamp)) {
            oldest = &queue;
            stamp = front->stamp;
        }
    }
    return oldest;
}

bool TakeOldest(MidiStream& stream, uint32_t& message) {
    MidiQueue* queue = OldestFront(stream);
    if (!queue) return false;
    message = FrontItem(*queue)->message;
    PopItem(*queue);
    return true;
}

}  // namespace

void ReceiveMidiBytes(MidiStream& stream, int port, const unsigned char* bytes, size_t count) {
    if (count == 0 || count > 3 || !stream.started.load(std::memory_order_acquire)) return;
    const StampedMessage item{stream.arrivals.fetch_add(1, std::memory_order_relaxed), PackShortMessage(bytes, count)};
    if (!PushItem(stream.queues[static_cast<size_t>(port)], item)) {
        stream.dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    stream.received.fetch_add(1, std::memory_order_relaxed);
    // The exchange pairs with the main thread's: whichever comes second sees the other's side, so
    // either the main thread finds this message or this callback posts (see PopMidiMessage).
    if (!stream.wakePending.exchange(true, std::memory_order_acq_rel) && stream.post) {
        stream.post(kMidiDataMessage, 0, 0);
    }
}

bool PopMidiMessage(MidiStream& stream, uint32_t& message) {
    if (TakeOldest(stream, message)) return true;
    // All queues looked empty: from here on the next message posts again. One that was queued
    // just before, by a callback that saw the wake-up still pending, is visible after the
    // exchange and taken now.
    stream.wakePending.exchange(false, std::memory_order_acq_rel);
    return TakeOldest(stream, message);
}

void ClearMidiStream(MidiStream& stream) {
    uint32_t message = 0;
    while (TakeOldest(stream, message)) {
    }
    stream.wakePending.store(false, std::memory_order_release);
}

}  // namespace morsello
