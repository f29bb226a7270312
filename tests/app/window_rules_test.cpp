// The layout choice, the status bar's part edges, the coalescing of posted messages and the MIDI
// monitor line.
#include <gtest/gtest.h>

#include "app/window_geometry.h"
#include "app/window_messages.h"

namespace morsello {
namespace {

// Checks the window's rules by calling them with plain values and comparing against tables and
// worked edges. The layout, status bar and monitor text cases each stand alone. The message tests
// instead build up state in a WaitingMessages: NotePosted adds a message to those waiting and
// IsNewestWaiting takes one off for a coalesced number, so the order of calls decides the answers.
TEST(LayoutChoice, NarrowOrDenseScreensGetTheCompactLayout) {
    struct Case {
        int width;
        int dpi;
        WindowLayout layout;
        bool warning;
    };
    // Large needs a width above 700 and at most 100 dpi: 701 at 100 still gets it, while 700 at 96
    // and 1920 at 101 each miss one limit. The warning starts at 130 dpi, as 129 gives none.
    const Case cases[] = {
        {1280, 96, WindowLayout::Large, false},
        {701, 100, WindowLayout::Large, false},
        {700, 96, WindowLayout::Compact, false},
        {640, 72, WindowLayout::Compact, false},
        {1920, 101, WindowLayout::Compact, false},
        {1920, 129, WindowLayout::Compact, false},
        {1920, 130, WindowLayout::Compact, true},
        {600, 144, WindowLayout::Compact, true},
    };
    for (const Case& c : cases) {
        const LayoutChoice choice = ChooseLayout(c.width, c.dpi);
        EXPECT_EQ(choice.layout, c.layout) << c.width << " px, " << c.dpi << " dpi";
        EXPECT_EQ(choice.largeFontsWarning, c.warning) << c.width << " px, " << c.dpi << " dpi";
    }
    EXPECT_EQ(SlotButtonCount(WindowLayout::Large), 20);
    EXPECT_EQ(SlotButtonCount(WindowLayout::Compact), 16);
}

TEST(StatusPartEdges, TwoSetsSplitAt640PixelsAndScaleWithTheDialogUnit) {
    using Edges = std::array<int, kStatusPartCount>;
    // From 640 pixels up, the inner edges lie 283, 134 and 8 units from the right: 800 - 283 =
    // 517, 800 - 134 = 666, 800 - 8 = 792.
    EXPECT_EQ(StatusPartEdges(800, 1.0), (Edges{5, 517, 666, 792, kStatusRightEnd}));
    EXPECT_EQ(StatusPartEdges(640, 1.0), (Edges{5, 357, 506, 632, kStatusRightEnd}));
    // Below 640 the distances are 258, 128 and 6, and the first edge is 4: 639 - 258 = 381.
    EXPECT_EQ(StatusPartEdges(639, 1.0), (Edges{4, 381, 511, 633, kStatusRightEnd}));
    // The scaled distance is rounded before it is subtracted: 134 * 1.75 = 234.5 becomes 235 and
    // 1000 - 235 = 765, where rounding 765.5 itself would give 766.
    EXPECT_EQ(StatusPartEdges(1000, 1.75), (Edges{9, 505, 765, 986, kStatusRightEnd}));  // 8.75 and 234.5 round up
    EXPECT_EQ(StatusPartEdges(600, 1.5), (Edges{6, 213, 408, 591, kStatusRightEnd}));
    EXPECT_EQ(StatusPartEdges(800, 1.0, 120), (Edges{5, 397, 546, 672, kStatusRightEnd}));  // a wider last part
    // 700 - 120 = 580 is under 640, yet the distances stay 283, 134 and 8: 580 - 283 = 297.
    EXPECT_EQ(StatusPartEdges(700, 1.0, 120), (Edges{5, 297, 446, 572, kStatusRightEnd}));  // the set is the window's
}

TEST(WaitingMessages, OnlyTheNewestOfABurstIsHandled) {
    WaitingMessages waiting;
    const int slider = kFirstMidiSliderMessage + 13;
    for (int i = 0; i < 3; ++i) NotePosted(waiting, slider);
    NotePosted(waiting, kMidiMonitorMessage);
    NotePosted(waiting, kMidiMonitorMessage);
    NotePosted(waiting, kFirstMidiSliderMessage);

    // Three slider posts wait, so two queries get false and the third gets true. Numbers are
    // counted apart, which is why the monitor query in between does not disturb the slider's
    // count.
    EXPECT_FALSE(IsNewestWaiting(waiting, slider));
    EXPECT_FALSE(IsNewestWaiting(waiting, kMidiMonitorMessage));
    EXPECT_FALSE(IsNewestWaiting(waiting, slider));
    EXPECT_TRUE(IsNewestWaiting(waiting, kFirstMidiSliderMessage));  // alone of its number
    EXPECT_TRUE(IsNewestWaiting(waiting, slider));
    EXPECT_TRUE(IsNewestWaiting(waiting, kMidiMonitorMessage));

    // A message posted after the burst was handled is handled on its own.
    NotePosted(waiting, slider);
    EXPECT_TRUE(IsNewestWaiting(waiting, slider));
}

TEST(WaitingMessages, OtherMessagesAreNeverDropped) {
    WaitingMessages waiting;
    for (const int message : {957, kMidiStartMessage, kMidiStopMessage, kClickControlMessage}) {
        EXPECT_FALSE(IsCoalesced(message));
        NotePosted(waiting, message);
        NotePosted(waiting, message);
        // Two posts are noted and the first query already gets true; a coalesced number would get
        // false here.
        EXPECT_TRUE(IsNewestWaiting(waiting, message));
    }
    EXPECT_TRUE(IsCoalesced(kLastMidiSliderMessage));
    EXPECT_FALSE(IsCoalesced(kLastMidiSliderMessage + 1));
}

TEST(MidiMonitorText, NamesChannelKindAndDataBytes) {
    struct Case {
        uint32_t message;
        std::string text;
    };
    // The lowest byte is the status, followed by the two data bytes: 0x6407B0 has status 0xB0, so
    // channel 0 + 1 = 1, then 0x07 = 7 and 0x64 = 100. The channel is printed even where the
    // status carries none, so 0xF8 shows 8 + 1 = 9.
    const Case cases[] = {
        {0x6407B0, "MIDI input: Chn 1, Control 7, 100"},
        {0x0005CF, "MIDI input: Chn 16, Program 5, 0"},
        {0x7F3C90, "MIDI input: Chn 1, Note on 60, 127"},
        {0x403C81, "MIDI input: Chn 2, Note off 60, 64"},
        {0x2000E3, "MIDI input: Chn 4, Pitch bend 0, 32"},
        {0x0000F8, "MIDI input: Chn 9, System 0, 0"},
        {0x00123A, "MIDI input: Chn 11, (Error?) 18, 0"},
        {0xFF7F3CA0, "MIDI input: Chn 1, Poly key 60, 127"},  // bits above 23 play no part
    };
    for (const Case& c : cases) EXPECT_EQ(MidiMonitorText(c.message), c.text) << std::hex << c.message;
}

}  // namespace
}  // namespace morsello
