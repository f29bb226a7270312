// The RtAudio sink against a real JACK server (dummy backend): what reaches the server is what was
// written, with and without rate conversion, and a vanished server is reported, not hung on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "jack_fixture.h"
#include "output/output_config.h"
#include "output/rtaudio_wave_out.h"
#include "posted_reports.h"

namespace morsello {
namespace {

using namespace std::chrono_literals;

constexpr auto kReportTimeout = 5000ms;

WaveFormat Format(int32_t rate, int32_t channels) {
    WaveFormat format;
    format.channels = static_cast<uint16_t>(channels);
    format.samplesPerSecond = static_cast<uint32_t>(rate);
    format.blockAlign = static_cast<uint16_t>(channels * 2);
    format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    return format;
}

// Sample `frame` of channel `channel` of the test sound.
using Pattern = std::function<int16_t(int64_t frame, int32_t channel)>;

struct RingRun {
    std::vector<int16_t> written;       // every buffer written, in order, interleaved
    int64_t underrunsWhileFull = -1;    // when the first buffer came back that was not refilled
    int64_t capturedAtEnd = 0;
};

class JackPlayback : public testing::JackFixture {
protected:
    void StartServer(int rate) {
        ASSERT_NO_FATAL_FAILURE(JackFixture::StartServer(rate));
        seam.postMessage = testing::PostInto(reports);
        UseSink(seam);
    }

    int32_t CaptureDevice() { return JackFixture::CaptureDevice(out.listDevices()); }

    // Drives the table as the play cycle does: opens, pre-fills `count` buffers with the device
    // paused, restarts after the third, refills each returned buffer until `total` were written.
    RingRun PlayRing(const WaveFormat& format, int32_t frames, int32_t count, int32_t total, const Pattern& pattern) {
        RingRun run;
        const int32_t channels = format.channels;
        std::vector<std::vector<int16_t>> ring(static_cast<size_t>(count),
                                               std::vector<int16_t>(static_cast<size_t>(frames * channels)));
        int32_t next = 0;
        auto writeNext = [&](int32_t k) {
            std::vector<int16_t>& buffer = ring[static_cast<size_t>(k - 1)];
            for (int32_t f = 0; f < frames; ++f) {
                for (int32_t c = 0; c < channels; ++c)
                    buffer[static_cast<size_t>(f * channels + c)] = pattern(int64_t{next} * frames + f, c);
            }
            run.written.insert(run.written.end(), buffer.begin(), buffer.end());
            ++next;
            const WaveOutResult written = out.write(k, buffer.data(), frames * channels * 2);
            EXPECT_TRUE(written.ok) << written.errorText;
        };
        const WaveOutResult opened = out.open(CaptureDevice(), format, frames, 7);
        EXPECT_TRUE(opened.ok) << opened.errorText;
        if (!opened.ok) return run;
        EXPECT_TRUE(out.pause().ok);
        for (int32_t k = 1; k <= count; ++k) {
            writeNext(k);
            if (k == 3) {
                EXPECT_TRUE(out.restart().ok);
            }
        }
        for (int32_t returned = 0; returned < total; ++returned) {
            const auto report = testing::NextReport(reports, kReportTimeout);
            if (!report) {
                ADD_FAILURE() << "no buffer came back after " << returned;
                return run;
            }
            EXPECT_EQ(report->generation, 7);
            EXPECT_EQ(report->k, returned % count + 1) << "buffers came back out of order";
            if (next < total) {
                writeNext(report->k);
            } else if (run.underrunsWhileFull < 0) {
                run.underrunsWhileFull = ReadSinkStatus(*sink).underruns;
            }
        }
        // The last buffer reaches the capture client within the server cycle that used it up.
        run.capturedAtEnd = SettleCapture();
        EXPECT_TRUE(out.close().ok);
        return run;
    }

