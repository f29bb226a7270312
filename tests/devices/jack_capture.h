// A JACK client of the test's own that records what reaches its input ports.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace morsello::testing {

constexpr int kCaptureChannels = 2;
constexpr const char* kCaptureClient = "capture";  // the sink sees it as the device "JACK: capture"

struct JackCapture {
    jack_client_t* client = nullptr;
    std::array<jack_port_t*, kCaptureChannels> ports{};
    // Preallocated per channel: the process callback only copies into it.
    std::array<std::vector<float>, kCaptureChannels> samples;
    std::atomic<int64_t> frames{0};  // recorded so far; stored with release after the samples
    std::atomic<int64_t> startTime{-1};  // the server's frame time of the first frame recorded
    int32_t rate = 0;                // the server's
};

// Connects to the current default server as the client `name`, registers the input ports and
// activates, with room for `seconds` of sound. False with the reason in `error`.
bool StartCapture(JackCapture& capture, double seconds, std::string& error, const char* name = kCaptureClient);

// Deactivates and closes the client; the recording stays readable. Safe to call twice.
void StopCapture(JackCapture& capture);

// Frames recorded so far (acquire: the samples before it are complete).
inline int64_t CapturedFrames(const JackCapture& capture) { return capture.frames.load(std::memory_order_acquire); }

}  // namespace morsello::testing
