// Standard MIDI Files: running status, the tempo map and exact times, SMPTE time, the merge of
// tracks, what is skipped, and files that are refused.
#include "morsello-render/midi_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morsello {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins two byte strings. The left one is taken by value, so a chain of + extends copies and
// leaves the pieces reusable, as the shared note track in the refusal test needs.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the low count bytes, highest first, and drops the rest: BigEndian(96, 2) gives 00 60.
Bytes BigEndian(uint32_t value, int count) {
    Bytes bytes;
    for (int i = count - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return bytes;
}

// Variable-length number in groups of 7 bits, with the top bit set on every byte but the last. 960
// is 7 * 128 + 64 and becomes 87 40. Zero still gives one byte, because the last byte is made
// before the loop.
Bytes Quantity(uint32_t value) {
    Bytes bytes{static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7) bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return bytes;
}

// The length always matches the body, so a test that needs a false length has to build its chunk
// by hand.
Bytes Chunk(const std::string& type, const Bytes& body) {
    return Bytes(type.begin(), type.end()) + BigEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

// The division takes two bytes: ticks per quarter, or with the top bit set a negated SMPTE frame
// rate and the ticks per frame.
Bytes Header(uint32_t format, uint32_t tracks, uint32_t division) {
    return Chunk("MThd", BigEndian(format, 2) + BigEndian(tracks, 2) + BigEndian(division, 2));
}

// A track from delta-timed raw events, with the end of track after them.
Bytes Track(const std::vector<std::pair<uint32_t, Bytes>>& events) {
    Bytes body;
    // Events go in raw, so one that starts with a data byte relies on the status of an earlier
    // event.
    for (const auto& [delta, event] : events) body = body + Quantity(delta) + event;
    return Chunk("MTrk", body + Bytes{0x00, 0xFF, 0x2F, 0x00});
}

// The tempo is a three-byte number of microseconds: 500000 becomes 07 A1 20.
Bytes Tempo(uint32_t usPerQuarter) { return Bytes{0xFF, 0x51, 0x03} + BigEndian(usPerQuarter, 3); }

// Packs the status into the lowest byte: 0x90, 60, 100 gives 0x643C90. Messages with one data byte
// leave the third byte zero.
uint32_t Message(uint32_t status, uint32_t first, uint32_t second = 0) { return status | (first << 8) | (second << 16); }

// A refused file fails the test with its reason and then counts as having no messages, so the
// caller's comparison still runs.
std::vector<FileMessage> Parsed(const Bytes& file, int32_t rate) {
    std::string error;
    const auto messages = ParseMidiFile(file, rate, error);
    EXPECT_TRUE(messages) << error;
    return messages.value_or(std::vector<FileMessage>{});
}

TEST(MidiFile, RunningStatusAndTempoChangesGiveExactFrames) {
    // 96 ticks a quarter: a quarter at 500000 us is 11025 frames at 22050 Hz; at 250000 us one tick
    // is 57.4 frames, and at 333333 us no time falls on a whole frame. Frames are floor(time).
    const Bytes file = Header(0, 1, 96) + Track({
        {0, {0xFF, 0x01, 0x04, 't', 'e', 'x', 't'}},
        {96, {0x90, 60, 100}},
        {0, {64, 90}},  // running status
        {0, Tempo(250000)},
        {96, {0x80, 60, 0}},
        {0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}},  // sysex, skipped
        {1, {64, 0}},   // running status goes on across the meta and the sysex
        {0, Tempo(333333)},
        {95, {0xE0, 0, 127}},
        {1, {0xC0, 5}},
        {0, {0xD0, 70}},
        {0, {80}},      // running status with one data byte
        {10, {0xB0, 7, 100}},
        {0, {0xA0, 60, 3}},
        {0, {0xFF, 0x51, 0x02, 0x01, 0x02}},  // a tempo of two bytes is skipped
        {96, {0x90, 1, 1}},
    });
    // Fractions must be carried along and dropped only at the end. The times run 11025, 16537.5,
    // 16594.92 and then, 95 ticks of 76.56 frames later, 23868.35; adding up floored steps would
    // give 23867. The last frame also proves that the two-byte tempo is skipped: read as 258 us it
    // would put that note near frame 24716 instead of 32060.
    EXPECT_EQ(Parsed(file, 22050), (std::vector<FileMessage>{
                                       {11025, Message(0x90, 60, 100)},
                                       {11025, Message(0x90, 64, 90)},
                                       {16537, Message(0x80, 60, 0)},  // 16537.5
                                       {16594, Message(0x80, 64, 0)},
                                       {23868, Message(0xE0, 0, 127)},
                                       {23944, Message(0xC0, 5)},
                                       {23944, Message(0xD0, 70)},
                                       {23944, Message(0xD0, 80)},
                                       {24710, Message(0xB0, 7, 100)},
                                       {24710, Message(0xA0, 60, 3)},
                                       {32060, Message(0x90, 1, 1)},
                                   }));
}

TEST(MidiFile, TracksMergeInTimeOrderLowerTrackFirstAndShareTheTempo) {
    // Only the first track holds tempos, yet they time the other two. At tick 1440 the second
    // track has two messages and the third has one; the second track's come first and keep their
    // own order, so the sort must not swap equal times.
    const Bytes file = Header(1, 3, 480) +
                       Track({{0, Tempo(400000)}, {960, Tempo(1000000)}}) +
                       Track({{480, {0x90, 62, 100}}, {960, {0x80, 62, 0}}, {0, {0x90, 64, 1}}}) +
                       Track({{480, {0xB0, 21, 1}}, {0, {0xB0, 22, 2}}, {480, {0xE0, 0, 0}}, {480, {0xB0, 23, 3}}});
    // A quarter is 0.4 s for two quarters, then 1 s: at 8000 Hz ticks 480, 960, 1440 fall on
    // frames 3200, 6400 and 14400.
    EXPECT_EQ(Parsed(file, 8000), (std::vector<FileMessage>{
                                      {3200, Message(0x90, 62, 100)},
                                      {3200, Message(0xB0, 21, 1)},
                                      {3200, Message(0xB0, 22, 2)},
                                      {6400, Message(0xE0, 0, 0)},
                                      {14400, Message(0x80, 62, 0)},
                                      {14400, Message(0x90, 64, 1)},
                                      {14400, Message(0xB0, 23, 3)},
                                  }));
}

TEST(MidiFile, SmpteTimeCountsFramesOfTicksAndIgnoresTempo) {
    // 25 frames a second of 40 ticks: a tick is 1 ms.
    const Bytes smpte25 = Header(0, 1, (uint32_t{256 - 25} << 8) | 40) +
                          Track({{1, {0x90, 48, 100}}, {332, Tempo(100000)}, {667, {0x80, 48, 0}}});
    // The rate byte 256 - 25 is -25 in two's complement. Tick 1 is 22.05 frames, floored to 22.
    // The deltas 1 + 332 + 667 make 1000 ms, or frame 22050; the tempo event adds its delta but
    // changes no speed.
    EXPECT_EQ(Parsed(smpte25, 22050),
              (std::vector<FileMessage>{{22, Message(0x90, 48, 100)}, {22050, Message(0x80, 48, 0)}}));
    // Code 29 is drop-frame time: 29.97 frames a second.
    const Bytes smpte29 = Header(0, 1, (uint32_t{256 - 29} << 8) | 2) +
                          Track({{7, {0x90, 1, 1}}, {59993, {0x80, 1, 0}}});
    // The rate is exactly 30000/1001, so two ticks a frame make 60000/1001 ticks a second. Tick 7
    // falls on 934.27, where a plain 30 would give 933. Tick 60000 is 1001 s, frame 8008000, where
    // a rounded 29.97 would give 8008008.
    EXPECT_EQ(Parsed(smpte29, 8000), (std::vector<FileMessage>{{934, Message(0x90, 1, 1)}, {8008000, Message(0x80, 1, 0)}}));
}

TEST(MidiFile, ChunksOfOtherKindsAreSkippedAndTheEndOfTrackEndsIt) {
    // The unknown chunk has an odd length and the next one follows directly, without padding. The
    // track is built with Chunk because a note has to stand after its end of track, inside the
    // declared length.
    const Bytes file = Header(0, 1, 96) + Chunk("XFIH", {1, 2, 3}) +
                       Chunk("MTrk", Bytes{0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0, 0, 0x90, 61, 100});
    EXPECT_EQ(Parsed(file, 22050), (std::vector<FileMessage>{{0, Message(0x90, 60, 100)}}));
}

TEST(MidiFile, FilesThatAreNotPlayableAreRefusedWithAReason) {
    // A valid track, so in the header cases only the header can be the cause of the refusal.
    const Bytes note = Track({{0, {0x90, 60, 100}}});
    struct Case {
        std::string what;
        Bytes file;
    };
    // Each file breaks one rule. 0x4D54726B spells "MTrk" and is written by hand so that its
    // length can claim 100 bytes where 2 follow. The long delta has five bytes where four are the
    // limit. The short header has a body of 4 bytes instead of 6.
    const std::vector<Case> cases = {
        {"format 2", Header(2, 1, 96) + note},
        {"format 3", Header(3, 1, 96) + note},
        {"no header", note},
        {"empty", {}},
        {"short header", Chunk("MThd", {0, 0, 0, 1})},
        {"format 0 with two tracks", Header(0, 2, 96) + note + note},
        {"a track missing", Header(1, 2, 96) + note},
        {"division 0", Header(0, 1, 0) + note},
        {"SMPTE 0 ticks a frame", Header(0, 1, uint32_t{256 - 25} << 8) + note},
        {"SMPTE 26 frames", Header(0, 1, (uint32_t{256 - 26} << 8) | 4) + note},
        {"a chunk longer than the file", Header(0, 1, 96) + BigEndian(0x4D54726B, 4) + BigEndian(100, 4) + Bytes{0, 0x90}},
        {"an event cut short", Header(0, 1, 96) + Chunk("MTrk", {0, 0x90, 60})},
        {"a data byte with no status", Header(0, 1, 96) + Chunk("MTrk", {0, 60, 100})},
        {"a status byte inside an event", Header(0, 1, 96) + Chunk("MTrk", {0, 0x90, 60, 0x80})},
        {"a five-byte delta", Header(0, 1, 96) + Chunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100})},
        {"a real-time byte", Header(0, 1, 96) + Chunk("MTrk", {0, 0xF8})},
        {"a meta cut short", Header(0, 1, 96) + Chunk("MTrk", {0, 0xFF, 0x51, 0x03, 0x07})},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a reason left by an earlier file cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(ParseMidiFile(c.file, 22050, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
}  // namespace morsello
