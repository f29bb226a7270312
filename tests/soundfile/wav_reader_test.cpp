// Loading WAV files: chunk walking, phase scales, guard tail, refusals and the loudness table.
#include "soundfile/wav_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/special_files.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

using testing::Bytes;
using testing::Chunk;
using testing::FormatChunk;
using testing::FormatFields;
using testing::PcmBytes;
using testing::PcmWav;
using testing::Riff;

// Interleaved samples whose first two are -7 and -4, so the guard samples show truncation
// toward zero ((-7 + 0) / 2 = -3, (-3 + -4) / 2 = -3 where flooring would give -4).
std::vector<int16_t> Pattern(std::size_t count) {
    // Callers pass at least 1, since the first element is written unconditionally. 7919 is odd, so
    // the factor shares no divisor with 65536 and no generated value repeats within 65536 samples;
    // a shifted or swapped stretch of data therefore shows up in a comparison.
    std::vector<int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The remainder is turned into an int before the subtraction, because an unsigned size
        // would wrap below zero. It lies in 0..65535, so the result fills the int16_t range: i = 2
        // gives 15838 - 32768 = -16930.
        samples[i] = static_cast<int16_t>(static_cast<int>(i * 7919 % 65536) - 32768);
    }
    samples[0] = -7;
    // A one-frame mono sound has no second sample to overwrite.
    if (count > 1) samples[1] = -4;
    return samples;
}

// Starts each test from an initialised engine playing the test tone, the state a refused load has
// to return to. A test that needs another output format sets it in its body, after SetUp.
class WavReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGrainEngine(*engine);
        SelectTestTone(*engine, outputFormat, true);
    }

    int Load(const std::string& path) { return LoadSoundfile(*engine, outputFormat, seam, path); }
    // Reuses one file name, so a second call within a test replaces the sound on disk as well as
    // the one in the engine.
    int LoadBytes(const Bytes& bytes) { return Load(dir.Write("sound.wav", bytes)); }
    const SourceSound& source() const { return engine->source; }

    std::unique_ptr<GrainEngine> engine = std::make_unique<GrainEngine>();
    WaveFormat outputFormat;
    testing::FakePlatform platform;
    // Initialised from platform, so it has to stay declared below it: members are built in the
    // order of declaration.
    PlatformSeam seam = platform.Seam();
    testing::TempDir dir;
};

// What a load should derive from a sound's length and channel count. S is 2^28 / frames with the
// fraction dropped. H lies above S by half the channel count, rounded down, in the rows used here:
// 0 for mono, 1 for stereo, 2 for four channels.
struct Layout {
    int32_t frames;
    uint16_t channels;
    int32_t unitsPerFrame;  // S
    float unitsPerFrameF;   // H
    int32_t channelSelect;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Layout.
// Without it a failing case would be reported as raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.frames << " frames x " << layout.channels << " channels";
}

class WavLayoutTest : public WavReaderTest, public ::testing::WithParamInterface<Layout> {};

