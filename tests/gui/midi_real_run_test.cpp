// The desktop program played from a MIDI keyboard for real: under Xvfb, on a JACK dummy server,
// a JACK MIDI client of the test's own feeds the program's MIDI input. A note starts the sound,
// a bend moves its pitch, a controller silences it and moves its slider, the note's release stops
// the output, and a flood of messages is applied whole while the program stays responsive. The
// delays from MIDI to sound are printed for the notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "devices/jack_midi_sender.h"
#include "program_run.h"

namespace morsello {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using Bytes = std::vector<uint8_t>;

constexpr int kServerRate = 48000;
constexpr int kServerPeriod = 256;
constexpr int kProgramRate = 22050;  // the program's rate at a first run
constexpr int kFloodMessages = 10000;
constexpr int kFloodPerCycle = 54;  // 10,000 in 186 cycles of 256 frames: just under a second

const std::string kMidiInputPort = "Morsello MIDI:in";

struct BufferSetting {
    int count;
    int frames;
};

std::string Name(const ::testing::TestParamInfo<BufferSetting>& info) {
    return std::to_string(info.param.count) + "x" + std::to_string(info.param.frames);
}

// The short message word the program traces for the bytes sent.
std::string Word(const Bytes& bytes) {
    uint32_t word = 0;
    for (size_t i = 0; i < bytes.size(); ++i) word |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    char text[16];
    std::snprintf(text, sizeof text, "%06x", word);
    return text;
}

double Seconds(int64_t frames) { return static_cast<double>(frames) / kServerRate; }

// Zero crossings per second of the first channel over [from, from + frames).
double CrossingRate(const testing::JackCapture& capture, int64_t from, int64_t frames) {
    const std::vector<float>& samples = capture.samples[0];
    int crossings = 0;
    for (int64_t i = from + 1; i < from + frames; ++i) {
        const bool before = samples[static_cast<size_t>(i - 1)] >= 0.0f;
        const bool now = samples[static_cast<size_t>(i)] >= 0.0f;
        crossings += before != now ? 1 : 0;
    }
    return crossings / Seconds(frames);
}

class MidiRealRun : public testing::ProgramRun, public ::testing::WithParamInterface<BufferSetting> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(StartScreenAndServer(kServerPeriod));
        std::string error;
        ASSERT_TRUE(testing::StartSender(sender, error)) << error;
    }

    void TearDown() override {
        ProgramRun::TearDown();
        testing::StopSender(sender);
    }

    // The program with the buffers of the test, playing on the capture client without a soft
    // stop. The ALSA sequencer is kept out of its reach, so its MIDI device 0 is the sender's port,
    // which it connects to itself; or the MIDI device saved by name.
    void StartPlayer(const std::string& midiDevice = "") {
        const std::filesystem::path config = dir.path / "config" / "Tonesmiths";
        std::filesystem::create_directories(config);
        std::ofstream(config / "Morsello.conf") << "[General]\n"
                                                << "Output%20device%20name=JACK: capture\n"
                                                << "Sound%20buffers=" << GetParam().frames * 256 + GetParam().count << "\n"
                                                << "Sound%20options=4\n";
        if (!midiDevice.empty())
            std::ofstream(config / "Morsello.conf", std::ios::app) << "MIDI%20input%20device%20name=" << midiDevice << "\n";
        std::ofstream(dir.path / "alsa.conf").flush();
        ASSERT_NO_FATAL_FAILURE(StartProgram({"XDG_CONFIG_HOME=" + (dir.path / "config").string(),
                                              "ALSA_CONFIG_PATH=" + (dir.path / "alsa.conf").string(),
                                              "MORSELLO_TRACE=" + trace().string()}));
        if (!midiDevice.empty()) return;
        ASSERT_TRUE(Eventually([this] {
            const std::vector<std::string> to = testing::SenderConnections(sender);
            return std::find(to.begin(), to.end(), kMidiInputPort) != to.end();
        })) << "the program's MIDI input did not connect to the sender\n" << Log();
    }

    std::filesystem::path trace() const { return dir.path / "trace.txt"; }

    std::vector<std::string> TraceLines() const {
        std::ifstream file(trace());
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    // The words of every MIDI message the program applied, in order.
    std::vector<std::string> AppliedWords() const {
        std::vector<std::string> words;
        for (const std::string& line : TraceLines()) {
            std::istringstream fields(line);
            std::string kind, count, word;
            if (fields >> kind >> count >> word && kind == "midi") words.push_back(word);
        }
        return words;
    }

    bool Traced(const std::string& line) const {
        const std::vector<std::string> lines = TraceLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Sends and waits until the sender has put it on its port; returns the server's frame time of
    // that cycle.
    int64_t SendNow(const Bytes& bytes) {
        const int64_t before = sender.sent.load();
        EXPECT_TRUE(testing::Send(sender, bytes));
        EXPECT_TRUE(Eventually([&] { return sender.sent.load() > before; }));
        sent.push_back(Word(bytes));
        return sender.lastSendTime.load();
    }

    // The capture's frame for a server frame time.
    int64_t CaptureFrame(int64_t frameTime) const { return frameTime - capture.startTime.load(); }

    // Waits until the capture holds frame `frame`.
    void CaptureUpTo(int64_t frame) {
        ASSERT_TRUE(Eventually([&] { return testing::CapturedFrames(capture) > frame; }))
            << "the capture stopped at " << testing::CapturedFrames(capture);
    }

    double RingSeconds() const { return static_cast<double>(GetParam().count * GetParam().frames) / kProgramRate; }

    testing::JackMidiSender sender;
    std::vector<std::string> sent;  // words of what was sent, in order
};

TEST_P(MidiRealRun, ANoteStartsTheSoundABendMovesItsPitchAndTheReleaseStopsIt) {
    ASSERT_NO_FATAL_FAILURE(StartPlayer());

    // Note on: the sound starts, at the key's pitch (the slider shows -6144 for 6144).
    const int64_t noteOn = CaptureFrame(SendNow({0x90, 60, 100}));
    ASSERT_TRUE(Eventually([&] { return testing::FirstLoudFrame(capture, noteOn).has_value(); }))
        << "the note made no sound\n" << testing::CaptureConnections(capture) << Log();
    const int64_t soundStart = *testing::FirstLoudFrame(capture, noteOn);
    EXPECT_TRUE(Traced("output open"));
    EXPECT_TRUE(Eventually([&] { return Traced("slider 1513 -6144"); }));
    std::printf("[ latency ] %dx%d: note on to first sound %.3f s\n", GetParam().count, GetParam().frames,
                Seconds(soundStart - noteOn));

    // A full bend up moves the pitch to that of key 67 (bend range 7): the slider follows, and the
    // sound's zero crossings come faster by about 2^(7/12) once the ring has played out.
    const auto window = static_cast<int64_t>(0.5 * kServerRate);
    ASSERT_NO_FATAL_FAILURE(CaptureUpTo(soundStart + window + kServerRate / 4));
    const int64_t bend = CaptureFrame(SendNow({0xE0, 0, 127}));
    const double before = CrossingRate(capture, bend - window, window);
    const auto settled = bend + static_cast<int64_t>((RingSeconds() + 0.3) * kServerRate);
    ASSERT_NO_FATAL_FAILURE(CaptureUpTo(settled + window));
    const double after = CrossingRate(capture, settled, window);
    EXPECT_TRUE(Eventually([&] { return Traced("slider 1513 -8490"); }));
    EXPECT_GT(after, before * 1.2) << "zero crossings per second before the bend " << before << ", after " << after;

    // Controller 27 sets the output amp (parameter 23) coarsely: value 0 gives 0 and slider
    // position 1024, which the slider draws at 1023, as low as its thumb goes. The sound falls
    // silent once the ring has played what it held and the amp has glided down (0.2 s).
    const int64_t controller = CaptureFrame(SendNow({0xB0, 27, 0}));
    EXPECT_TRUE(Eventually([&] { return Traced("slider 1523 1023"); }));
    const auto searched = controller + static_cast<int64_t>((RingSeconds() + 1.5) * kServerRate);
    ASSERT_NO_FATAL_FAILURE(CaptureUpTo(searched));
    int64_t silence = searched;
    while (silence > controller && std::fabs(capture.samples[0][static_cast<size_t>(silence - 1)]) <= 0.001f) --silence;
    EXPECT_LT(silence, searched - kServerRate / 2) << "the controller did not silence the sound";
    std::printf("[ latency ] %dx%d: controller while playing to its effect %.3f s (silent after %.3f s, less the "
                "0.2 s glide)\n",
                GetParam().count, GetParam().frames, Seconds(silence - controller) - 0.2, Seconds(silence - controller));

    // The release stops the sound (no soft stop): the output closes and the server hears silence.
    const int64_t noteOff = CaptureFrame(SendNow({0x80, 60, 0}));
    ASSERT_TRUE(Eventually([&] { return Traced("output closed"); })) << Log();
    const int64_t silentFrom = testing::CapturedFrames(capture);
    ASSERT_NO_FATAL_FAILURE(CaptureUpTo(silentFrom + kServerRate / 2));
    EXPECT_FALSE(testing::FirstLoudFrame(capture, silentFrom).has_value());
    std::printf("[ latency ] %dx%d: note off to output closed within %.3f s\n", GetParam().count,
                GetParam().frames, Seconds(silentFrom - noteOff));

    EXPECT_EQ(AppliedWords(), sent);
    ExpectEscapeEndsWithStatusZero();
}

TEST_P(MidiRealRun, AFloodIsAppliedWholeAndTheProgramStaysResponsive) {
    ASSERT_NO_FATAL_FAILURE(StartPlayer());
    SendNow({0x90, 60, 100});
    ASSERT_TRUE(Eventually([&] { return Traced("output open"); })) << Log();

    // 10,000 messages within a second while the sound plays: bends and a controller that moves
    // a slider, each message a different one.
    sender.perCycle = kFloodPerCycle;
    std::vector<Bytes> flood;
    for (int i = 0; i < kFloodMessages; ++i) {
        const auto low = static_cast<uint8_t>(i & 0x7F);
        const auto high = static_cast<uint8_t>((i >> 7) & 0x7F);
        flood.push_back(i % 2 == 0 ? Bytes{0xE0, low, high} : Bytes{0xB0, 24, low});
    }
    const int64_t before = sender.sent.load();
    for (const Bytes& message : flood) {
        ASSERT_TRUE(testing::Send(sender, message));
        sent.push_back(Word(message));
    }
    ASSERT_TRUE(Eventually([&] { return sender.sent.load() == before + kFloodMessages; }));
    EXPECT_TRUE(Eventually([&] { return AppliedWords().size() == sent.size(); }))
        << AppliedWords().size() << " of " << sent.size() << " messages applied\n" << Log();

    // Responsive: the release still stops the sound, and Escape still ends the program.
    sender.perCycle = 1 << 30;
    SendNow({0x80, 60, 0});
    EXPECT_TRUE(Eventually([&] { return Traced("output closed"); })) << Log();
    EXPECT_EQ(AppliedWords(), sent);
    ExpectEscapeEndsWithStatusZero();
}

// The virtual port, chosen in an earlier run, waits for a patchbay to connect the keyboard.
TEST_P(MidiRealRun, TheVirtualPortPlaysOnceAPatchbayConnectsTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(StartPlayer("Morsello MIDI in (virtual port)"));
    // The input opened before the window showed: a chosen port would be connected by now.
    EXPECT_TRUE(testing::SenderConnections(sender).empty());
    ASSERT_TRUE(Eventually([this] { return testing::ConnectSender(sender, kMidiInputPort); }))
        << "the program has no virtual port\n" << Log();
    const int64_t noteOn = CaptureFrame(SendNow({0x90, 67, 90}));
    EXPECT_TRUE(Eventually([&] { return testing::FirstLoudFrame(capture, noteOn).has_value(); }))
        << "the note made no sound\n" << Log();
    EXPECT_TRUE(Eventually([&] { return Traced("slider 1513 -8490"); }));
    SendNow({0x80, 67, 0});
    EXPECT_TRUE(Eventually([&] { return Traced("output closed"); })) << Log();
    EXPECT_EQ(AppliedWords(), sent);
    ExpectEscapeEndsWithStatusZero();
}

INSTANTIATE_TEST_SUITE_P(Buffers, MidiRealRun, ::testing::Values(BufferSetting{8, 4096}, BufferSetting{3, 256}), Name);

}  // namespace
}  // namespace morsello
