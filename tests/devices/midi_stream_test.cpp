// The MIDI callback's queueing without a device: which messages are kept and how they are packed,
// arrival order across ports, one wake-up per drain and none lost, a full queue.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "midi/midi_in.h"
#include "midi/midi_stream.h"

namespace morsello {
namespace {

using namespace std::chrono_literals;

// A started stream whose wake-ups are counted.
struct StreamFixture {
    std::unique_ptr<MidiStream> stream = std::make_unique<MidiStream>();
    std::vector<int> posts;

    StreamFixture() {
        stream->post = [this](int message, intptr_t, intptr_t) { posts.push_back(message); };
        stream->started = true;
    }

    void Receive(const std::vector<unsigned char>& bytes, int port = 0) {
        ReceiveMidiBytes(*stream, port, bytes.data(), bytes.size());
    }

    std::vector<uint32_t> Drain() {
        std::vector<uint32_t> messages;
        uint32_t message = 0;
        while (PopMidiMessage(*stream, message)) messages.push_back(message);
        return messages;
    }
};

TEST(MidiStream, KeepsShortMessagesPackedLowByteFirst) {
    struct Case {
        std::vector<unsigned char> bytes;
        bool kept;
        uint32_t word;
    };
    const std::vector<Case> cases = {
        {{0x90, 60, 100}, true, 0x643C90},
        {{0xE0, 0, 127}, true, 0x7F00E0},
        {{0xC3, 5}, true, 0x05C3},           // program change: two bytes, the third is 0
        {{0xF6}, true, 0xF6},                // tune request: one byte
        {{}, false, 0},
        {{0xF0, 0x7E, 0x7F, 0xF7}, false, 0},  // system exclusive is no short message
    };
    for (const Case& c : cases) {
        StreamFixture fixture;
        fixture.Receive(c.bytes);
        const std::vector<uint32_t> drained = fixture.Drain();
        if (c.kept) {
            EXPECT_EQ(drained, std::vector<uint32_t>{c.word}) << std::hex << c.word;
        } else {
            EXPECT_TRUE(drained.empty()) << c.bytes.size() << " bytes";
        }
        EXPECT_EQ(fixture.posts.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(fixture.stream->received.load(), c.kept ? 1 : 0);
    }
}

TEST(MidiStream, NothingIsKeptWhileStopped) {
    StreamFixture fixture;
    fixture.stream->started = false;
    fixture.Receive({0x90, 60, 100});
    EXPECT_TRUE(fixture.Drain().empty());
    EXPECT_TRUE(fixture.posts.empty());
}

TEST(MidiStream, PortsAreMergedInArrivalOrder) {
    StreamFixture fixture;
    fixture.Receive({0x90, 1, 1}, 1);
    fixture.Receive({0x90, 2, 1}, 0);
    fixture.Receive({0x90, 3, 1}, 1);
    fixture.Receive({0x90, 4, 1}, 0);
    EXPECT_EQ(fixture.Drain(), (std::vector<uint32_t>{0x010190, 0x010290, 0x010390, 0x010490}));
}

TEST(MidiStream, ABurstWakesOnceAndTheFirstMessageAfterADrainWakesAgain) {
    StreamFixture fixture;
    for (int i = 0; i < 50; ++i) fixture.Receive({0xB0, 7, static_cast<unsigned char>(i)});
    EXPECT_EQ(fixture.posts, std::vector<int>{kMidiDataMessage});
    EXPECT_EQ(fixture.Drain().size(), 50u);
    fixture.Receive({0xB0, 7, 1});
    EXPECT_EQ(fixture.posts.size(), 2u);
    // A message taken before the drain found the queues empty leaves the wake-up pending.
    uint32_t message = 0;
    ASSERT_TRUE(PopMidiMessage(*fixture.stream, message));
    fixture.Receive({0xB0, 7, 2});
    EXPECT_EQ(fixture.posts.size(), 2u);
    EXPECT_EQ(fixture.Drain(), std::vector<uint32_t>{0x0207B0});
}

TEST(MidiStream, AFullQueueCountsWhatItLosesAndKeepsTheRestInOrder) {
    StreamFixture fixture;
    const auto capacity = static_cast<int64_t>(kMidiQueueCapacity);
    for (int64_t i = 0; i < capacity + 5; ++i) fixture.Receive({0xB0, 7, static_cast<unsigned char>(i & 0x7F)});
    EXPECT_EQ(fixture.stream->received.load(), capacity);
    EXPECT_EQ(fixture.stream->dropped.load(), 5);
    const std::vector<uint32_t> drained = fixture.Drain();
    ASSERT_EQ(static_cast<int64_t>(drained.size()), capacity);
    for (int64_t i = 0; i < capacity; ++i) ASSERT_EQ(drained[static_cast<size_t>(i)] >> 16, static_cast<uint32_t>(i & 0x7F));
    // The queue has room again.
    fixture.Receive({0x80, 60, 0});
    EXPECT_EQ(fixture.Drain(), std::vector<uint32_t>{0x3C80});
}

TEST(MidiStream, ClearingForgetsWhatWaitsAndTheNextMessageWakes) {
    StreamFixture fixture;
    fixture.Receive({0x90, 60, 100});
    ClearMidiStream(*fixture.stream);
    EXPECT_TRUE(fixture.Drain().empty());
    fixture.Receive({0x80, 60, 0});
    EXPECT_EQ(fixture.posts.size(), 2u);
}

// Two device threads against a main thread that drains only when woken: every message arrives,
// in each port's order, and the main thread is never left waiting with messages queued.
TEST(MidiStream, NoWakeUpIsLostAcrossThreads) {
    constexpr uint32_t kPerPort = 16000;  // below the capacity: the main thread may fall far behind
    auto stream = std::make_unique<MidiStream>();
    std::mutex mutex;
    std::condition_variable woken;
    int wakeUps = 0;
    stream->post = [&](int, intptr_t, intptr_t) {
        {
            std::lock_guard lock(mutex);
            ++wakeUps;
        }
        woken.notify_one();
    };
    stream->started = true;
    auto produce = [&stream](int port) {
        for (uint32_t i = 0; i < kPerPort; ++i) {
            const unsigned char bytes[3] = {static_cast<unsigned char>(0xB0 + port), static_cast<unsigned char>(i & 0x7F),
                                            static_cast<unsigned char>((i >> 7) & 0x7F)};
            ReceiveMidiBytes(*stream, port, bytes, 3);
            if (i % 1024 == 0) std::this_thread::yield();
        }
    };
    std::thread first(produce, 0);
    std::thread second(produce, 1);

    std::array<uint32_t, 2> next{0, 0};
    bool inOrder = true;
    while (next[0] + next[1] < 2 * kPerPort) {
        {
            std::unique_lock lock(mutex);
            if (!woken.wait_for(lock, 10s, [&] { return wakeUps > 0; })) break;
            --wakeUps;
        }
        uint32_t message = 0;
        while (PopMidiMessage(*stream, message)) {
            const auto port = (message & 0xFF) - 0xB0;
            const uint32_t value = ((message >> 8) & 0x7F) | (((message >> 16) & 0x7F) << 7);
            inOrder = inOrder && port < 2 && value == next[port];
            if (port < 2) ++next[port];
        }
    }
    first.join();
    second.join();
    EXPECT_EQ(next[0], kPerPort);
    EXPECT_EQ(next[1], kPerPort);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(stream->dropped.load(), 0);
}

}  // namespace
}  // namespace morsello