// Checks the derived fields first, then the sample block in two parts: the data must be unchanged,
// and the tail must hold zeros except for the guard samples.
TEST_P(WavLayoutTest, DataIsKeptAndFollowedByZeroedTailWithGuardSamples) {
    const Layout want = GetParam();
    // Counted in interleaved samples, not frames: 3000 frames of four channels end at 12000.
    const std::size_t end = std::size_t{want.channels} * static_cast<std::size_t>(want.frames);
    const std::vector<int16_t> data = Pattern(end);
    ASSERT_EQ(LoadBytes(PcmWav(data, {.channels = want.channels})), 1);
    EXPECT_TRUE(platform.messages.empty());

    EXPECT_EQ(source().frames, want.frames);
    EXPECT_EQ(source().channels, want.channels);
    EXPECT_EQ(source().channelSelect, want.channelSelect);
    EXPECT_EQ(source().unitsPerFrame, want.unitsPerFrame);
    // Exact comparison works for these floats because each expected value is a whole number that a
    // float holds without rounding.
    EXPECT_EQ(source().unitsPerFrameF, want.unitsPerFrameF);
    // One entry per full 100 frames: 44100 frames give 441, 3000 give 30, and a single frame gives
    // none.
    EXPECT_EQ(source().amptable.size(), static_cast<std::size_t>(want.frames / 100));
    EXPECT_EQ(source().format, (WaveFormat{1, want.channels, 44100, 44100u * 2 * want.channels,
                                           static_cast<uint16_t>(2 * want.channels), 16, 0}));

    // The block: data, then two frames.
    const std::vector<int16_t>& block = source().loadedSamples;
    // The source reads through a pointer into its own vector, so whatever reallocates the vector
    // has to set the pointer again.
    ASSERT_EQ(source().samples, block.data());
    const std::size_t tail = std::size_t{want.channels} * 2;
    // Must stop the test on a mismatch, because the iterators below reach up to end and beyond.
    ASSERT_EQ(block.size(), end + tail);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin()));

    // The guards sit at the second and, for stereo, the third tail sample, whatever the frame
    // size. Mono expects {0, -3}, stereo {0, -3, -3, 0}, and four channels -3 in the second of
    // eight places.
    std::vector<int16_t> expectedTail(tail, 0);
    expectedTail[1] = -3;
    if (want.channels == 2) expectedTail[2] = -3;
    EXPECT_EQ(std::vector<int16_t>(block.begin() + static_cast<std::ptrdiff_t>(end), block.end()), expectedTail);
}

// 2^28 / 44100 is 6086.97, so S is 6086, while 65536 frames divide the range exactly into 4096. A
// single frame takes the whole range of 2^28 and tests the guard with no second sample to draw on.
INSTANTIATE_TEST_SUITE_P(WavReader, WavLayoutTest,
                         ::testing::Values(Layout{44100, 1, 6086, 6086.0f, 1},
                                           Layout{44100, 2, 6086, 6087.0f, 3},
                                           Layout{65536, 1, 4096, 4096.0f, 1},
                                           Layout{3000, 4, 89478, 89480.0f, 1},
                                           Layout{1, 1, 1 << 28, 268435456.0f, 1}));

// The ratio is output rate over source rate, scaled by 2048 and truncated from 2229.1. The second
// check makes sure that a load reads the output format without replacing it by the file's own
// rate.
TEST_F(WavReaderTest, RateRatioFollowsTheOutputFormatRecord) {
    outputFormat.samplesPerSecond = 48000;
    ASSERT_EQ(LoadBytes(PcmWav(Pattern(500))), 1);
    EXPECT_EQ(engine->rateRatio, 2229);  // 48000 * 2048 / 44100
    EXPECT_EQ(outputFormat.samplesPerSecond, 48000u);
}

TEST_F(WavReaderTest, ALoadReplacesTheLoudnessTableOfTheFullReset) {
    ASSERT_EQ(LoadBytes(PcmWav(std::vector<int16_t>(99, 1000))), 1);
    EXPECT_TRUE(source().amptable.empty());  // fewer than 100 frames: nothing to measure
}

struct GoodFile {
    const char* name;
    Bytes bytes;
    int32_t frames;
};

void PrintTo(const GoodFile& file, std::ostream* out) { *out << file.name; }

class WavChunkTest : public WavReaderTest, public ::testing::WithParamInterface<GoodFile> {};

// Only as many samples as there are frames are compared, which for the stereo case is the first
// half of the data. In the padded case these are the first four consecutive samples of the file.
TEST_P(WavChunkTest, Loads) {
    const GoodFile& file = GetParam();
    // The box text is added to the failure output to tell why a load was refused; the vector is
    // empty when no box was shown.
    ASSERT_EQ(LoadBytes(file.bytes), 1) << (platform.messages.empty() ? "" : platform.messages[0].text);
    EXPECT_EQ(source().frames, file.frames);
    const std::vector<int16_t> data = Pattern(static_cast<std::size_t>(file.frames));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), source().samples));
}

const Bytes kData = PcmBytes(Pattern(8));

