// The waveform overview: each column's extremes over all channels, column edges, short sounds.
#include <gtest/gtest.h>

#include <vector>

#include "soundfile/sound_overview.h"

namespace morsello {
namespace {

TEST(SoundOverview, EachColumnHoldsTheExtremesOfItsFramesOverBothChannels) {
    // 8 stereo frames in 4 columns of 2 frames; the right channel carries each column's extreme.
    const std::vector<int16_t> samples = {1, 2, 3, -4,  -5, 6, 7, 8,  0, 0, 0, 0,  32767, -32768, 9, 9};
    const std::vector<OverviewColumn> o = ComputeOverview(samples, 8, 2, 4);
    ASSERT_EQ(o.size(), 4u);
    const OverviewColumn expected[] = {{-4, 3}, {-5, 8}, {0, 0}, {-32768, 32767}};
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(o[c].low, expected[c].low) << c;
        EXPECT_EQ(o[c].high, expected[c].high) << c;
    }
}

TEST(SoundOverview, ColumnsSplitUnevenLengthsWithoutLosingAFrame) {
    // 10 mono frames in 3 columns: frames 0-2, 3-5, 6-9; the peak in the last frame is kept.
    std::vector<int16_t> samples(10, 0);
    samples[2] = -7;
    samples[3] = 5;
    samples[9] = 100;
    const std::vector<OverviewColumn> o = ComputeOverview(samples, 10, 1, 3);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].low, -7);
    EXPECT_EQ(o[1].high, 5);
    EXPECT_EQ(o[2].high, 100);
}

TEST(SoundOverview, ShortEmptyAndOverstatedSounds) {
    const std::vector<int16_t> three = {4, -4, 2};
    EXPECT_EQ(ComputeOverview(three, 3, 1, 2048).size(), 3u);  // one column per frame
    EXPECT_TRUE(ComputeOverview(three, 0, 1).empty());
    EXPECT_TRUE(ComputeOverview({}, 100, 2).empty());
    // More frames claimed than held: only the samples there are read.
    EXPECT_EQ(ComputeOverview(three, 1000, 1, 2048).size(), 3u);
}

}  // namespace
}  // namespace morsello
