// The play cycle through a private PipeWire, as most desktops run it: through the default output
// (PipeWire's PulseAudio service) and through JACK on PipeWire, into a null sink whose monitor a
// JACK client of the test's own records. Exactly the rendered samples arrive, and Play, stop and
// Play again work. The test program runs itself under pw-jack, so that libjack is PipeWire's.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "jack_capture.h"
#include "jack_fixture.h"
#include "output/output_setup.h"
#include "output/play_cycle.h"
#include "output/playback.h"
#include "output/rtaudio_wave_out.h"
#include "pipewire_server.h"
#include "posted_reports.h"
#include "support/fake_platform.h"

namespace morsello {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUnderPwJack = "MORSELLO_TEST_UNDER_PW_JACK";
constexpr int kMaxReports = 200;
constexpr int kReturnsPerRound = 16;
constexpr int64_t kLinkCycles = 4;  // PipeWire cycles a start may lose while its links are made

class PipeWirePlayback : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = testing::MissingPipeWirePrograms();
        if (!missing.empty()) GTEST_SKIP() << "PipeWire is not installed (missing " << missing << "; scripts/setup.sh installs it)";
        if (!std::getenv(kUnderPwJack)) GTEST_SKIP() << "the test program did not start under pw-jack";
        std::string error;
        ASSERT_TRUE(testing::StartPipeWire(server, error)) << error;
        ASSERT_TRUE(testing::StartCapture(capture, 40.0, error)) << error;
        ASSERT_EQ(capture.rate, 48000) << "PipeWire's graph runs at another rate";
        ASSERT_TRUE(ConnectMonitor()) << "the null sink's monitor ports did not appear; ports:" << Ports();
    }

    void TearDown() override {
        if (in.waveOut.close) in.waveOut.close();
        in.waveOut = WaveOut{};
        out = WaveOut{};
        sink.reset();
        testing::StopCapture(capture);
        testing::StopPipeWire(server);
    }

    std::string Ports() const {
        std::string text;
        if (const char** ports = jack_get_ports(capture.client, nullptr, nullptr, 0)) {
            for (int i = 0; ports[i]; ++i) text += std::string(" ") + ports[i];
            jack_free(ports);
        }
        return text;
    }

    // The null sink's JACK client, named after the sink ("<sink> Audio/Sink sink"); empty while
    // PipeWire does not list it.
    std::string SinkClient() const {
        std::string client;
        if (const char** ports = jack_get_ports(capture.client, ("^" + server.sinkName).c_str(), nullptr, JackPortIsOutput)) {
            const std::string port = ports[0];
            client = port.substr(0, port.rfind(':'));
            jack_free(ports);
        }
        return client;
    }

    // The sink's monitor into the capture client's inputs, once PipeWire lists its ports.
    bool ConnectMonitor() {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            const std::string client = SinkClient();
            bool connected = !client.empty();
            for (int c = 0; connected && c < testing::kCaptureChannels; ++c) {
                const std::string from = client + (c == 0 ? ":monitor_FL" : ":monitor_FR");
                const int result = jack_connect(capture.client, from.c_str(), jack_port_name(capture.ports[c]));
                connected = result == 0 || result == EEXIST;
            }
            if (connected) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The instrument at 48000 Hz in stereo (PipeWire's own rate: nothing is converted), the
    // RtAudio sink as its device, with every sample the play cycle writes kept.
    void StartInstrument() {
        InitInstrument(in);
        in.platform = fake.Seam();
        in.platform.postMessage = testing::PostInto(reports);
        sink = CreateRtAudioSink(in.platform);
        out = MakeRtAudioWaveOut(sink);
        in.waveOut = out;
        in.waveOut.write = [this, write = out.write](int32_t k, const int16_t* samples, int32_t bytes) {
            const WaveOutResult result = write(k, samples, bytes);
            if (result.ok) written.insert(written.end(), samples, samples + bytes / 2);
            return result;
        };
        in.output.rate = 48000;
        in.output.stereo = true;
        InitOutput(in);
        AllocateOutputBuffers(in, 0);
    }

    int32_t DeviceNamed(const std::string& name) const {
        for (size_t i = 0; i < in.devices.names.size(); ++i)
            if (in.devices.names[i] == name) return static_cast<int32_t>(i);
        std::string listed;
        for (const std::string& device : in.devices.names) listed += " '" + device + "'";
        ADD_FAILURE() << "no device '" << name << "' among" << listed;
        return 0;
    }

    // The main window's message loop for buffer-done posts, until `done` holds or no post comes
    // within the patience.
    void HandleReports(const std::function<bool()>& done) {
        for (int handled = 0; !done() && handled < kMaxReports; ++handled) {
            const auto report = testing::NextReport(reports, 10s);
            if (!report) return;
            OnBufferDone(in, report->k, report->generation);
        }
    }

    // Waits (bounded) until the capture has gone on for a while after the last sound, so that
    // all of it has reached the monitor; returns the frames captured.
    int64_t SettleCapture() {
        const int64_t before = testing::CapturedFrames(capture);
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (testing::CapturedFrames(capture) < before + 48000 / 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        return testing::CapturedFrames(capture);
    }

    // How many frames of `played` (stereo) are missing before the first sound captured from
    // `from` on: the offset where the capture's first 64 frames match; -1 when none up to `most`.
    int64_t LostAtStart(const std::vector<int16_t>& played, int64_t from, int64_t captured, int64_t most) const {
        const auto& left = capture.samples[0];
        const auto& right = capture.samples[1];
        int64_t start = from;
        while (start < captured && left[start] == 0.0f && right[start] == 0.0f) ++start;
        constexpr int64_t kMatch = 64;
        const auto frames = static_cast<int64_t>(played.size()) / 2;
        for (int64_t lost = 0; lost <= most && lost + kMatch <= frames && start + kMatch <= captured; ++lost) {
            bool same = true;
            for (int64_t i = 0; same && i < kMatch; ++i) {
                same = left[start + i] == testing::AtServer(played[(lost + i) * 2]) &&
                       right[start + i] == testing::AtServer(played[(lost + i) * 2 + 1]);
            }
            if (same) return lost;
        }
        return -1;
    }

    // Play, 16 buffers back, stop (fading out), and what arrived from `from` on is exactly what
    // was written, then silence; at most `mayLoseAtStart` frames of the start may not arrive.
    void PlayRound(const char* round, int64_t mayLoseAtStart = 0) {
        SCOPED_TRACE(round);
        written.clear();
        const int64_t from = SettleCapture();
        TogglePlay(in, PlayReason::PlayControl);
        ASSERT_TRUE(in.play.playing) << (fake.messages.empty() ? "" : fake.messages.back().text);
        int returned = 0;
        HandleReports([&] { return returned++ == kReturnsPerRound; });
        EXPECT_EQ(ReadSinkStatus(*sink).underruns, 0);
        TogglePlay(in, PlayReason::PlayControl);
        HandleReports([&] { return !in.play.playing; });
        EXPECT_FALSE(in.play.playing);
        EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
        EXPECT_FALSE(ReadSinkStatus(*sink).converting);
        const std::vector<int16_t> played = testing::FromFirstSound(written, 2);
        ASSERT_GT(played.size(), static_cast<size_t>(kReturnsPerRound) * in.output.bufferFrames) << "the test plays silence";
        const int64_t captured = SettleCapture();
        const int64_t lost = LostAtStart(played, from, captured, mayLoseAtStart);
        ASSERT_GE(lost, 0) << "the sound arrived other than played, or more than " << mayLoseAtStart
                           << " frames of its start were lost";
        lostAtStart = std::max(lostAtStart, lost);
        testing::ExpectCapturedExactly(capture, captured, {played.begin() + lost * 2, played.end()}, 2,
                                       in.output.bufferFrames, from);
        arrived += captured - from;
    }

    testing::PipeWireServer server;
    testing::JackCapture capture;
    testing::PostedReports reports;
    testing::FakePlatform fake;
    Instrument in;
    std::shared_ptr<RtAudioSink> sink;
    WaveOut out;
    std::vector<int16_t> written;
    int64_t arrived = 0;
    int64_t lostAtStart = 0;  // the most frames a start lost
};

TEST_F(PipeWirePlayback, TheDefaultOutputPlaysExactlyTheRenderedSamplesAndPlaysAgainAfterAStop) {
    ASSERT_NO_FATAL_FAILURE(StartInstrument());
    in.output.device = kDefaultDevice;
    ASSERT_NO_FATAL_FAILURE(PlayRound("first Play"));
    ASSERT_NO_FATAL_FAILURE(PlayRound("Play again"));
    std::cout << "default output: " << arrived << " frames captured, every sample as rendered\n";
}

TEST_F(PipeWirePlayback, JackOnPipeWirePlaysExactlyTheRenderedSamplesAndPlaysAgainAfterAStop) {
    ASSERT_NO_FATAL_FAILURE(StartInstrument());
    in.output.device = DeviceNamed("JACK: " + SinkClient());
    // PipeWire makes the links that JACK's connect asks for in its own time, while the stream
    // already runs: on a busy machine the first cycles of a start can go nowhere.
    ASSERT_NO_FATAL_FAILURE(PlayRound("first Play", kLinkCycles * jack_get_buffer_size(capture.client)));
    ASSERT_NO_FATAL_FAILURE(PlayRound("Play again", kLinkCycles * jack_get_buffer_size(capture.client)));
    std::cout << "JACK on PipeWire: " << arrived << " frames captured, every sample as rendered after the first "
              << lostAtStart << " frames of a start\n";
}

}  // namespace
}  // namespace morsello

int main(int argc, char** argv) {
    using morsello::kUnderPwJack;
    if (!std::getenv(kUnderPwJack) && morsello::testing::MissingPipeWirePrograms().empty()) {
        setenv(kUnderPwJack, "1", 1);
        std::vector<char*> arguments{const_cast<char*>("pw-jack")};
        for (int i = 0; i < argc; ++i) arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execvp("pw-jack", arguments.data());
        unsetenv(kUnderPwJack);  // pw-jack could not be run: the tests say so and skip
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
