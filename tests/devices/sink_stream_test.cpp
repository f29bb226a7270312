// The audio callback's copying without a device: buffers played whole and in order across any
// callback size, one buffer-done each, silence and underruns, reset, and rate conversion's pace.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "output/sink_stream.h"
#include "output/wave_out.h"

namespace morsello {
namespace {

// Drives the audio callback's code by hand: tests queue buffers, ask for device frames and compare
// the samples, the buffer-done posts and the counters with exact expectations. The fixture plays
// both sides, with Write as the producer and Play as the device's callback. All of it runs on the
// test's own thread, so the results do not depend on timing.
struct Post {
    int message;
    intptr_t k;
    intptr_t generation;
    bool operator==(const Post&) const = default;
};

// A stream with its posts recorded; buffers are numbered from 1 and hold consecutive values.
struct StreamFixture {
    SinkStream stream;
    std::vector<Post> posts;
    // The queue holds bare pointers into these. Growing the outer vector moves the inner ones but
    // leaves their samples in place, so queued pointers stay valid.
    std::vector<std::vector<int16_t>> buffers;

    explicit StreamFixture(int32_t channels = 1, int32_t deviceChannels = 1, int32_t inputRate = 22050,
                           int32_t outputRate = 22050) {
        // The 5 is the generation that ReturnedBuffers expects back in each post. The callback
        // captures this, so a fixture must not be copied or moved.
        const std::string error = PrepareSinkStream(
            stream, channels, deviceChannels, inputRate, outputRate, 5,
            [this](int message, intptr_t k, intptr_t generation) { posts.push_back({message, k, generation}); });
        EXPECT_EQ(error, "");
    }

    // Values count up per sample, not per frame: in stereo, two frames from 1 are 1, 2, 3, 4.
    void Write(int32_t k, int32_t frames, int16_t first) {
        buffers.emplace_back(static_cast<size_t>(frames * stream.channels));
        std::iota(buffers.back().begin(), buffers.back().end(), first);
        ASSERT_TRUE(PushItem(stream.queue, QueuedBuffer{k, buffers.back().data(), frames}));
    }

    std::vector<int16_t> Play(int32_t frames) {
        // Filled with -1 so that a sample PlayInto leaves untouched differs from silence, which is
        // 0.
        std::vector<int16_t> out(static_cast<size_t>(frames * stream.deviceChannels), -1);
        PlayInto(stream, out.data(), frames);
        return out;
    }

