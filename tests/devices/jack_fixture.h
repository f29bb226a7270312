// A test with its own JACK server, a capture client on it and the RtAudio sink, and the checks
// on what the capture client received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/platform_seam.h"
#include "jack_capture.h"
#include "jack_server.h"
#include "output/rtaudio_wave_out.h"
#include "posted_reports.h"

namespace morsello::testing {

constexpr int kServerPeriod = 256;  // frames per server cycle

class JackFixture : public ::testing::Test {
protected:
    // A server at `rate` with the capture client on it.
    void StartServer(int rate);

    // The sink, posting through `platform`, which must outlive the fixture's table.
    void UseSink(const PlatformSeam& platform);

    // The server goes away under its clients. The capture client leaves first: libjack cannot
    // deactivate a client whose server has vanished.
    void KillServer();

    // The capture client's number in a device list.
    static int32_t CaptureDevice(const WaveOutDevices& devices);

    // Waits (bounded) until the capture client has had a few more server cycles, so the sound
    // the device has used up has reached it; returns the frames captured.
    int64_t SettleCapture();

    void TearDown() override;

    PostedReports reports;
    JackServer server;
    JackCapture capture;
    std::shared_ptr<RtAudioSink> sink;
    WaveOut out;
};

// What a 16-bit sample arrives as at a JACK port: RtAudio scales by 1/32768.
inline float AtServer(int16_t sample) { return static_cast<float>(sample) / 32768.0f; }

// The capture, from its first sound at or after frame `from` on, is exactly `played` (a mono
// sound on both capture channels), then silence up to `captured` frames.
void ExpectCapturedExactly(const JackCapture& capture, int64_t captured, const std::vector<int16_t>& played,
                           int32_t channels, int32_t bufferFrames, int64_t from = 0);

// The samples from the first frame that is not silent on.
std::vector<int16_t> FromFirstSound(const std::vector<int16_t>& samples, int32_t channels);

}  // namespace morsello::testing
