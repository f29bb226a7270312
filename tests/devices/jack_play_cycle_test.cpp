// The play cycle on the RtAudio sink and a real JACK server: the engine's sound reaches the server
// exactly, a device that is gone shows "Waveout Error", and a server that dies while playing
// stops playback with the same box instead of hanging.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "jack_fixture.h"
#include "output/output_setup.h"
#include "output/play_cycle.h"
#include "output/playback.h"
#include "support/fake_platform.h"

namespace morsello {
namespace {

using namespace std::chrono_literals;

constexpr int kMaxReports = 200;

class JackPlayCycle : public testing::JackFixture {
protected:
    // The instrument with the defaults, the sink as its device, the capture client chosen.
    void StartInstrument() {
        ASSERT_NO_FATAL_FAILURE(StartServer(22050));
        InitInstrument(in);
        in.platform = fake.Seam();
        in.platform.postMessage = testing::PostInto(reports);
        in.platform.endProgram = [this](int result) { endResult = result; };
        UseSink(in.platform);
        in.waveOut = out;
        in.waveOut.write = [this, write = out.write](int32_t k, const int16_t* samples, int32_t bytes) {
            const WaveOutResult result = write(k, samples, bytes);
            if (result.ok) written.insert(written.end(), samples, samples + bytes / 2);
            return result;
        };
        InitOutput(in);
        in.output.device = CaptureDevice(in.devices);
        AllocateOutputBuffers(in, 0);
    }

    // The main window's message loop for buffer-done posts, until `done` holds or no post comes
    // within `patience`. Returns the number handled.
    int HandleReports(const std::function<bool()>& done, std::chrono::milliseconds patience = 10s) {
        int handled = 0;
        while (!done() && handled < kMaxReports) {
            const auto report = testing::NextReport(reports, patience);
            if (!report) break;
            OnBufferDone(in, report->k, report->generation);
            ++handled;
        }
        return handled;
    }

    std::string Control() const {
        return fake.controlText.at(kPlayControl) + (fake.controlCheck.at(kPlayControl) ? " checked" : "");
    }

    testing::FakePlatform fake;
    Instrument in;
    std::vector<int16_t> written;  // every sample the play cycle wrote, in order
    std::optional<int> endResult;
};

// The same start rendered without a device.
std::vector<int16_t> RenderedAlone(int32_t buffers) {
    Instrument alone;
    InitInstrument(alone);
    BeginPlayback(alone, PlayReason::PlayControl);
    std::vector<int16_t> samples(static_cast<size_t>(buffers) * static_cast<size_t>(alone.output.bufferFrames));
    for (int32_t b = 0; b < buffers; ++b) RenderOutputBuffer(alone, samples.data() + b * alone.output.bufferFrames);
    return samples;
}

TEST_F(JackPlayCycle, TheEnginesSoundReachesTheServerExactlyAndASoftStopEndsIt) {
    ASSERT_NO_FATAL_FAILURE(StartInstrument());
    TogglePlay(in, PlayReason::PlayControl);
    EXPECT_EQ(Control(), "&Stop checked");
    int returned = 0;
    HandleReports([&] { return returned++ == 16; });
    EXPECT_EQ(ReadSinkStatus(*sink).underruns, 0);

    // Buffers 1..8 of the start and one more for each of the 16 returns, before the stop.
    const std::vector<int16_t> alone = RenderedAlone(24);
    ASSERT_GE(written.size(), alone.size());
    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), written.begin())) << "the device got other sound than the engine's";
    EXPECT_NE(std::count(alone.begin(), alone.end(), 0), static_cast<ptrdiff_t>(alone.size())) << "the test plays silence";

    TogglePlay(in, PlayReason::PlayControl);
    EXPECT_EQ(Control(), "&Play");
    HandleReports([&] { return !in.play.playing; });
    EXPECT_FALSE(in.play.playing);
    EXPECT_FALSE(ReadSinkStatus(*sink).open);
    EXPECT_TRUE(fake.messages.empty());
    testing::ExpectCapturedExactly(capture, SettleCapture(), testing::FromFirstSound(written, 1), 1,
                                   in.output.bufferFrames);
}

TEST_F(JackPlayCycle, ADeviceThatIsGoneShowsWaveoutErrorAndPlayStaysOff) {
    ASSERT_NO_FATAL_FAILURE(StartInstrument());
    KillServer();
    TogglePlay(in, PlayReason::PlayControl);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Waveout Error");
    EXPECT_FALSE(fake.messages[0].text.empty());
    EXPECT_EQ(Control(), "&Play");
    EXPECT_FALSE(in.play.playing);
}

// The box runs a message loop of its own: the buffers that come back while it is open are handled
// inside it, and still there is one box.
TEST_F(JackPlayCycle, AServerThatDiesWhilePlayingStopsPlaybackWithWaveoutError) {
    ASSERT_NO_FATAL_FAILURE(StartInstrument());
    in.platform.messageBox = [this, record = in.platform.messageBox](std::string_view title, std::string_view text,
                                                                      MessageButtons buttons) {
        const Answer answer = record(title, text, buttons);
        HandleReports([] { return false; }, 500ms);
        return answer;
    };
    TogglePlay(in, PlayReason::PlayControl);
    int returned = 0;
    HandleReports([&] { return returned++ == 4; });
    KillServer();
    HandleReports([&] { return !in.play.playing; });
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Waveout Error");
    EXPECT_FALSE(fake.messages[0].text.empty());
    EXPECT_EQ(Control(), "&Play");
    EXPECT_FALSE(endResult.has_value()) << "the program goes on";
}

}  // namespace
}  // namespace morsello
