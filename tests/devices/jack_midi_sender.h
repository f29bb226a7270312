// A JACK MIDI client of the test's own: one output port that sends what the test queues, a few
// messages per server cycle or all at once.
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace morsello::testing {

constexpr const char* kSenderClient = "midi-keys";  // its port is "midi-keys:out"

struct JackMidiSender {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* pending = nullptr;  // events: a length byte, then the bytes
    std::atomic<int64_t> sent{0};          // events written to the port so far
    std::atomic<int64_t> cycles{0};        // server cycles so far
    std::atomic<int64_t> lastSendTime{-1}; // the server's frame time of the last cycle that sent
    int32_t perCycle = 1 << 30;            // at most this many events per server cycle
};

// Connects to the current default server with the output port and activates. False with the
// reason in `error`.
bool StartSender(JackMidiSender& sender, std::string& error);

// Deactivates and closes the client. Safe to call twice.
void StopSender(JackMidiSender& sender);

// Queues one event (any length: a short message, a system exclusive one). False when the queue is full.
bool Send(JackMidiSender& sender, const std::vector<uint8_t>& bytes);

// Connects the sender's port to a port of another client ("Morsello MIDI:in"); true when connected.
bool ConnectSender(const JackMidiSender& sender, const std::string& destination);

// The ports the sender's port feeds.
std::vector<std::string> SenderConnections(const JackMidiSender& sender);

}  // namespace morsello::testing