    std::vector<intptr_t> ReturnedBuffers() const {
        std::vector<intptr_t> ks;
        for (const Post& post : posts) {
            EXPECT_EQ(post.message, kBufferDoneMessage);
            EXPECT_EQ(post.generation, 5);
            ks.push_back(post.k);
        }
        return ks;
    }
};

std::vector<int16_t> Range(int16_t first, int16_t count) {
    std::vector<int16_t> values(static_cast<size_t>(count));
    std::iota(values.begin(), values.end(), first);
    return values;
}

TEST(SinkStream, BuffersPlayWholeAndInOrderAcrossCallbacksOfAnySize) {
    // With 15 frames queued in fives, these sizes fall inside a buffer, match one, straddle a
    // boundary, or exceed all that is queued.
    for (const int32_t callbackFrames : {1, 3, 5, 7, 16, 2000}) {
        StreamFixture f;
        f.Write(1, 5, 100);
        f.Write(2, 5, 105);
        f.Write(3, 5, 110);
        std::vector<int16_t> played;
        std::vector<size_t> returnedAt;  // frames played when each buffer came back
        while (played.size() < 15) {
            const std::vector<int16_t> out = f.Play(callbackFrames);
            played.insert(played.end(), out.begin(), out.end());
            while (returnedAt.size() < f.posts.size()) returnedAt.push_back(played.size());
        }
        // Cuts the silence behind the last buffer: callbacks of 7 frames play 21 before the loop
        // ends.
        played.resize(15);
        EXPECT_EQ(played, Range(100, 15)) << callbackFrames;
        EXPECT_EQ(f.ReturnedBuffers(), (std::vector<intptr_t>{1, 2, 3})) << callbackFrames;
        // Each comes back in the callback that used up its last frame, not before.
        for (size_t i = 0; i < returnedAt.size(); ++i) {
            // With callbacks of 7 the buffers end at 5, 10 and 15 and come back at 7, 14 and 21,
            // each less than one callback later.
            const size_t end = 5 * (i + 1);
            EXPECT_GE(returnedAt[i], end) << callbackFrames;
            EXPECT_LT(returnedAt[i], end + static_cast<size_t>(callbackFrames)) << callbackFrames;
        }
    }
}

TEST(SinkStream, AMonoBufferSoundsOnBothChannelsOfAStereoDevice) {
    StreamFixture f(1, 2);
    f.Write(1, 3, 7);
    EXPECT_EQ(f.Play(3), (std::vector<int16_t>{7, 7, 8, 8, 9, 9}));
}

TEST(SinkStream, StereoBuffersKeepTheirChannels) {
    StreamFixture f(2, 2);
    f.Write(1, 2, 1);
    // Swapped channels would give 2, 1, 4, 3.
    EXPECT_EQ(f.Play(2), (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST(SinkStream, SilenceBeforeTheFirstBufferIsNoUnderrunButRunningDryLaterIs) {
    StreamFixture f;
    EXPECT_EQ(f.Play(4), std::vector<int16_t>(4, 0));
    EXPECT_EQ(f.stream.underruns.load(), 0);

    f.Write(1, 2, 50);
    // Two of the four frames are there and the rest is silence. The count goes up by one for the
    // callback, not by one per missing frame.
    EXPECT_EQ(f.Play(4), (std::vector<int16_t>{50, 51, 0, 0}));
    EXPECT_EQ(f.stream.underruns.load(), 1);
    f.Play(4);
    EXPECT_EQ(f.stream.underruns.load(), 2);

    // A reset starts afresh: silence before the next buffer does not count.
    TakeConsumer(f.stream, ConsumerRole::Main);
    // The queue is emptied only while the consumer role is held; without the release after it,
    // later callbacks would get nothing from the queue.
    ReturnQueuedBuffers(f.stream);
    ReleaseConsumer(f.stream);
    f.Play(4);
    EXPECT_EQ(f.stream.underruns.load(), 2);
}

TEST(SinkStream, ResetReturnsEveryQueuedBufferInOrderAndTheNextStartsFromItsBeginning) {
    StreamFixture f;
    f.Write(4, 5, 0);
    f.Write(5, 5, 10);
    f.Write(6, 5, 20);
    // Seven frames are the 5 of buffer 4 and 2 of buffer 5.
    f.Play(7);  // buffer 4 done, buffer 5 partly played
    TakeConsumer(f.stream, ConsumerRole::Main);
    ReturnQueuedBuffers(f.stream);
    ReleaseConsumer(f.stream);
    // Buffer 4 was posted by the callback, 5 and 6 by the reset, and none twice.
    EXPECT_EQ(f.ReturnedBuffers(), (std::vector<intptr_t>{4, 5, 6}));

    f.Write(7, 5, 30);
    // Had the position inside buffer 5 survived the reset, this would begin at 32.
    EXPECT_EQ(f.Play(5), Range(30, 5));
}

TEST(SinkStream, NothingIsTakenWhileAnotherHolderHasTheQueueOrTheStreamIsLost) {
    StreamFixture f;
    f.Write(1, 4, 1);
    TakeConsumer(f.stream, ConsumerRole::Main);
    // The callback does not wait for the role, which this same thread holds: it plays silence and
    // leaves the buffer queued.
    EXPECT_EQ(f.Play(4), std::vector<int16_t>(4, 0));
    ReleaseConsumer(f.stream);
    EXPECT_TRUE(f.posts.empty());

    f.stream.lost = true;
    EXPECT_EQ(f.Play(4), std::vector<int16_t>(4, 0));
    EXPECT_TRUE(f.posts.empty());
    // Both callbacks count, the one shut out and the one on a lost stream.
    EXPECT_EQ(f.stream.heartbeat.load(), 2u);
}

// Converting 22050 to 48000 frames per second: the device gets 48000/22050 frames per buffer
// frame, the buffer-done pace stays that of the buffers, and a slow sine stays smooth.
TEST(SinkStream, ConversionKeepsTheBuffersPaceAndASineSmooth) {
    constexpr int32_t kFrames = 2048;
    constexpr double kRatio = 48000.0 / 22050.0;
    constexpr double kAmplitude = 12000.0;
    constexpr double kStep = 2.0 * M_PI * 100.0 / 22050.0;  // 100 Hz
    SinkStream stream;
    int returned = 0;
    ASSERT_EQ(PrepareSinkStream(stream, 1, 2, 22050, 48000, 1, [&](int, intptr_t, intptr_t) { ++returned; }), "");
    std::vector<std::vector<int16_t>> buffers(8, std::vector<int16_t>(kFrames));
    for (int32_t b = 0; b < 8; ++b) {
        // The phase runs on across buffers, from 0 to 16383 in all, so a jump in the output cannot
        // come from the input.
        for (int32_t i = 0; i < kFrames; ++i)
            buffers[b][i] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(kStep * (b * kFrames + i))));
        ASSERT_TRUE(PushItem(stream.queue, QueuedBuffer{b + 1, buffers[b].data(), kFrames}));
    }

    std::vector<float> out(2 * 256);
    std::vector<float> left;
    // The 8 buffers hold 16384 frames, 2272 more than these callbacks use, so the stream must not
    // run dry.
    for (int callback = 0; callback < 120; ++callback) {  // 30720 device frames = 14112 buffer frames
        PlayInto(stream, out.data(), 256);
        for (size_t i = 0; i < 256; ++i) {
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
            left.push_back(out[2 * i]);
        }
    }
    const double consumed = 120 * 256 / kRatio;
    // 14112 / 2048 is about 6.89, so 6 or 7 returned buffers pass.
    EXPECT_NEAR(returned, consumed / kFrames, 1.0);
    EXPECT_EQ(stream.underruns.load(), 0);

    // A sine changes at most by its amplitude times the phase step, here 12000 * 0.01309 / 32768,
    // about 0.0048 per device frame. Half as much again is allowed, about 0.0072.
    const double maxStep = 1.5 * kAmplitude * (2.0 * M_PI * 100.0 / 48000.0) / 32768.0;
    double peak = 0.0;
    for (size_t i = 200; i + 1 < left.size(); ++i) {
        ASSERT_LE(std::fabs(left[i + 1] - left[i]), maxStep) << "jump at " << i;
        peak = std::max(peak, static_cast<double>(std::fabs(left[i])));
    }
    // About 0.366: the smoothness check alone would also pass for an output that is too quiet or
    // silent.
    EXPECT_NEAR(peak, kAmplitude / 32768.0, 0.01);
}

}  // namespace
}  // namespace morsello
