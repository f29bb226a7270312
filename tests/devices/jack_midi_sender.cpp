// The sender client's set-up and process callback.
#include "jack_midi_sender.h"

#include <jack/midiport.h>

#include <cerrno>

namespace morsello::testing {

namespace {

// Queues MIDI events from the test's thread for JACK's process callback, which plays them out
// through one port. Send puts a length byte and the event's bytes into a lock-free ring, and
// Process takes them out and counts sent events and cycles in atomics. StartSender must succeed
// before anything is queued or connected.
constexpr size_t kPendingBytes = 1 << 20;
constexpr size_t kLongestEvent = 255;

int Process(jack_nframes_t nframes, void* argument) {
    JackMidiSender& sender = *static_cast<JackMidiSender*>(argument);
    void* buffer = jack_port_get_buffer(sender.port, nframes);
    // Has to come first in each cycle, before any reserve, or old events could go out again.
    jack_midi_clear_buffer(buffer);
    int32_t written = 0;
    uint8_t length = 0;
    while (written < sender.perCycle && jack_ringbuffer_peek(sender.pending, reinterpret_cast<char*>(&length), 1) == 1 &&
           jack_ringbuffer_read_space(sender.pending) >= 1u + length) {
        // The length was only peeked, so when this fails the whole event is still in the ring.
        // Time 0 puts each event on the cycle's first frame, in queue order.
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
        if (event == nullptr) break;  // the port's buffer is full: the rest goes next cycle
        jack_ringbuffer_read_advance(sender.pending, 1);
        jack_ringbuffer_read(sender.pending, reinterpret_cast<char*>(event), length);
        ++written;
    }
    if (written > 0) sender.lastSendTime.store(jack_last_frame_time(sender.client), std::memory_order_relaxed);
    // The release order lets a reader that acquires the new count also see the lastSendTime stored
    // before it.
    sender.sent.fetch_add(written, std::memory_order_release);
    sender.cycles.fetch_add(1, std::memory_order_release);
    return 0;
}

}  // namespace

bool StartSender(JackMidiSender& sender, std::string& error) {
    jack_status_t status{};
    // With the exact name demanded, a name already taken fails the open instead of being changed.
    sender.client = jack_client_open(kSenderClient, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
    if (sender.client == nullptr) {
        error = "the MIDI sender could not connect to the JACK server";
        return false;
    }
    sender.pending = jack_ringbuffer_create(kPendingBytes);
    sender.port = jack_port_register(sender.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // Process may run as soon as the client is active, so the ring and port exist by then. It
    // keeps the address of `sender`, which must not move until StopSender.
    if (sender.port == nullptr || jack_set_process_callback(sender.client, Process, &sender) != 0 ||
        jack_activate(sender.client) != 0) {
        error = "the MIDI sender could not be activated";
        return false;
    }
    return true;
}

void StopSender(JackMidiSender& sender) {
    if (sender.client == nullptr) return;
    // Ends the callbacks before the ring they read is freed.
    jack_deactivate(sender.client);
    jack_client_close(sender.client);
    sender.client = nullptr;
    jack_ringbuffer_free(sender.pending);
    sender.pending = nullptr;
}

bool Send(JackMidiSender& sender, const std::vector<uint8_t>& bytes) {
    // The length must fit its single byte. A 3-byte message takes 4 bytes of the ring.
    if (bytes.empty() || bytes.size() > kLongestEvent) return false;
    if (jack_ringbuffer_write_space(sender.pending) < 1 + bytes.size()) return false;
    // The length and the bytes in one write: the reader never sees half an event.
    std::vector<char> event;
    event.push_back(static_cast<char>(bytes.size()));
    event.insert(event.end(), bytes.begin(), bytes.end());
    return jack_ringbuffer_write(sender.pending, event.data(), event.size()) == event.size();
}

bool ConnectSender(const JackMidiSender& sender, const std::string& destination) {
    const int result = jack_connect(sender.client, jack_port_name(sender.port), destination.c_str());
    // EEXIST means the two ports were already connected, which counts as success.
    return result == 0 || result == EEXIST;
}

std::vector<std::string> SenderConnections(const JackMidiSender& sender) {
    std::vector<std::string> names;
    // JACK returns null when nothing is connected, which gives an empty list.
    if (const char** ports = jack_port_get_connections(sender.port)) {
        for (int i = 0; ports[i]; ++i) names.emplace_back(ports[i]);
        jack_free(ports);
    }
    return names;
}

}  // namespace morsello::testing
