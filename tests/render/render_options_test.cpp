// The command line of morsello-render: what each option sets, lengths, and every kind of bad input.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "morsello-render/render_options.h"

namespace morsello {
namespace {

// Turns lists of words into a ParsedCommand and checks its action, its options or its error text;
// nothing is rendered, and the files named need not exist. Parse takes a complete command line,
// while ParseWithOutput puts the required output in front for tests that are about something else.
// The length tests pass the parsed options on to RenderFrameCount. Accepted and refused values
// mirror each other: many limits appear once in the test of range ends and once, a step further
// out, in the table of bad input.
ParsedCommand Parse(std::vector<std::string_view> args) { return ParseRenderCommand(args); }

// The words after "-o out.wav".
ParsedCommand ParseWithOutput(std::vector<std::string_view> args) {
    // Changes a copy, so a caller can still name its case by its own first words in a failure
    // message.
    args.insert(args.begin(), {"-o", "out.wav"});
    return Parse(args);
}

TEST(RenderOptions, OnlyTheOutputGivesTheDefaults) {
    const ParsedCommand command = Parse({"-o", "out.wav"});
    // The options count only for a Render action, so the test stops here with the parser's error
    // instead of reporting a row of wrong fields.
    ASSERT_EQ(command.action, RenderAction::Render) << command.error;
    const RenderOptions& o = command.options;
    EXPECT_EQ(o.outputPath, "out.wav");
    EXPECT_FALSE(o.soundPath);
    EXPECT_EQ(o.rate, 22050);
    EXPECT_FALSE(o.stereo);
    EXPECT_EQ(o.bufferFrames, 4096);
    EXPECT_TRUE(o.settings.empty());
    EXPECT_TRUE(o.timed.empty());
    // Unset is different from 0: a stop at frame 0 is a valid request, which is why this field is
    // optional rather than a number with a special value.
    EXPECT_FALSE(o.stopAt);
    EXPECT_FALSE(o.hardStop);
    EXPECT_TRUE(o.restartLoop);
    EXPECT_FALSE(o.syncGrain);
    // Unset leaves the choice to the sound that gets loaded; a choice made here would be refused
    // for a sound with one channel.
    EXPECT_FALSE(o.channels);
    EXPECT_EQ(o.counterStart, 0u);
    // 10 s at 22050 Hz is 220500 frames: 54 buffers of 4096.
    EXPECT_EQ(RenderFrameCount(o), 54 * 4096);
}

TEST(RenderOptions, EveryOptionReachesItsField) {
    // Where the test above shows a default, the value given here differs from it, so an option
    // that was accepted but not stored would fail. The stop at 7000 lies beyond the 5000 frames
    // asked for and is still accepted: the parser does not weigh the two against each other.
    const ParsedCommand command = Parse({"-o", "x.wav", "--sound", "s.wav", "--rate", "44100", "--stereo",
                                         "--buffer-frames", "1000", "--frames", "5000", "--set", "OutputAmp=600",
                                         "--set", "ChangeTime=-2", "--at", "300:GrainPitch=-16387", "--at",
                                         "0:PanRnd=7", "--stop-at", "7000", "--hard-stop", "--no-restart-loop",
                                         "--sync-grain", "--channels", "right", "--patch", "C:/banks/A.mbk:20",
                                         "--counter-start", "4294967295", "--stats", "--threads", "3"});
    ASSERT_EQ(command.action, RenderAction::Render) << command.error;
    const RenderOptions& o = command.options;
    EXPECT_EQ(o.outputPath, "x.wav");
    EXPECT_EQ(o.soundPath, "s.wav");
    EXPECT_EQ(o.rate, 44100);
    EXPECT_TRUE(o.stereo);
    EXPECT_EQ(o.bufferFrames, 1000);
    EXPECT_EQ(o.frames, 5000);
    // Repeated --set options add up in the order given instead of replacing one another, and
    // negative values keep their sign.
    const std::vector<ParamSetting> settings{{ParamId::OutputAmp, 600}, {ParamId::ChangeTime, -2}};
    EXPECT_EQ(o.settings, settings);
    // Fatal because the elements are indexed next.
    ASSERT_EQ(o.timed.size(), 2u);
    // The list holds variants, and std::get throws if an entry is of another kind. Frame 300 stays
    // ahead of frame 0: entries keep the order of the command line, and the parser does not sort
    // them by frame.
    EXPECT_EQ(std::get<TimedSetting>(o.timed[0]).frame, 300);
    EXPECT_EQ(std::get<TimedSetting>(o.timed[0]).setting, (ParamSetting{ParamId::GrainPitch, -16387}));
    EXPECT_EQ(std::get<TimedSetting>(o.timed[1]).frame, 0);
    EXPECT_EQ(std::get<TimedSetting>(o.timed[1]).setting, (ParamSetting{ParamId::PanRnd, 7}));
    EXPECT_EQ(o.stopAt, 7000);
    EXPECT_TRUE(o.hardStop);
    EXPECT_FALSE(o.restartLoop);
    EXPECT_TRUE(o.syncGrain);
    EXPECT_EQ(o.channels, ChannelChoice::Right);
    // Must hold before the patch is dereferenced below.
    ASSERT_TRUE(o.patch);
    // The slot is split off at the last colon; splitting at the first would leave "C" as the path
    // and break drive letters.
    EXPECT_EQ(o.patch->bankPath, "C:/banks/A.mbk");
    EXPECT_EQ(o.patch->slot, 20);
    // The largest 32-bit unsigned value, 2^32 - 1; a signed 32-bit field or conversion would lose
    // it.
    EXPECT_EQ(o.counterStart, 4294967295u);
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.threads, 3);
}

TEST(RenderOptions, ChannelWordsSelectTheirChannel) {
    EXPECT_EQ(ParseWithOutput({"--channels", "left"}).options.channels, ChannelChoice::Left);
    EXPECT_EQ(ParseWithOutput({"--channels", "both"}).options.channels, ChannelChoice::Both);
    // Pins the numbers behind the names: Both is the Left and Right bits together, 1 + 2 = 3.
    // Reordering the enumerators would break this.
    EXPECT_EQ(static_cast<int32_t>(ChannelChoice::Left), 1);
    EXPECT_EQ(static_cast<int32_t>(ChannelChoice::Right), 2);
    EXPECT_EQ(static_cast<int32_t>(ChannelChoice::Both), 3);
}

// The words leave out the output option, and the expected frames are those after rounding up to
// whole buffers.
struct LengthCase {
    std::vector<std::string_view> args;
    int64_t frames;
};

TEST(RenderOptions, LengthIsRoundedUpToWholeBuffers) {
    // Seconds become frames once the whole line has been read: in the fourth case --rate follows
    // --seconds, yet 0.5 s gives 0.5 x 8000 = 4000 frames, where the default rate would give 11025
    // and so 12000. A fraction of a frame counts as a full one, so 4000.8 needs a fifth buffer.
    // One second at 22050 Hz is 86.1 buffers of 256, hence 87.
    const std::vector<LengthCase> cases = {
        {{"--frames", "1", "--buffer-frames", "1000"}, 1000},
        {{"--frames", "1000", "--buffer-frames", "1000"}, 1000},
        {{"--frames", "1001", "--buffer-frames", "1000"}, 2000},
        {{"--seconds", "0.5", "--rate", "8000", "--buffer-frames", "1000"}, 4000},
        {{"--seconds", "0.5001", "--rate", "8000", "--buffer-frames", "1000"}, 5000},  // 4000.8 frames
        {{"--seconds", "1", "--buffer-frames", "256"}, 87 * 256},                      // 22050 frames
        // The later of --frames and --seconds sets the length.
        {{"--frames", "10", "--seconds", "2", "--rate", "8000", "--buffer-frames", "1000"}, 16000},
        {{"--seconds", "2", "--frames", "10", "--buffer-frames", "1000"}, 1000},
    };
    for (const LengthCase& c : cases) {
        const ParsedCommand command = ParseWithOutput(c.args);
        // Fatal, so a refused case ends the loop before its length is worked out from unusable
        // options.
        ASSERT_EQ(command.action, RenderAction::Render) << command.error;
        EXPECT_EQ(RenderFrameCount(command.options), c.frames) << c.args[0] << " " << c.args[1];
    }
}

TEST(RenderOptions, LaterValueOfARepeatedOptionCounts) {
    // Single-valued options are overwritten by a repeat. This is not so for --set and --at, which
    // collect their values, nor for --patch, whose second use is an error.
    const ParsedCommand command = ParseWithOutput({"--rate", "8000", "--rate", "16000", "--stop-at", "5",
                                                   "--stop-at", "9", "--channels", "left", "--channels", "both"});
    ASSERT_EQ(command.action, RenderAction::Render) << command.error;
    EXPECT_EQ(command.options.rate, 16000);
    EXPECT_EQ(command.options.stopAt, 9);
    EXPECT_EQ(command.options.channels, ChannelChoice::Both);
}

TEST(RenderOptions, AcceptsTheEndsOfEveryRange) {
    // One limit is tried at a time, so a refusal points at a single option. For the longest
    // renders the RIFF size is the data plus 40 bytes: 2147483627 mono frames of 2 bytes give
    // 4294967294, and one more frame gives 2^32, which no longer fits. In stereo 1073741813 x 4 +
    // 40 is 4294967292, again the last that fits. Buffers of one frame keep rounding from adding
    // to the length.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--rate", "8000"},
        {"--rate", "48000"},
        {"--buffer-frames", "1"},
        {"--buffer-frames", "1048576"},
        {"--set", "OutputAmp=-3"},    // a page step below the bottom of a slider
        {"--set", "OutputAmp=1025"},  // one above the top, like the LoopLength default
        {"--set", "LoopLength=4097"},
        {"--set", "ChangeTime=-2"},
        {"--set", "AttackRnd=256"},
        {"--at", "0:SfRate=-8195"},
        {"--stop-at", "0"},
        {"--seconds", "0.0001"},
        // The longest renders whose sizes still fit the WAV header's 32 bits.
        {"--frames", "2147483627", "--buffer-frames", "1"},
        {"--frames", "1073741813", "--buffer-frames", "1", "--stereo"},
    };
    for (const auto& args : cases) {
        const ParsedCommand command = ParseWithOutput(args);
        // Not fatal, so one run lists all the limits that are wrongly refused.
        EXPECT_EQ(command.action, RenderAction::Render) << args[0] << " " << args[1] << ": " << command.error;
    }
}