// Frames are data bytes divided by block align, rounded down: 9 stereo samples are 18 bytes, so 4
// frames. An odd chunk is followed by a pad byte outside its declared size; a walk that ignored it
// would read the next header one byte off. The names become part of the test names, so they must
// be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    WavReader, WavChunkTest,
    ::testing::Values(
        GoodFile{"ListChunkBeforeData",
                 Riff({FormatChunk({}), Chunk("LIST", Bytes(26, 'x')), Chunk("data", kData)}), 8},
        GoodFile{"OddChunkAndItsPadByte",
                 Riff({FormatChunk({}), Chunk("junk", Bytes(3, 0xFF)), Chunk("data", kData)}), 8},
        GoodFile{"FormatWithExtraSize", Riff({FormatChunk({.extra = 2}), Chunk("data", kData)}), 8},
        GoodFile{"OddFormatChunk", Riff({FormatChunk({.extra = 1}), Chunk("data", kData)}), 8},
        GoodFile{"PartialLastFrame", Riff({FormatChunk({.channels = 2}), Chunk("data", PcmBytes(Pattern(9)))}), 4},
        GoodFile{"PaddedFrames", Riff({FormatChunk({.blockAlign = 4}), Chunk("data", kData)}), 4},
        GoodFile{"HighestSourceRate", Riff({FormatChunk({.rate = 16384000}), Chunk("data", kData)}), 8}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused input and the exact text of its box.
struct BadFile {
    const char* name;
    Bytes bytes;
    const char* message;  // %s stands for the path
    // When false nothing is written and the path leads into a folder that does not exist, so
    // opening itself fails.
    bool create = true;
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class WavFailureTest : public WavReaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(WavFailureTest, ShowsOneBoxAndRestoresTheTestTone) {
    const BadFile& file = GetParam();
    // A sound loaded before, so that the full reset has something to undo.
    ASSERT_EQ(LoadBytes(PcmWav(Pattern(2 * 3000), {.channels = 2, .rate = 48000})), 1);
    // Set to something other than the test tone's format, because a successful load leaves the
    // record alone and the last check would otherwise pass without any reset.
    outputFormat = WaveFormat{1, 2, 44100, 176400, 4, 16, 0};
    const std::string path =
        file.create ? dir.Write("bad.wav", file.bytes) : (dir.path / "missing" / "bad.wav").string();

    EXPECT_EQ(Load(path), 0);
    // Also proves that the earlier good load showed no box, since the messages are not cleared in
    // between.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Soundfile error");
    std::string text = file.message;
    // Messages without the placeholder are compared as they stand.
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    EXPECT_EQ(platform.messages[0].text, text);
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);

    EXPECT_TRUE(IsTestTone(source(), engine->tables));
    EXPECT_TRUE(source().loadedSamples.empty());
    // The tone's numbers fit together: 8192 frames of 32768 units make exactly 2^28, the full
    // phase range.
    EXPECT_EQ(source().frames, 8192);
    EXPECT_EQ(source().channels, 1);
    EXPECT_EQ(source().unitsPerFrame, 32768);
    EXPECT_EQ(source().unitsPerFrameF, 32768.0f);
    // Unlike a loaded sound, the tone has one entry per frame instead of one per 100, all at the
    // flat level of 16384.
    EXPECT_EQ(source().amptable, std::vector<int16_t>(8192, 16384));
    EXPECT_EQ(source().format, kTestToneFormat);
    EXPECT_EQ(outputFormat, kTestToneFormat);
}

// Overwrites the identifiers at offsets 0, 8 and 12 and leaves the RIFF size at offset 4 as it
// was. Each argument has to be four characters long, or it would spill into the neighbouring
// field.
Bytes WithLead(std::string_view riff, std::string_view wave, std::string_view fmt) {
    Bytes bytes = PcmWav(Pattern(8));
    std::copy(riff.begin(), riff.end(), bytes.begin());
    std::copy(wave.begin(), wave.end(), bytes.begin() + 8);
    std::copy(fmt.begin(), fmt.end(), bytes.begin() + 12);
    return bytes;
}

// The sizes declared in the headers stay unchanged, so the bytes end earlier than they claim. With
// the 44-byte header, 19 stops one byte before the end of the format chunk's header, 30 inside the
// format fields and 40 halfway through the data chunk's header.
Bytes Truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Skips the 8-byte chunk header and keeps 14 of the 16 format bytes, so the bits-per-sample field
// is missing. Chunk then declares 14, making the chunk short but consistent.
Bytes ShortFormat() {
    const Bytes full = FormatChunk({});
    const Bytes payload(full.begin() + 8, full.begin() + 8 + 14);
    return Riff({Chunk("fmt ", payload), Chunk("data", kData)});
}

// Declares one size and stores another, so a refusal of gigabytes can be tested with a file of a
// few bytes.
Bytes DataOnly(const FormatFields& format, uint32_t declaredSize, std::size_t actualBytes) {
    return Riff({FormatChunk(format), Chunk("data", Bytes(actualBytes, 0x11), declaredSize)});
}

// Where an input breaks two rules, the expected text fixes the order of the checks: a 32-bit float
// file is refused for its bits, not its tag. Limits are tested one step beyond: 16384001 is one
// above the highest accepted rate, and (2^29 + 2) / 2 is 2^28 + 1 frames. The last case has only
// 65537 frames, so the frame limit alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    WavReader, WavFailureTest,
    ::testing::Values(
        BadFile{"Unopenable", {}, "Error: Could not open %s", false},
        BadFile{"ShorterThanTheLead", Truncated(PcmWav(Pattern(8)), 19), "Error: %s is not a WAV file"},
        BadFile{"NotRiff", WithLead("RIFX", "WAVE", "fmt "), "Error: %s is not a WAV file"},
        BadFile{"NotWave", WithLead("RIFF", "AVI ", "fmt "), "Error: %s is not a WAV file"},
        BadFile{"FormatNotFirst", Riff({Chunk("LIST", Bytes(4, 'x')), FormatChunk({}), Chunk("data", kData)}),
                "Error: %s is not a WAV file"},
        BadFile{"EndsInsideTheFormat", Truncated(PcmWav(Pattern(8)), 30), "Error: %s is not a WAV file"},
        BadFile{"ShortFormatChunk", ShortFormat(), "Error: Format block too short"},
        BadFile{"EightBit", PcmWav(Pattern(8), {.bits = 8, .blockAlign = 1}),
                "Error: Only 16-bit sound files supported"},
        BadFile{"FloatBitsBeforeTag", PcmWav(Pattern(8), {.formatTag = 3, .bits = 32, .blockAlign = 4}),
                "Error: Only 16-bit sound files supported"},
        BadFile{"SixteenBitNotPcm", PcmWav(Pattern(8), {.formatTag = 0xFFFE}), "Error: Unsupported wave file type"},
        BadFile{"BlockAlignZero", PcmWav(Pattern(8), {.blockAlign = 0}), "Error: Invalid block align"},
        BadFile{"BlockAlignBelowTwoPerChannel", PcmWav(Pattern(8), {.channels = 2, .blockAlign = 2}),
                "Error: Invalid block align"},
        BadFile{"NoChannels", PcmWav(Pattern(8), {.channels = 0, .blockAlign = 2}), "Error: Invalid block align"},
        BadFile{"RateZero", PcmWav(Pattern(8), {.rate = 0}), "Error: Unsupported sample rate"},
        BadFile{"RateTooHigh", PcmWav(Pattern(8), {.rate = 16384001}), "Error: Unsupported sample rate"},
        BadFile{"NoDataChunk", Riff({FormatChunk({}), Chunk("LIST", Bytes(4, 'x'))}),
                "Error: Could not find sound data block"},
        BadFile{"DataHeaderCutShort", Truncated(PcmWav(Pattern(8)), 40), "Error: Could not find sound data block"},
        BadFile{"ChunkRunsPastTheEnd",
                Riff({FormatChunk({}), Chunk("LIST", Bytes(4, 'x'), 1000), Chunk("data", kData)}),
                "Error: Could not find sound data block"},
        BadFile{"EmptyData", Riff({FormatChunk({}), Chunk("data", {})}), "Error: Empty data block"},
        BadFile{"LessThanAFrame", Riff({FormatChunk({.channels = 2}), Chunk("data", Bytes(3, 1))}),
                "Error: Empty data block"},
        BadFile{"TruncatedData", DataOnly({}, 1000, 10), "Error reading data from %s"},
        BadFile{"MoreThanTwoTo28Frames", DataOnly({}, (1u << 29) + 2, 10),
                "Memory allocation error - sound file too large"},
        BadFile{"BlockBeyond32Bits", DataOnly({.blockAlign = 65534}, 0xFFFF0000u, 10),
                "Memory allocation error - sound file too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO would block the load, /dev/zero would be read without end; a symlink to a WAV file loads.
TEST_F(WavReaderTest, WhatIsNotARegularFileIsNotAWavFile) {
    testing::SpecialFiles special;
    for (const testing::SpecialFile& f : special.files) {
        SCOPED_TRACE(f.name);
        // Cleared in each round so that the count of one below refers to this path alone.
        platform.messages.clear();
        // A real sound goes in first; otherwise the test tone found at the end of the round could
        // simply be the one from SetUp.
        ASSERT_EQ(LoadBytes(PcmWav(Pattern(500))), 1);
        EXPECT_EQ(Load(f.path), 0);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].title, "Soundfile error");
        EXPECT_EQ(platform.messages[0].text, "Error: " + f.path + " is not a WAV file");
        EXPECT_TRUE(IsTestTone(source(), engine->tables));
    }
    const std::string file = dir.Write("real.wav", PcmWav(Pattern(500)));
    std::filesystem::create_symlink(file, dir.path / "link.wav");
    EXPECT_EQ(Load((dir.path / "link.wav").string()), 1);
    EXPECT_EQ(source().frames, 500);
}

// Loudness tables built directly on a source in memory.
SourceSound MakeSound(const std::vector<int16_t>& samples, int16_t channels, uint32_t rate) {
    // Fills just what the loudness measurement is given here: samples, channel count, frame count
    // and rate.
    SourceSound sound;
    sound.loadedSamples = samples;
    // Points into the sound's own vector. Moving the vector keeps its buffer, but a memberwise
    // copy of the sound would still point into the first one's.
    sound.samples = sound.loadedSamples.data();
    sound.channels = channels;
    sound.frames = static_cast<int32_t>(samples.size() / static_cast<std::size_t>(channels));
    sound.format.samplesPerSecond = rate;
    return sound;
}

std::vector<int16_t> Amptable(const std::vector<int16_t>& samples, int16_t channels = 1, uint32_t rate = 44100) {
    SourceSound sound = MakeSound(samples, channels, rate);
    std::string message;
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_EQ(BuildAmptable(sound, message), 1);
    EXPECT_TRUE(message.empty());
    return sound.amptable;
}

// Holds for measured tables only: flat ones peak at 16384 and silent ones at 0. The peak may fall
// one short of 32767. The last entry is no measurement but the mean of the first and the last
// measured one, so that the table runs smoothly from its end back to its start.
void ExpectScaledAndJoined(const std::vector<int16_t>& table) {
    ASSERT_GE(table.size(), 20u);
    const int16_t peak = *std::max_element(table.begin(), table.end());
    EXPECT_TRUE(peak == 32767 || peak == 32766) << peak;
    EXPECT_GE(*std::min_element(table.begin(), table.end()), 0);
    EXPECT_EQ(table.back(), (table[0] + table[table.size() - 2]) / 2);
}

TEST(BuildAmptable, SoundsOfFewerThanTwentyBlocksAreFlat) {
    // 1999 frames hold 19 full blocks, one below the least that is measured. The stereo line has
    // twice the samples but the same frames, so it shows that blocks are counted in frames.
    EXPECT_EQ(Amptable(Pattern(1999)), std::vector<int16_t>(19, 16384));
    EXPECT_EQ(Amptable(Pattern(2 * 1999), 2), std::vector<int16_t>(19, 16384));
    EXPECT_TRUE(Amptable(Pattern(99)).empty());
}

TEST(BuildAmptable, TwentyBlocksAreMeasured) {
    const std::vector<int16_t> table = Amptable(Pattern(2000));
    ASSERT_EQ(table.size(), 20u);
    EXPECT_NE(table, std::vector<int16_t>(20, 16384));
    ExpectScaledAndJoined(table);
}

TEST(BuildAmptable, SilenceGivesZeros) {
    // Silence has no peak to scale to and stays at zero, rather than becoming flat like a sound
    // that is too short.
    EXPECT_EQ(Amptable(std::vector<int16_t>(4599, 0)), std::vector<int16_t>(45, 0));
}

TEST(BuildAmptable, LoudPartsGetLargerEntries) {
    // 60 quiet blocks, long enough for the loud state of the warm-up to die away, then 20 loud
    // ones at eight times the amplitude.
    std::vector<int16_t> samples = Pattern(8000);
    for (std::size_t i = 0; i < 6000; ++i) samples[i] = static_cast<int16_t>(samples[i] / 8);
    const std::vector<int16_t> table = Amptable(samples);
    ExpectScaledAndJoined(table);
    // Entries follow amplitude, not energy, so an eighth of the amplitude should give about 4095;
    // the limit of 5461 leaves room for the varying signal. Entry 78 is the last measured one of
    // 80, as entry 79 is the joined mean.
    EXPECT_LT(table[55], 32767 / 6);
    EXPECT_GT(table[78], 32767 * 3 / 4);
}

// For a constant signal x the filter state after m steps from 0 is, in closed form,
// x^2 * c0 * (1 - c1^m) / (1 - c1). The warm-up runs 1900 steps, so block k ends after
// 2000 + 100k steps, and the loudest block is the last measured one, n - 2.
std::vector<int16_t> ConstantSignalTable(int32_t n, uint32_t rate) {
    // The coefficient of a one-pole low-pass with its corner at 10 Hz. c1 is the root below 1,
    // about 0.9986 at 44100 Hz, and a lower rate makes it smaller, so the filter rises in fewer
    // steps.
    const double b = 2.0 - std::cos(10.0 * 6.28318530718 / rate);
    const double c1 = static_cast<float>(b - std::sqrt(b * b - 1.0));
    // Leaves out x^2 * c0 / (1 - c1), which cancels when entries are divided by the loudest, so
    // the expected table does not depend on the amplitude. At 44100 Hz rise(0) is about 0.97.
    const auto rise = [&](int32_t k) { return std::sqrt(1.0 - std::pow(c1, 2000.0 + 100.0 * k)); };
    std::vector<int16_t> table(static_cast<std::size_t>(n));
    // Stops before the last entry, which is set afterwards from two finished ones; n therefore has
    // to be at least 2.
    for (int32_t k = 0; k + 1 < n; ++k) {
        table[static_cast<std::size_t>(k)] = static_cast<int16_t>(32767.0 * rise(k) / rise(n - 2));
    }
    table.back() = static_cast<int16_t>((table[0] + table[static_cast<std::size_t>(n - 2)]) / 2);
    return table;
}

TEST(BuildAmptable, ConstantSignalFollowsTheFilterRise) {
    for (const uint32_t rate : {22050u, 44100u}) {
        SCOPED_TRACE(rate);
        // 3050 frames make 30 blocks and 50 frames left over that get no entry. The negative level
        // must not matter, because the filter works on squares.
        const std::vector<int16_t> table = Amptable(std::vector<int16_t>(3050, -12000), 1, rate);
        const std::vector<int16_t> expected = ConstantSignalTable(30, rate);
        ASSERT_EQ(table.size(), expected.size());
        // One step of tolerance allows for the different rounding of the closed form and the
        // step-by-step filter.
        for (std::size_t k = 0; k < table.size(); ++k) EXPECT_NEAR(table[k], expected[k], 1) << "entry " << k;
    }
}

TEST(BuildAmptable, OnlyTheFirstChannelIsMeasured) {
    std::vector<int16_t> stereo = Pattern(2 * 3050);
    // Only the left samples become constant; the right ones keep the varying pattern, so any share
    // of them in the measurement would make the two tables differ.
    for (std::size_t i = 0; i < stereo.size(); i += 2) stereo[i] = -12000;
    EXPECT_EQ(Amptable(stereo, 2), Amptable(std::vector<int16_t>(3050, -12000)));
}

// Real files made by sox and the ones alsa-utils installs.
class RealWavTest : public WavReaderTest {
protected:
    // The base SetUp has to be called by hand, since this one overrides it. A skip here also keeps
    // the test body from running.
    void SetUp() override {
        WavReaderTest::SetUp();
        if (!testing::HaveSox()) GTEST_SKIP() << "sox is not installed";
    }

    // Loads the file and checks its samples against sox's own decoding.
    void ExpectLoadsAsSoxDecodes(const std::string& path, uint16_t channels, uint32_t rate) {
        ASSERT_EQ(Load(path), 1) << (platform.messages.empty() ? "" : platform.messages[0].text);
        const std::vector<int16_t> decoded = testing::SoxSamples(dir, path);
        // An empty decoding would make the sample comparison below succeed without comparing
        // anything.
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(source().channels, channels);
        EXPECT_EQ(source().format.samplesPerSecond, rate);
        EXPECT_EQ(static_cast<std::size_t>(source().frames) * channels, decoded.size());
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), source().samples));
        // Needs a sound of at least 2000 frames that is not silent, so every file passed in has to
        // meet that.
        ExpectScaledAndJoined(source().amptable);
    }
};

