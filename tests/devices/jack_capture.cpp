// The capture client's set-up and process callback.
#include "jack_capture.h"

#include <algorithm>

namespace morsello::testing {

namespace {

// Records a JACK client's input into vectors that get their full size before the client is
// activated. StartCapture opens the client, sizes the vectors, registers the ports and activates;
// JACK then calls Process, which appends each cycle's frames until the room runs out. The frame
// count is the link to the reading thread: its release store publishes the samples copied before
// it.
int Process(jack_nframes_t nframes, void* argument) {
    JackCapture& capture = *static_cast<JackCapture*>(argument);
    const int64_t at = capture.frames.load(std::memory_order_relaxed);
    if (at == 0) capture.startTime.store(jack_last_frame_time(capture.client), std::memory_order_relaxed);
    // The last cycle may be cut short: with 100 frames of room and 256 offered, 100 are kept.
    // After that `frames` is 0 and the count stands still.
    const auto room = static_cast<int64_t>(capture.samples[0].size()) - at;
    const int64_t frames = std::min<int64_t>(nframes, room);
    for (int channel = 0; channel < kCaptureChannels; ++channel) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(capture.ports[channel], nframes));
        std::copy_n(in, frames, capture.samples[channel].begin() + at);
    }
    capture.frames.store(at + frames, std::memory_order_release);
    return 0;
}

}  // namespace

bool StartCapture(JackCapture& capture, double seconds, std::string& error, const char* name) {
    jack_status_t status{};
    // The open fails rather than start a server or accept a changed name; the fixture looks the
    // client up by its exact name.
    capture.client = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName),
                                      &status);
    if (capture.client == nullptr) {
        error = "the capture client could not connect to the JACK server";
        return false;
    }
    capture.rate = static_cast<int32_t>(jack_get_sample_rate(capture.client));
    // The size needs the server's rate, so the client is opened first, and Process relies on it,
    // so this comes before activation.
    for (auto& channel : capture.samples) channel.assign(static_cast<size_t>(seconds * capture.rate), 0.0f);
    for (int channel = 0; channel < kCaptureChannels; ++channel) {
        const std::string name = "in_" + std::to_string(channel + 1);
        capture.ports[channel] = jack_port_register(capture.client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    if (jack_set_process_callback(capture.client, Process, &capture) != 0 || jack_activate(capture.client) != 0) {
        // The client stays open on this path, so StopCapture is still needed.
        error = "the capture client could not be activated";
        return false;
    }
    return true;
}

void StopCapture(JackCapture& capture) {
    if (capture.client == nullptr) return;
    jack_deactivate(capture.client);
    jack_client_close(capture.client);
    capture.client = nullptr;
}

}  // namespace morsello::testing