// Here the words are the complete command line, since a missing output is itself one of the cases.
struct BadCase {
    std::vector<std::string_view> args;
    std::string_view message;  // part of the one-line error
};

TEST(RenderOptions, BadInputGivesOneLineNamingTheProblem) {
    // Numbers are read in a type wider than the field before the range is checked. So 99999999999
    // for OutputAmp is reported as outside its range instead of wrapping to something that might
    // pass, while the twenty digits given to --rate exceed 64 bits and count as no number. A
    // parameter's name must match in case. The limits for --frames are one frame past the longest
    // accepted renders.
    const std::vector<BadCase> cases = {
        {{}, "missing -o FILE"},
        {{"--frames", "100"}, "missing -o FILE"},
        {{"-o"}, "-o needs a value"},
        {{"-o", "x.wav", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-o", "x.wav", "extra.wav"}, "unknown option 'extra.wav'"},
        {{"-o", "x.wav", "--rate"}, "--rate needs a value"},
        {{"-o", "x.wav", "--rate", "7999"}, "--rate: 7999 is outside 8000..48000"},
        {{"-o", "x.wav", "--rate", "48001"}, "--rate: 48001 is outside 8000..48000"},
        {{"-o", "x.wav", "--rate", "22050x"}, "--rate: '22050x' is not a whole number"},
        {{"-o", "x.wav", "--rate", ""}, "--rate: '' is not a whole number"},
        {{"-o", "x.wav", "--rate", "99999999999999999999"}, "is not a whole number"},
        {{"-o", "x.wav", "--buffer-frames", "0"}, "--buffer-frames: 0 is outside"},
        {{"-o", "x.wav", "--threads", "0"}, "--threads: 0 is outside 1..64"},
        {{"-o", "x.wav", "--threads", "65"}, "--threads: 65 is outside 1..64"},
        {{"-o", "x.wav", "--buffer-frames", "1048577"}, "--buffer-frames: 1048577 is outside"},
        {{"-o", "x.wav", "--frames", "0"}, "--frames: 0 is outside"},
        {{"-o", "x.wav", "--frames", "-5"}, "--frames: -5 is outside"},
        {{"-o", "x.wav", "--seconds", "0"}, "--seconds: the length must be above 0"},
        {{"-o", "x.wav", "--seconds", "-1"}, "--seconds: the length must be above 0"},
        {{"-o", "x.wav", "--seconds", "nan"}, "--seconds: 'nan' is not a number of seconds"},
        {{"-o", "x.wav", "--seconds", "inf"}, "--seconds: 'inf' is not a number of seconds"},
        {{"-o", "x.wav", "--seconds", "1s"}, "--seconds: '1s' is not a number of seconds"},
        {{"-o", "x.wav", "--set", "Foo=1"}, "--set: unknown parameter 'Foo'"},
        {{"-o", "x.wav", "--set", "outputamp=1"}, "--set: unknown parameter 'outputamp'"},
        {{"-o", "x.wav", "--set", "OutputAmp"}, "--set: expected NAME=VALUE"},
        {{"-o", "x.wav", "--set", "OutputAmp=1.5"}, "--set: OutputAmp: '1.5' is not a whole number"},
        {{"-o", "x.wav", "--set", "OutputAmp="}, "--set: OutputAmp: '' is not a whole number"},
        {{"-o", "x.wav", "--set", "OutputAmp=-4"}, "--set: OutputAmp: -4 is outside -3..1025"},
        {{"-o", "x.wav", "--set", "OutputAmp=1026"}, "--set: OutputAmp: 1026 is outside -3..1025"},
        {{"-o", "x.wav", "--set", "OutputAmp=99999999999"}, "99999999999 is outside -3..1025"},
        {{"-o", "x.wav", "--set", "AttackRnd=257"}, "AttackRnd: 257 is outside -3..256"},
        {{"-o", "x.wav", "--set", "ChangeTime=-3"}, "ChangeTime: -3 is outside -2..4097"},
        {{"-o", "x.wav", "--at", "OutputAmp=1"}, "--at: expected FRAME:NAME=VALUE"},
        {{"-o", "x.wav", "--at", "-1:OutputAmp=1"}, "--at: -1 is outside"},
        {{"-o", "x.wav", "--at", "x:OutputAmp=1"}, "--at: 'x' is not a whole number"},
        {{"-o", "x.wav", "--at", "10:Bogus=1"}, "--at: unknown parameter 'Bogus'"},
        {{"-o", "x.wav", "--at", "10:GrainPitch=16386"}, "--at: GrainPitch: 16386 is outside"},
        {{"-o", "x.wav", "--stop-at", "-1"}, "--stop-at: -1 is outside"},
        {{"-o", "x.wav", "--channels", "middle"}, "--channels: 'middle' is not left, right or both"},
        {{"-o", "x.wav", "--patch", "a.mbk"}, "--patch: expected BANKFILE:SLOT"},
        {{"-o", "x.wav", "--patch", ":3"}, "--patch: expected BANKFILE:SLOT"},
        {{"-o", "x.wav", "--patch", "a.mbk:0"}, "--patch: 0 is outside 1..20"},
        {{"-o", "x.wav", "--patch", "a.mbk:21"}, "--patch: 21 is outside 1..20"},
        {{"-o", "x.wav", "--patch", "a.mbk:1", "--patch", "b.mbk:2"}, "--patch: is given once only"},
        {{"-o", "x.wav", "--frames", "2147483628", "--buffer-frames", "1"}, "does not fit in a WAV file"},
        {{"-o", "x.wav", "--frames", "1073741814", "--buffer-frames", "1", "--stereo"}, "does not fit in a WAV file"},
        {{"-o", "x.wav", "--seconds", "1e300"}, "does not fit in a WAV file"},
        {{"-o", "x.wav", "--counter-start", "4294967296"}, "--counter-start: 4294967296 is outside 0..4294967295"},
        {{"-o", "x.wav", "--counter-start", "-1"}, "--counter-start: -1 is outside 0..4294967295"},
    };
    for (const BadCase& c : cases) {
        const ParsedCommand command = Parse(c.args);
        EXPECT_EQ(command.action, RenderAction::BadInput) << c.message;
        // A partial match, so a case can give just the telling part, such as the range without the
        // option's name.
        EXPECT_NE(command.error.find(c.message), std::string::npos) << "got: " << command.error;
        // The text must hold no line break, even at its end, so that a caller can print it as a
        // single line.
        EXPECT_EQ(command.error.find('\n'), std::string::npos) << command.error;
    }
}

TEST(RenderOptions, HelpAndVersionNeedNoOutput) {
    // A line without an output is normally bad input; a request for help or the version has to be
    // recognised ahead of that check.
    EXPECT_EQ(Parse({"--help"}).action, RenderAction::Help);
    EXPECT_EQ(Parse({"--version"}).action, RenderAction::Version);
    // Help also wins over a line that could be rendered, even as its last word.
    EXPECT_EQ(Parse({"-o", "x.wav", "--rate", "8000", "--help"}).action, RenderAction::Help);
}

}  // namespace
}  // namespace morsello