    PlatformSeam seam;
};

// The default ring (8 buffers of 4096 frames at 22050): a counting pattern, different on the
// two channels, makes any lost, repeated or reordered buffer show.
class RingPlayback : public JackPlayback, public ::testing::WithParamInterface<int32_t> {};

TEST_P(RingPlayback, EveryBufferReachesTheServerOnceInOrderWithoutUnderrun) {
    const int32_t channels = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartServer(22050));
    const RingRun run = PlayRing(Format(22050, channels), 4096, 8, 24, [](int64_t frame, int32_t channel) {
        const auto count = static_cast<int32_t>(frame % 65535) - 32767;  // never 0 at frame 0
        return static_cast<int16_t>(channel == 0 ? count : -count);
    });
    EXPECT_EQ(run.underrunsWhileFull, 0);
    const SinkStatus status = ReadSinkStatus(*sink);
    EXPECT_FALSE(status.converting);
    EXPECT_EQ(status.deviceChannels, 2);
    testing::ExpectCapturedExactly(capture, run.capturedAtEnd, run.written, channels, 4096);
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, RingPlayback, ::testing::Values(1, 2));

// A server at 48000 and a configuration at 22050: the sink converts. The sound lasts as long at
// the server's rate as it did at the configured one, and a slow sine arrives without gaps or jumps.
TEST_F(JackPlayback, AServerAtAnotherRateGetsTheSoundConverted) {
    constexpr double kAmplitude = 12000.0;
    constexpr double kHertz = 100.0;
    ASSERT_NO_FATAL_FAILURE(StartServer(48000));
    const RingRun run = PlayRing(Format(22050, 1), 4096, 8, 16, [&](int64_t frame, int32_t) {
        return static_cast<int16_t>(std::lround(kAmplitude * std::sin(2.0 * M_PI * kHertz * frame / 22050.0)));
    });
    const SinkStatus status = ReadSinkStatus(*sink);
    EXPECT_TRUE(status.converting);
    EXPECT_EQ(status.deviceRate, 48000);
    EXPECT_EQ(run.underrunsWhileFull, 0);

    const std::vector<float>& left = capture.samples[0];
    const float threshold = static_cast<float>(0.25 * kAmplitude / 32768.0);
    int64_t first = 0;
    while (first < run.capturedAtEnd && std::fabs(left[first]) < threshold) ++first;
    int64_t last = run.capturedAtEnd - 1;
    while (last > first && std::fabs(left[last]) < threshold) --last;
    const double expectedFrames = 16 * 4096 * 48000.0 / 22050.0;
    EXPECT_NEAR(static_cast<double>(last - first), expectedFrames, 600.0);  // a period of the sine and the filter

    const double period = 48000.0 / kHertz;
    const float maxStep = static_cast<float>(1.5 * kAmplitude * (2.0 * M_PI * kHertz / 48000.0) / 32768.0);
    int64_t jumps = 0;
    int64_t quietPeriods = 0;
    for (int64_t i = first + 200; i < last - 200; ++i) {
        if (std::fabs(left[i + 1] - left[i]) > maxStep) ++jumps;
        EXPECT_EQ(left[i], capture.samples[1][i]) << "mono sounds the same on both channels";
        if (HasFailure()) break;
    }
    for (int64_t at = first; at + static_cast<int64_t>(period) < last; at += static_cast<int64_t>(period)) {
        float peak = 0.0f;
        for (int64_t i = at; i < at + static_cast<int64_t>(period); ++i) peak = std::max(peak, std::fabs(left[i]));
        if (peak < 0.9 * kAmplitude / 32768.0) ++quietPeriods;
    }
    EXPECT_EQ(jumps, 0);
    EXPECT_EQ(quietPeriods, 0);
}

TEST_F(JackPlayback, ADeviceNumberPastTheListIsRefusedWithAText) {
    ASSERT_NO_FATAL_FAILURE(StartServer(22050));
    const auto count = static_cast<int32_t>(out.listDevices().names.size());
    const WaveOutResult opened = out.open(count, Format(22050, 1), 4096, 1);
    EXPECT_FALSE(opened.ok);
    EXPECT_NE(opened.errorText.find("no sound output device number " + std::to_string(count)), std::string::npos)
        << opened.errorText;
    EXPECT_FALSE(out.write(1, nullptr, 2).ok);
    EXPECT_TRUE(out.reset().ok);
    EXPECT_TRUE(out.close().ok);
}

TEST_F(JackPlayback, ADeviceWhoseServerIsGoneCannotBeOpened) {
    ASSERT_NO_FATAL_FAILURE(StartServer(22050));
    const int32_t device = CaptureDevice();
    KillServer();
    const WaveOutResult opened = out.open(device, Format(22050, 1), 4096, 1);
    EXPECT_FALSE(opened.ok);
    EXPECT_FALSE(opened.errorText.empty());
    EXPECT_FALSE(ReadSinkStatus(*sink).open);
}

// A second listener on the server, patched to the sink's first port by hand, as a user patches
// in a recorder or a mixer.
struct Listener {
    testing::JackCapture capture;
    ~Listener() { testing::StopCapture(capture); }
};

int64_t SoundingFrames(const testing::JackCapture& capture) {
    const std::vector<float>& samples = capture.samples[0];
    const auto frames = static_cast<ptrdiff_t>(testing::CapturedFrames(capture));
    return std::count_if(samples.begin(), samples.begin() + frames, [](float s) { return s != 0.0f; });
}

// A note struck while the sound plays pauses and restarts the open device, as Play during a soft
// stop does. The connections made to the sink's ports stay, and the sound goes on reaching them.
TEST_F(JackPlayback, APauseAndRestartWhilePlayingKeepsTheConnectionsMadeToItsPorts) {
    ASSERT_NO_FATAL_FAILURE(StartServer(22050));
    Listener listener;
    std::string error;
    ASSERT_TRUE(testing::StartCapture(listener.capture, 10, error, "listener")) << error;
    constexpr int32_t kFrames = 1024;
    const std::vector<int16_t> buffer(kFrames, 1000);
    ASSERT_TRUE(out.open(CaptureDevice(), Format(22050, 1), kFrames, 5).ok);
    for (int32_t k = 1; k <= 4; ++k) ASSERT_TRUE(out.write(k, buffer.data(), kFrames * 2).ok);
    ASSERT_EQ(jack_connect(listener.capture.client, "Morsello:outport 0", "listener:in_1"), 0);

    ASSERT_TRUE(testing::NextReport(reports, kReportTimeout));
    const int64_t heardBefore = SoundingFrames(listener.capture);
    EXPECT_TRUE(out.pause().ok);
    EXPECT_TRUE(out.restart().ok);
    ASSERT_TRUE(out.write(1, buffer.data(), kFrames * 2).ok);
    for (int32_t returned = 0; returned < 4; ++returned) ASSERT_TRUE(testing::NextReport(reports, kReportTimeout));
    SettleCapture();

    EXPECT_GT(jack_port_connected(listener.capture.ports[0]), 0) << "the connection was dropped";
    EXPECT_GE(SoundingFrames(listener.capture) - heardBefore, 4 * kFrames);
    EXPECT_TRUE(out.close().ok);
}

// The server goes away while the ring plays: every buffer the sink held comes back, later writes
// fail with a text, and reset, close and the next open neither crash nor hang.
TEST_F(JackPlayback, AServerThatVanishesWhilePlayingGivesItsBuffersBackAndRefusesMore) {
    ASSERT_NO_FATAL_FAILURE(StartServer(22050));
    const int32_t device = CaptureDevice();
    std::vector<int16_t> buffer(4096, 1000);
    ASSERT_TRUE(out.open(device, Format(22050, 1), 4096, 3).ok);
    for (int32_t k = 1; k <= 8; ++k) ASSERT_TRUE(out.write(k, buffer.data(), 8192).ok);
    const auto firstBack = testing::NextReport(reports, kReportTimeout);
    ASSERT_TRUE(firstBack);
    EXPECT_EQ(firstBack->k, 1);
    KillServer();

    std::vector<int32_t> back;
    while (back.size() < 7) {
        const auto report = testing::NextReport(reports, 10s);
        if (!report) break;
        EXPECT_EQ(report->generation, 3);
        back.push_back(report->k);
    }
    EXPECT_EQ(back, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8}));
    const WaveOutResult written = out.write(1, buffer.data(), 8192);
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.errorText.empty());
    EXPECT_FALSE(out.restart().ok);
    EXPECT_TRUE(out.reset().ok);
    EXPECT_TRUE(out.close().ok);
    EXPECT_FALSE(out.open(device, Format(22050, 1), 4096, 4).ok);
    EXPECT_FALSE(testing::NextReport(reports, 200ms)) << "a buffer came back twice";
}

}  // namespace
}  // namespace morsello
