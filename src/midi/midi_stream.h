// What the MIDI input callbacks work on: the queues of received short messages, one per port,
// and the wake-up of the main thread, free of any device library.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/spsc_queue.h"

namespace morsello {

// A received short message and its place in the order of arrival across the ports.
struct StampedMessage {
    uint64_t stamp = 0;
    uint32_t message = 0;  // status byte in bits 0..7, data bytes in bits 8..15 and 16..23
};

// Room for a few seconds of a dense stream while the main thread renders a buffer.
constexpr uint64_t kMidiQueueCapacity = 16384;
using MidiQueue = SpscQueue<StampedMessage, kMidiQueueCapacity>;

// The virtual port listens on the ALSA sequencer and on JACK at once; a chosen port is one of them.
constexpr int kMaxMidiPorts = 2;

// The seam's postMessage, copied at open. Called from the MIDI threads: it must be thread-safe.
using MidiPostFunction = std::function<void(int message, intptr_t wParam, intptr_t lParam)>;

// Each port's callback is the single producer of its queue; the main thread consumes them all.
struct MidiStream {
    std::array<MidiQueue, kMaxMidiPorts> queues;
    std::atomic<bool> started{false};     // messages that arrive while stopped are not kept
    std::atomic<uint64_t> arrivals{0};    // the next stamp
    // Set by the callback that posts the wake-up, cleared by the main thread once it found every
    // queue empty: a drain follows every message, and bursts post once.
    std::atomic<bool> wakePending{false};
    std::atomic<int64_t> received{0};     // messages queued
    std::atomic<int64_t> dropped{0};      // short messages lost to a full queue
    MidiPostFunction post;
};

// The callback of port `port` for one message of `count` bytes. Only short messages (1 to 3
// bytes) of a started stream are queued; the first one queued after a drain posts
// kMidiDataMessage. Allocates nothing, takes no lock (the post aside, which happens once per drain).
void ReceiveMidiBytes(MidiStream& stream, int port, const unsigned char* bytes, size_t count);

// Main thread: the oldest waiting message of any port; false when none is waiting.
bool PopMidiMessage(MidiStream& stream, uint32_t& message);

// Main thread, with every callback stopped: forgets what is waiting.
void ClearMidiStream(MidiStream& stream);

}  // namespace morsello
