// Worked values of the engine tables, the random generator and the start-up source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/fixed_point.h"
#include "support/engine_fixture.h"

namespace morsello {
namespace {

// Pins exact numbers for the lookup tables, the random generator, the source selected at start-up
// and the fixed-point helpers. The table tests build their own tables, while the generator and
// source tests read a freshly constructed fixture without starting it. Changing a rounding step or
// the seed shows up here as a changed literal.
TEST(EngineTables, WorkedValues) {
    EngineTables tables;
    BuildEngineTables(tables);
    EXPECT_EQ(tables.envelope[0], 0);
    EXPECT_EQ(tables.envelope[28], 0);
    EXPECT_EQ(tables.envelope[29], 1);
    EXPECT_EQ(tables.envelope[4096], 16383);
    EXPECT_EQ(tables.envelope[8163], 32766);
    EXPECT_EQ(tables.envelope[8164], 32767);
    EXPECT_EQ(tables.envelope[8191], 32767);
    EXPECT_EQ(tables.pan[0], 0);
    EXPECT_EQ(tables.pan[4096], 23169);
    EXPECT_EQ(tables.pan[8191], 32766);
    EXPECT_EQ(tables.pan[8192], 32766);
    EXPECT_EQ(tables.panCentre, 23169);
    EXPECT_EQ(tables.testTone[1], 628);
    EXPECT_EQ(tables.testTone[8192], 0);
    EXPECT_EQ(tables.testTone[8193], 0);
    const auto [lo, hi] = std::minmax_element(tables.testTone.begin(), tables.testTone.end());
    EXPECT_EQ(*lo, -32766);
    EXPECT_EQ(*hi, 32766);
}

TEST(EngineTables, EnvelopeRisesMonotonically) {
    EngineTables tables;
    BuildEngineTables(tables);
    // Equal neighbours pass, which the flat ends need: with entries 0 and 28 both 0, sortedness
    // forces everything between them to 0 as well.
    EXPECT_TRUE(std::is_sorted(tables.envelope.begin(), tables.envelope.end()));
}

TEST(NextRandom, FirstDrawsAfterStartUp) {
    testing::EngineFixture f;
    EXPECT_EQ(NextRandom(f.engine()), 3362402711u);
    // Both functions advance the same state, so these values hold only in this order.
    EXPECT_EQ(NextRandomSigned(f.engine()), -1856724470);
    EXPECT_EQ(NextRandomSigned(f.engine()), 692398561);
}

TEST(StartUp, SourceIsTheTestTone) {
    testing::EngineFixture f;
    const SourceSound& s = f.engine().source;
    EXPECT_TRUE(IsTestTone(s, f.engine().tables));
    EXPECT_EQ(s.frames, 8192);
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.channelSelect, 0);
    // One pass through the sound is 2^28 phase units: 2^28 / 8192 = 32768.
    EXPECT_EQ(s.unitsPerFrame, 32768);
    EXPECT_EQ(s.unitsPerFrameF, 32768.0f);
    ASSERT_EQ(s.amptable.size(), 8192u);
    // all_of is true for an empty table, so the size assertion above is what gives this check its
    // force.
    EXPECT_TRUE(std::all_of(s.amptable.begin(), s.amptable.end(), [](int16_t e) { return e == 16384; }));
    // 44100 is bytes per second here: 22050 frames of 2 bytes.
    EXPECT_EQ(s.format, (WaveFormat{1, 1, 22050, 44100, 2, 16, 0}));
    EXPECT_EQ(f.instrument->outputFormat, s.format);
}

TEST(SelectTestTone, PartialResetKeepsTheLoadedLoudness) {
    testing::EngineFixture f;
    SourceSound& s = f.engine().source;
    s.loadedSamples.assign(1000, 7);
    // Taken after assign(), which may reallocate and invalidate an earlier pointer. The 1000
    // samples hold 998 frames plus two extra entries, as the test tone has at 8192 and 8193.
    s.samples = s.loadedSamples.data();
    s.frames = 998;
    s.unitsPerFrame = 268973;
    s.amptable.assign(9, 1234);
    s.format.samplesPerSecond = 44100;

    // Passing false keeps the loaded sound's phase step, 2^28 / 998 = 268973, and its loudness
    // table.
    SelectTestTone(f.engine(), f.instrument->outputFormat, false);
    EXPECT_TRUE(IsTestTone(s, f.engine().tables));
    EXPECT_EQ(s.unitsPerFrame, 268973);
    EXPECT_EQ(s.amptable, std::vector<int16_t>(9, 1234));
    EXPECT_EQ(s.format.samplesPerSecond, 22050u);

    SelectTestTone(f.engine(), f.instrument->outputFormat, true);
    EXPECT_EQ(s.unitsPerFrame, 32768);
    EXPECT_EQ(s.amptable, std::vector<int16_t>(8192, 16384));
}

TEST(FixedPoint, TruncationHasADefinedResultForEveryInput) {
    struct Case { double in; int32_t out; };
    const Case cases[] = {
        {2.9, 2}, {-2.9, -2}, {-16383.5, -16383}, {2147483647.0, 2147483647}, {-2147483648.0, INT32_MIN},
        {2147483648.0, INT32_MIN}, {-2147483649.0, INT32_MIN}, {std::nan(""), INT32_MIN}, {1e300, INT32_MIN},
    };
    // A plain cast is undefined for NaN and out-of-range doubles; T gives INT32_MIN for them and
    // otherwise truncates towards zero.
    for (const Case& c : cases) EXPECT_EQ(T(c.in), c.out) << c.in;
    EXPECT_EQ(WrapAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(WrapSub(INT32_MIN, 1), INT32_MAX);
}

}  // namespace
}  // namespace morsello
