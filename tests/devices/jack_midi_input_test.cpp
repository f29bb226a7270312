// The RtMidi input against a real JACK server (dummy backend) and a MIDI client of the test's
// own: the device list, a chosen port and the virtual port deliver short messages in order and
// nothing else, a stopped input keeps nothing, and failures come back as texts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "jack_midi_sender.h"
#include "jack_server.h"
#include "midi/rtmidi_in.h"

namespace morsello {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr auto kPatience = 5s;
const std::string kInputPort = std::string(kJackClientName) + ":in";
const std::string kSenderDevice = std::string("JACK: ") + testing::kSenderClient + ":out";

template <class Condition>
bool Eventually(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

int32_t IndexOf(const MidiInDevices& devices, const std::string& name) {
    for (size_t i = 0; i < devices.names.size(); ++i)
        if (devices.names[i] == name) return static_cast<int32_t>(i);
    ADD_FAILURE() << name << " is not listed";
    return -1;
}

class JackMidiInput : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testing::StartJackServer(server, 48000, 256, error)) << error;
        ASSERT_TRUE(testing::StartSender(sender, error)) << error;
        seam.postMessage = [this](int message, intptr_t, intptr_t) {
            if (message == kMidiDataMessage) wakeUps.fetch_add(1);
        };
        input = CreateRtMidiInput(seam);
        in = MakeRtMidiIn(input);
    }

    void TearDown() override {
        if (in.close) in.close();
        in = MidiIn{};
        input.reset();
        testing::StopSender(sender);
        testing::StopJackServer(server);
    }

    // Opens and starts device `device`, which is to be fed by the sender.
    void OpenAndStart(int32_t device) {
        const MidiInResult opened = in.open(device);
        ASSERT_TRUE(opened.ok) << opened.errorText;
        const MidiInResult started = in.start();
        ASSERT_TRUE(started.ok) << started.errorText;
    }

    void SendAll(const std::vector<Bytes>& events) {
        for (const Bytes& event : events) ASSERT_TRUE(testing::Send(sender, event));
    }

    // What the input hands out until `count` messages came or the patience ran out.
    std::vector<uint32_t> Receive(size_t count) {
        std::vector<uint32_t> got;
        Eventually([&] {
            uint32_t message = 0;
            while (in.popWaiting(message)) got.push_back(message);
            return got.size() >= count;
        });
        return got;
    }

    // Waits until the sender has written everything queued and the server has run a few more
    // cycles, so whatever the input would get has arrived.
    void SettleSender(int64_t events) {
        ASSERT_TRUE(Eventually([&] { return sender.sent.load() >= events; }));
        const int64_t cycles = sender.cycles.load();
        ASSERT_TRUE(Eventually([&] { return sender.cycles.load() >= cycles + 4; }));
    }

    testing::JackServer server;
    testing::JackMidiSender sender;
    PlatformSeam seam;
    std::atomic<int> wakeUps{0};
    std::shared_ptr<RtMidiInput> input;
    MidiIn in;
};

// A keyboard's phrase with what the input must ignore in between.
const std::vector<Bytes> kPhrase = {
    {0x90, 60, 100},                    // note on
    {0xF8},                             // timing clock: ignored
    {0xE0, 0, 96},                      // pitch bend
    {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},  // system exclusive: ignored
    {0xB0, 17, 64},                     // controller
    {0xFE},                             // active sensing: ignored
    {0xC0, 5},                          // program change
    {0x80, 60, 0},                      // note off
};
const std::vector<uint32_t> kPhraseWords = {0x643C90, 0x6000E0, 0x4011B0, 0x05C0, 0x003C80};

TEST_F(JackMidiInput, ListsTheJackPortsAndLastTheVirtualPort) {
    const MidiInDevices devices = in.listDevices();
    ASSERT_FALSE(devices.names.empty());
    EXPECT_GE(IndexOf(devices, kSenderDevice), 0);
    EXPECT_EQ(devices.names.back(), kVirtualPortName);
    EXPECT_TRUE(devices.errors.empty());
}

TEST_F(JackMidiInput, AChosenPortDeliversShortMessagesInOrderAndWakesTheMainThread) {
    ASSERT_NO_FATAL_FAILURE(OpenAndStart(IndexOf(in.listDevices(), kSenderDevice)));
    // The server tells the sender of a new connection in its own time.
    EXPECT_TRUE(Eventually([&] { return testing::SenderConnections(sender) == std::vector<std::string>{kInputPort}; }))
        << testing::SenderConnections(sender).size() << " connections";
    SendAll(kPhrase);
    EXPECT_EQ(Receive(kPhraseWords.size()), kPhraseWords);
    EXPECT_GE(wakeUps.load(), 1);
    ASSERT_NO_FATAL_FAILURE(SettleSender(static_cast<int64_t>(kPhrase.size())));
    uint32_t message = 0;
    EXPECT_FALSE(in.popWaiting(message));
    const MidiInputStatus status = ReadMidiInputStatus(*input);
    EXPECT_TRUE(status.open);
    EXPECT_EQ(status.ports, 1);
    EXPECT_EQ(status.received, static_cast<int64_t>(kPhraseWords.size()));
    EXPECT_EQ(status.dropped, 0);
}

