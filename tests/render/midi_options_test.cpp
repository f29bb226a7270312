// The MIDI options of morsello-render: message bytes, response entries, the channel, their order
// with --at, the length of a MIDI file session, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "morsello-render/render_options.h"

namespace morsello {
namespace {

// Puts an output file in front of the arguments, so each test names only the options it is about.
// The vector is a copy, and the caller's list keeps its indexes for the failure messages.
ParsedCommand ParseWithOutput(std::vector<std::string_view> args) {
    args.insert(args.begin(), {"-o", "out.wav"});
    return ParseRenderCommand(args);
}

TEST(MidiOptions, MessageBytesAreDecimalOrHexAndMissingOnesAreZero) {
    struct Case {
        std::string_view value;
        int64_t frame;
        uint32_t message;
    };
    // The first byte is the lowest: 0x90, 60, 100 are 90, 3C, 64 in hex and give 0x643C90, and 144
    // is the same status in decimal. Data bytes are not held to 7 bits, so 255 passes and ends up
    // as the top byte of 0xFF7FB0.
    const std::vector<Case> cases = {
        {"0:0x90,60,100", 0, 0x643C90},
        {"5000:144,60,100", 5000, 0x643C90},
        {"7:0xC0,5", 7, 0x05C0},
        {"7:0xf8", 7, 0xF8},
        {"1:0XB0,0x7F,255", 1, 0xFF7FB0},
        {"0:0", 0, 0},
    };
    for (const Case& c : cases) {
        const ParsedCommand command = ParseWithOutput({"--midi", c.value});
        ASSERT_EQ(command.action, RenderAction::Render) << c.value << ": " << command.error;
        // Checked with ASSERT because the next line reads element 0.
        ASSERT_EQ(command.options.timed.size(), 1u);
        const auto& timed = std::get<TimedMessage>(command.options.timed[0]);
        EXPECT_EQ(timed.frame, c.frame) << c.value;
        EXPECT_EQ(timed.message, c.message) << c.value;
    }
}

TEST(MidiOptions, AtAndMidiKeepTheirCommandLineOrder) {
    const ParsedCommand command =
        ParseWithOutput({"--midi", "90:0x90,60,100", "--at", "10:OutputAmp=5", "--midi", "10:0x80,60,0"});
    ASSERT_EQ(command.action, RenderAction::Render) << command.error;
    // The frames come out as 90, 10, 10: parsing does not sort them. The setting and the message
    // at frame 10 therefore keep the order in which they were typed.
    const std::vector<TimedEvent>& timed = command.options.timed;
    ASSERT_EQ(timed.size(), 3u);
    EXPECT_EQ(std::get<TimedMessage>(timed[0]).frame, 90);
    EXPECT_EQ(std::get<TimedSetting>(timed[1]).setting, (ParamSetting{ParamId::OutputAmp, 5}));
    EXPECT_EQ(std::get<TimedMessage>(timed[2]).message, 0x3C80u);
}

TEST(MidiOptions, ResponseEntriesChannelFileAndBanksReachTheirFields) {
    const ParsedCommand command = ParseWithOutput(
        {"--midi-response", "0=0x20", "--midi-response", "3=0x1403000A", "--midi-response", "6=0",
         "--midi-response", "0=1838", "--midi-channel", "16", "--midi-file", "song.mid", "--banks", "/b"});
    ASSERT_EQ(command.action, RenderAction::Render) << command.error;
    const RenderOptions& o = command.options;
    // Entry 0 is given twice and the later value stands. Entries that are not named keep their
    // defaults, which are zero for 1 to 6.
    EXPECT_EQ(o.midiResponse, (MidiResponse{1838, 0, 0, 0x1403000A, 0, 0, 0}));
    EXPECT_EQ(o.midiChannel, 16);
    EXPECT_EQ(o.midiFile, "song.mid");
    EXPECT_EQ(o.banksDirectory, "/b");

    // Entry 0 does not start at zero like the others but at 1837.
    const ParsedCommand defaults = ParseWithOutput({});
    EXPECT_EQ(defaults.options.midiResponse, (MidiResponse{1837, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(defaults.options.midiChannel, 0);
}

TEST(MidiOptions, AMidiFileWithoutALengthLastsToItsLastEventAndTenSeconds) {
    struct Case {
        std::vector<std::string_view> args;
        std::optional<int64_t> lastMidiFrame;
        int64_t frames;
    };
    // The sum is rounded up to whole buffers. In the first row 30500 + 10 * 22050 = 251000 is
    // already a multiple of 1000; without an event 220500 becomes 221000, and one second, 22050,
    // becomes 23000. A length given with --frames or --seconds wins over the last event, and
    // without --midi-file the last event is ignored.
    const std::vector<Case> cases = {
        {{"--midi-file", "a.mid", "--buffer-frames", "1000"}, 30500, 251000},
        {{"--midi-file", "a.mid", "--buffer-frames", "1000", "--rate", "8000"}, 0, 80000},
        {{"--midi-file", "a.mid", "--buffer-frames", "1000"}, std::nullopt, 221000},  // no event: 10 s
        {{"--midi-file", "a.mid", "--frames", "5000", "--buffer-frames", "1000"}, 30500, 5000},
        {{"--midi-file", "a.mid", "--seconds", "1", "--buffer-frames", "1000"}, 30500, 23000},
        {{"--buffer-frames", "1000"}, 30500, 221000},  // --midi alone keeps the default length
    };
    for (const Case& c : cases) {
        const ParsedCommand command = ParseWithOutput(c.args);
        ASSERT_EQ(command.action, RenderAction::Render) << command.error;
        EXPECT_EQ(RenderFrameCount(command.options, c.lastMidiFrame), c.frames) << c.args.size();
    }
}

TEST(MidiOptions, BadMidiValuesAreRefusedWithTheirReason) {
    struct Case {
        std::vector<std::string_view> args;
        std::string_view message;
    };
    // In entries 1 to 6 the third byte from the right is the parameter row: 0x140D0032 has row
    // 0x0D, which is 13 and one past the end. The source bits are tested before the row, as
    // 0x10000064 has row 0 as well but is refused for its source. 4294967296 is 2^32, the first
    // value too large for a word.
    const std::vector<Case> cases = {
        {{"--midi", "0:0x90,60,100,1"}, "at most 3 bytes"},
        {{"--midi", "0:256"}, "'256' is not a byte"},
        {{"--midi", "0:0x"}, "'0x' is not a byte"},
        {{"--midi", "0:"}, "'' is not a byte"},
        {{"--midi", "0:0x90,,100"}, "'' is not a byte"},
        {{"--midi", "0:-1"}, "'-1' is not a byte"},
        {{"--midi", "0x90,60"}, "expected FRAME:BYTES"},
        {{"--midi", "-5:0x90"}, "is outside"},
        {{"--midi-channel", "17"}, "--midi-channel: 17 is outside 0..16"},
        {{"--midi-channel", "-1"}, "--midi-channel: -1 is outside 0..16"},
        {{"--midi-response", "7=0"}, "'7' is not an entry 0..6"},
        {{"--midi-response", "1"}, "expected K=WORD"},
        {{"--midi-response", "0=4294967296"}, "is not a 32-bit word"},
        {{"--midi-response", "1=0x30064"}, "entry 1 has no source bits"},
        {{"--midi-response", "1=0x10000064"}, "entry 1 has no source bits"},  // a row but no bits
        {{"--midi-response", "2=0x140D0032"}, "entry 2 has parameter row 13, not 1..12"},
        {{"--midi-response", "3=0x14000032"}, "entry 3 has parameter row 0, not 1..12"},
    };
    for (const Case& c : cases) {
        const ParsedCommand command = ParseWithOutput(c.args);
        EXPECT_EQ(command.action, RenderAction::BadInput) << c.args[0] << " " << c.args[1];
        // Only a part of the error is compared, so the text around it may change without breaking
        // the test.
        EXPECT_NE(command.error.find(c.message), std::string::npos) << command.error;
    }
    // What the dialog leaves is taken: an entry 0 of any bits, complete entries, From equal to To.
    for (const std::string_view value : {"0=0xFFFFFFFF", "1=0x4010000", "6=0x6C0C2828"}) {
        // Entry 0 is exempt from the row and source rules, so all bits set is accepted there.
        // 0x4010000 has row 1 and 0x6C0C2828 has row 12, the two ends of the range; the latter
        // also has two equal low bytes, 0x28 and 0x28.
        EXPECT_EQ(ParseWithOutput({"--midi-response", value}).action, RenderAction::Render) << value;
    }
}

}  // namespace
}  // namespace morsello
