// The JACK test fixture and the capture checks.
#include "jack_fixture.h"

#include <chrono>
#include <thread>

namespace morsello::testing {

namespace {

// The first frame from `from` on where any channel of the capture is not silent.
int64_t FirstSound(const JackCapture& capture, int64_t frames, int64_t from) {
    for (int64_t i = from; i < frames; ++i) {
        for (const auto& channel : capture.samples)
            if (channel[static_cast<size_t>(i)] != 0.0f) return i;
    }
    // With no sound found, the result equals `frames`, and the bounds check in
    // ExpectCapturedExactly then fails for a `played` that holds at least one frame.
    return frames;
}

}  // namespace

void JackFixture::StartServer(int rate) {
    std::string error;
    // A failed ASSERT leaves only this function, so a caller that must not go on has to check for
    // a fatal failure itself.
    ASSERT_TRUE(StartJackServer(server, rate, kServerPeriod, error)) << error;
    ASSERT_TRUE(StartCapture(capture, 30.0, error)) << error;
}

void JackFixture::UseSink(const PlatformSeam& platform) {
    sink = CreateRtAudioSink(platform);
    out = MakeRtAudioWaveOut(sink);
}

void JackFixture::KillServer() {
    StopCapture(capture);
    StopJackServer(server);
}

int32_t JackFixture::CaptureDevice(const WaveOutDevices& devices) {
    for (size_t i = 0; i < devices.names.size(); ++i) {
        if (devices.names[i] == std::string("JACK: ") + kCaptureClient) return static_cast<int32_t>(i);
    }
    ADD_FAILURE() << "the capture client is not listed";
    // The failure is already recorded, but the test runs on with device 0.
    return 0;
}

int64_t JackFixture::SettleCapture() {
    using namespace std::chrono_literals;
    const int64_t before = CapturedFrames(capture);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // Four periods are 1024 frames, about 21 ms at a rate of 48000. The deadline ends the wait
    // when the count no longer grows, as when the capture is full.
    while (CapturedFrames(capture) < before + 4 * kServerPeriod && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    return CapturedFrames(capture);
}

void JackFixture::TearDown() {
    // `close` is empty if the test never called UseSink. The device is closed while the server is
    // still there, unless the test has killed it.
    if (out.close) out.close();
    out = WaveOut{};  // its entries share the sink
    sink.reset();
    StopCapture(capture);
    StopJackServer(server);
}

void ExpectCapturedExactly(const JackCapture& capture, int64_t captured, const std::vector<int16_t>& played,
                           int32_t channels, int32_t bufferFrames, int64_t from) {
    const int64_t start = FirstSound(capture, captured, from);
    const auto frames = static_cast<int64_t>(played.size()) / channels;
    ASSERT_LE(start + frames, captured) << "the capture ends before the sound does";
    int64_t mismatches = 0;
    // The loop runs on to `captured`, past the end of `played`, so stray sound after the last
    // frame counts as a mismatch too.
    for (int64_t i = 0; i < captured - start; ++i) {
        for (int32_t c = 0; c < kCaptureChannels; ++c) {
            // `played` is interleaved: in stereo, frame 3 of channel 1 is at 3 * 2 + 1 = 7, while
            // a mono sound uses index 3 for both channels.
            const float expected =
                i < frames ? AtServer(played[static_cast<size_t>(i * channels + (channels == 1 ? 0 : c))]) : 0.0f;
            const float got = capture.samples[static_cast<size_t>(c)][static_cast<size_t>(start + i)];
            // Only the first mismatch is described, the rest are counted. Buffers are numbered
            // from 1: with 256 frames each, frame 600 is in buffer 600 / 256 + 1 = 3.
            if (got != expected && mismatches++ == 0) {
                ADD_FAILURE() << "first difference at frame " << i << " (buffer " << i / bufferFrames + 1
                              << ") channel " << c << ": " << got << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

std::vector<int16_t> FromFirstSound(const std::vector<int16_t>& samples, int32_t channels) {
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0) ++first;
    // Goes back to the start of the frame so the channels keep their places: in stereo, a first
    // sound at index 7 gives 6. Whole frames of pure silence give an empty result.
    first -= first % static_cast<size_t>(channels);
    return {samples.begin() + static_cast<ptrdiff_t>(first), samples.end()};
}

}  // namespace morsello::testing