TEST_F(JackMidiInput, TheVirtualPortTakesAPatchbaysConnection) {
    const MidiInDevices devices = in.listDevices();
    ASSERT_NO_FATAL_FAILURE(OpenAndStart(static_cast<int32_t>(devices.names.size()) - 1));
    EXPECT_TRUE(testing::SenderConnections(sender).empty()) << "the virtual port connects to nothing by itself";
    ASSERT_TRUE(testing::ConnectSender(sender, kInputPort));
    SendAll(kPhrase);
    EXPECT_EQ(Receive(kPhraseWords.size()), kPhraseWords);
}

TEST_F(JackMidiInput, AStoppedInputKeepsNothingAndAStartedOneAgainDelivers) {
    ASSERT_NO_FATAL_FAILURE(OpenAndStart(IndexOf(in.listDevices(), kSenderDevice)));
    ASSERT_TRUE(in.stop().ok);
    SendAll({{0x90, 61, 1}});
    ASSERT_NO_FATAL_FAILURE(SettleSender(1));
    uint32_t message = 0;
    EXPECT_FALSE(in.popWaiting(message));
    ASSERT_TRUE(in.start().ok);
    SendAll({{0x90, 62, 1}});
    EXPECT_EQ(Receive(1), std::vector<uint32_t>{0x013E90});
}

TEST_F(JackMidiInput, ClosingDisconnectsAndForgetsWhatWaits) {
    ASSERT_NO_FATAL_FAILURE(OpenAndStart(IndexOf(in.listDevices(), kSenderDevice)));
    SendAll({{0x90, 61, 1}});
    ASSERT_NO_FATAL_FAILURE(SettleSender(1));
    ASSERT_TRUE(in.close().ok);
    uint32_t message = 0;
    EXPECT_FALSE(in.popWaiting(message));
    EXPECT_TRUE(Eventually([&] { return testing::SenderConnections(sender).empty(); }));
    EXPECT_FALSE(ReadMidiInputStatus(*input).open);
}

TEST_F(JackMidiInput, FailuresComeBackAsTexts) {
    const MidiInDevices devices = in.listDevices();
    const MidiInResult outOfRange = in.open(static_cast<int32_t>(devices.names.size()));
    EXPECT_FALSE(outOfRange.ok);
    EXPECT_NE(outOfRange.errorText.find("There is no MIDI input device number"), std::string::npos)
        << outOfRange.errorText;
    const MidiInResult notOpen = in.start();
    EXPECT_FALSE(notOpen.ok);
    EXPECT_EQ(notOpen.errorText, "The MIDI input device is not open.");

    const int32_t device = IndexOf(devices, kSenderDevice);
    testing::StopSender(sender);
    const MidiInResult gone = in.open(device);
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.errorText, "The MIDI input device \"" + kSenderDevice + "\" is no longer available.");
    EXPECT_FALSE(ReadMidiInputStatus(*input).open);
}

// The server going away under an open input (the sender goes first: libjack cannot deactivate a
// client whose server has vanished) leaves nothing to wait for: the input closes, and opening again
// fails with a text.
TEST_F(JackMidiInput, AServerThatGoesAwayLeavesTheInputClosable) {
    ASSERT_NO_FATAL_FAILURE(OpenAndStart(IndexOf(in.listDevices(), kSenderDevice)));
    testing::StopSender(sender);
    testing::StopJackServer(server);
    uint32_t message = 0;
    EXPECT_FALSE(in.popWaiting(message));
    EXPECT_TRUE(in.stop().ok);
    EXPECT_TRUE(in.close().ok);
    EXPECT_FALSE(in.open(0).ok);
}

// Without a JACK server and without the ALSA sequencer (its configuration replaced by an empty
// one) there is no device at all, not even the virtual port.
TEST(MidiInputWithoutSystems, ListsNoDevice) {
    const std::string emptyConfig = ::testing::TempDir() + "/morsello-empty-alsa.conf";
    std::ofstream(emptyConfig).flush();
    setenv("ALSA_CONFIG_PATH", emptyConfig.c_str(), 1);
    setenv("JACK_DEFAULT_SERVER", ("morsello-none-" + std::to_string(getpid())).c_str(), 1);
    PlatformSeam seam;
    MidiIn in = MakeRtMidiIn(CreateRtMidiInput(seam));
    const MidiInDevices devices = in.listDevices();
    EXPECT_TRUE(devices.names.empty()) << devices.names.front();
    EXPECT_FALSE(in.open(0).ok);
}

}  // namespace
}  // namespace morsello