TEST_F(RealWavTest, SoxSineInMonoAndStereo) {
    const std::string mono = testing::Sox(dir, "mono.wav", "-n -r 44100 -c 1 -b 16", "synth 1 sine 440");
    ExpectLoadsAsSoxDecodes(mono, 1, 44100);
    // One second at 44100 Hz is 44100 frames, the same length and scale as the first layout case.
    EXPECT_EQ(source().unitsPerFrame, 6086);
    EXPECT_EQ(source().channelSelect, 1);

    const std::string stereo = testing::Sox(dir, "stereo.wav", "-n -r 22050 -c 2 -b 16", "synth 0.5 sine 440 sine 660");
    ExpectLoadsAsSoxDecodes(stereo, 2, 22050);
    EXPECT_EQ(source().channelSelect, 3);
    EXPECT_EQ(engine->rateRatio, 2048);  // the default output rate is the source's
}

TEST_F(RealWavTest, SoxFilesInOtherFormatsAreRefused) {
    struct Case {
        const char* name;
        const char* format;
        const char* message;
    };
    // The files are valid sounds written by another program, so these refusals come from the
    // format alone and not from damaged headers.
    for (const Case c : {Case{"eight.wav", "-c 1 -b 8", "Error: Only 16-bit sound files supported"},
                         Case{"float.wav", "-c 1 -b 32 -e floating-point", "Error: Only 16-bit sound files supported"},
                         // More than two channels make sox write the extensible format tag.
                         Case{"quad.wav", "-c 4 -b 16", "Error: Unsupported wave file type"}}) {
        SCOPED_TRACE(c.name);
        platform.messages.clear();
        const std::string path = testing::Sox(dir, c.name, std::string("-n -r 8000 ") + c.format, "synth 0.1 sine 440");
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(Load(path), 0);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, c.message);
        EXPECT_TRUE(IsTestTone(source(), engine->tables));
    }
}

// Depends on two installations: sox, tested in SetUp, and the sounds themselves. The files are
// mono at 48000 Hz, a rate the sox-made sounds do not cover.
TEST_F(RealWavTest, AlsaUtilsSoundFiles) {
    const std::filesystem::path folder = "/usr/share/sounds/alsa";
    if (!std::filesystem::exists(folder / "Front_Center.wav")) GTEST_SKIP() << "alsa-utils sounds are not installed";
    for (const char* name : {"Front_Center.wav", "Noise.wav", "Rear_Right.wav"}) {
        SCOPED_TRACE(name);
        ExpectLoadsAsSoxDecodes((folder / name).string(), 1, 48000);
    }
}

}  // namespace
}  // namespace morsello
