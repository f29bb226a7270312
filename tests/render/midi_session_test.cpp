// morsello-render playing MIDI: the stopped start, silence while stopped, the early end, notes
// that arrive together, MIDI files against the same messages on the command line, the length
// rule, program changes on start-up banks, and files and directories that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "morsello-render/outcome.h"
#include "patches/bank_file.h"
#include "patches/patch_slots.h"
#include "render/render_test_support.h"

namespace morsello::testing {
namespace {

// Renders MIDI sessions in-process into a temporary directory, reads the WAV files back and checks
// their samples, either against a second render or for silence over ranges of frames. A test
// builds a list of words, often from kShort and With, and hands it to RenderOk, which goes through
// Run and expects success; the last test calls Run itself because it expects refusals. Smf and
// WriteFile turn event bytes into a MIDI file whose path goes back into the words. Events take
// effect at the start of a buffer, so the ranges checked are cut at multiples of the buffer size.
class MidiSession : public ::testing::Test {
protected:
    // Renders into dir/name; the words follow "-o FILE".
    InProcessRun Run(const std::string& name, std::vector<std::string> words) const {
        // The list is a copy, so the caller's words stay as they were and can serve for the next
        // render.
        words.insert(words.begin(), {"-o", Path(name)});
        return RunInProcess(words);
    }
    RenderedWav RenderOk(const std::string& name, const std::vector<std::string>& words) const {
        const InProcessRun run = Run(name, words);
        // GoogleTest's ASSERT macros need a function returning void, so these are EXPECT checks: a
        // failed run is recorded and the test goes on, with an empty RenderedWav if no file could
        // be read.
        EXPECT_EQ(run.command.action, RenderAction::Render) << run.command.error;
        EXPECT_EQ(run.result.exitCode, kExitSuccess) << run.errors;
        return ReadRenderedWav(Path(name)).value_or(RenderedWav{});
    }
    std::string Path(const std::string& name) const { return (dir.path / name).string(); }

    // Gives back the full path, so a call can stand directly in a list of words. An existing file
    // of that name is replaced.
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a render opens it. Binary mode keeps a 0x0A byte from growing into a line ending
        // on Windows.
        std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }

    TempDir dir;
};

// A format 0 file at 96 ticks a quarter whose track body is given (end of track added).
std::vector<uint8_t> Smf(uint32_t format, std::vector<uint8_t> body) {
    // Goes in before the size is taken below, because the track length counts it: the five bytes
    // of the key in key.mid become 9.
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    // Sizes are big-endian, and the track length fills just the lowest of its four bytes, so the
    // body with its end must stay within 255 bytes.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0, 1, 0, 96,
                                 'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(body.size())};
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Twenty whole buffers: the length needs no rounding, and an event at a multiple of 1000 falls
// exactly on a boundary, so silence and sound can be checked to the frame.
const std::vector<std::string> kShort = {"--frames", "20000", "--buffer-frames", "1000"};

// Extends a copy, so shared lists such as kShort stay unchanged from test to test.
std::vector<std::string> With(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

TEST_F(MidiSession, AKeyAtFrameZeroSoundsExactlyAsAPlainStart) {
    // The note resets the loop, settles the ramps and starts a grain, as the play start does; its
    // pitch is the default's, 6144.
    const RenderedWav plain = RenderOk("plain.wav", kShort);
    // Frame 0 is itself a boundary, so no silent buffer precedes the key and the whole files can
    // be compared.
    const RenderedWav key = RenderOk("key.wav", With(kShort, {"--midi", "0:0x90,60,100"}));
    EXPECT_EQ(key.samples, plain.samples);
    // Two silent files would also be equal; this rules that out.
    EXPECT_FALSE(AllSilent(plain.samples));
}

TEST_F(MidiSession, WithoutMidiEventsTheMidiOptionsChangeNothing) {
    const RenderedWav plain = RenderOk("plain.wav", kShort);
    // These options set how messages are answered, but no message is given, so the session must
    // keep the plain start instead of waiting in silence for a key.
    const RenderedWav options = RenderOk(
        "options.wav", With(kShort, {"--midi-channel", "5", "--midi-response", "0=2", "--midi-response",
                                     "1=0x14030064", "--banks", dir.path.string()}));
    EXPECT_EQ(options.samples, plain.samples);
}

TEST_F(MidiSession, SilenceUntilTheKeyAndAfterTheFadeAndTheEndAtTheFirstStoppedBuffer) {
    // The controller at 30000 is here as a pending event: it keeps the render going through the
    // silence after the release, which would otherwise end it.
    const RenderedWav held = RenderOk("held.wav", {"--frames", "40000", "--buffer-frames", "1000", "--midi",
                                                   "3000:0x90,60,100", "--midi", "8000:0x80,60,0", "--midi",
                                                   "30000:0xB0,7,0"});
    EXPECT_TRUE(AllSilent(FrameRange(held, 0, 3000)));
    EXPECT_FALSE(AllSilent(FrameRange(held, 3000, 4000)));
    EXPECT_FALSE(AllSilent(FrameRange(held, 7000, 8000)));
    EXPECT_TRUE(AllSilent(FrameRange(held, 12000, 30000))) << "the default grains fade within 0.1 s";
    EXPECT_EQ(held.Frames(), 30000u) << "ends at the boundary of the last event, stopped";

    // Without the late controller the render ends at the first stopped boundary after the release.
    const RenderedWav released = RenderOk("released.wav", {"--frames", "40000", "--buffer-frames", "1000", "--midi",
                                                           "3000:0x90,60,100", "--midi", "8000:0x80,60,0"});
    // The length is in whole buffers, so the two bounds leave 10000 or 11000 frames. A fade of at
    // most 0.1 s, 2205 frames, is over by 10205, which makes 11000 the latest end.
    EXPECT_GT(released.Frames(), 9000u);
    EXPECT_LT(released.Frames(), 12000u);
    // An event still to come may change the length but not the sound before it.
    EXPECT_EQ(released.samples, FrameRange(held, 0, released.Frames()));
}

TEST_F(MidiSession, KeysArrivingTogetherStartTheSoundAndKeepIt) {
    // Three keys in one buffer and no release: the sound must still be there in the last two
    // buffers, and the full length shows that the early end did not trigger.
    const RenderedWav chord = RenderOk("chord.wav", With(kShort, {"--midi", "1000:0x90,60,100", "--midi",
                                                                  "1000:0x90,64,100", "--midi", "1000:0x90,67,100"}));
    EXPECT_TRUE(AllSilent(FrameRange(chord, 0, 1000)));
    EXPECT_FALSE(AllSilent(FrameRange(chord, 18000, 20000)));
    EXPECT_EQ(chord.Frames(), 20000u);
}

TEST_F(MidiSession, AHardStopIsSilentFromTheNextBufferAndAKeyStartsAgain) {
    // The release at 5000 has no fade here, so the buffer starting there is already silent. The
    // key due at 9000 keeps the session from ending in that silence.
    const RenderedWav stops = RenderOk("hard.wav", With(kShort, {"--hard-stop", "--midi", "0:0x90,60,100", "--midi",
                                                                 "5000:0x80,60,0", "--midi", "9000:0x90,62,100"}));
    EXPECT_FALSE(AllSilent(FrameRange(stops, 4000, 5000)));
    EXPECT_TRUE(AllSilent(FrameRange(stops, 5000, 9000)));
    EXPECT_FALSE(AllSilent(FrameRange(stops, 9000, 10000)));
}

// Deltas are variable-length numbers: 0x81, 0x40 is 1 x 128 + 64 = 192 ticks, half a second at
// this tempo or 11025 frames, and 0x40 is 64 ticks or 3675 frames.
TEST_F(MidiSession, AFileSoundsAsItsMessagesGivenOnTheCommandLine) {
    // A quarter of 250000 us: the key at tick 96 falls on frame 5512 (5512.5), the bend on 11025,
    // its return (running status) on 22050 and the release on 25725.
    const std::string file = WriteFile("song.mid", Smf(0, {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // tempo
                                                         0x60, 0x90, 60, 100,                       // key
                                                         0x60, 0xE0, 0, 100,                        // bend
                                                         0x81, 0x40, 0, 64,                         // back
                                                         0x40, 0x80, 60, 0}));                      // release
    // None of the event frames is a multiple of 512, so they wait for the next boundary: 5512
    // takes effect at 5632 and 11025 at 11264. The half frame of the key therefore makes no
    // difference, whichever way it is rounded.
    const std::vector<std::string> words = {"--frames", "40000", "--buffer-frames", "512"};
    const RenderedWav fromFile = RenderOk("file.wav", With(words, {"--midi-file", file}));
    const RenderedWav fromLine = RenderOk(
        "line.wav", With(words, {"--midi", "5512:0x90,60,100", "--midi", "11025:0xE0,0,100", "--midi",
                                 "22050:0xE0,0,64", "--midi", "25725:0x80,60,0"}));
    EXPECT_EQ(fromFile.samples, fromLine.samples);
    EXPECT_FALSE(AllSilent(fromFile.samples));
}

TEST_F(MidiSession, AFileWithoutALengthLastsToItsLastEventAndTenSeconds) {
    // One key at tick 192, one second at the default tempo; it is never released.
    const std::string file = WriteFile("key.mid", Smf(1, {0x81, 0x40, 0x90, 60, 100}));
    // With no --frames or --seconds the file sets the length: 242550 frames are 59.2 buffers,
    // rounded up to 60. The held key prevents an early end.
    const RenderedWav wav = RenderOk("long.wav", {"--midi-file", file});
    EXPECT_EQ(wav.Frames(), 60u * 4096) << "22050 + 220500 frames in whole buffers of 4096";
    EXPECT_TRUE(AllSilent(FrameRange(wav, 0, 24576))) << "the key waits for the buffer at 6 x 4096";
    EXPECT_FALSE(AllSilent(FrameRange(wav, 24576, 28672)));
}

TEST_F(MidiSession, ProgramChangesRecallTheSlotsOfTheStartupBanks) {
    // Bank A's slot 1 holds an output level of 0.
    {
        // The instrument lives just for this block; the renders below get the patch from the bank
        // file alone.
        const auto instrument = std::make_unique<Instrument>();
        InitInstrument(*instrument);
        instrument->patchesDirectory = dir.path.string() + "/";
        SetFromSlider(instrument->params, ParamId::OutputAmp, 0, Clock(*instrument));
        StorePatch(*instrument, 0, 1);
        // Set before writing, since the bank file is named after it.
        instrument->banks.banks[0].name = "A";
        // Nonzero means written. Without the file there would be nothing to recall, so the test
        // stops here.
        ASSERT_NE(WritePatchBank(instrument->platform, instrument->patchesDirectory, instrument->banks.banks[0]), 0);
    }
    // The short change time lets a recalled level settle quickly. The change comes at 5000 and
    // silence is checked from 7000; the stretch between is left out because the level may still be
    // gliding.
    const std::vector<std::string> words =
        With(kShort, {"--set", "ChangeTime=1", "--midi", "0:0x90,60,100", "--midi", "5000:0xC0,1"});
    const RenderedWav recalled = RenderOk("recalled.wav", With(words, {"--banks", dir.path.string()}));
    EXPECT_FALSE(AllSilent(FrameRange(recalled, 4000, 5000)));
    EXPECT_TRUE(AllSilent(FrameRange(recalled, 7000, 20000)));

    // With no banks loaded the same program change finds no stored patch, so the sound goes on.
    // The run after it has the banks but a different response, and must match this one.
    const RenderedWav withoutBanks = RenderOk("empty.wav", words);
    const RenderedWav programsOff =
        RenderOk("off.wav", With(words, {"--banks", dir.path.string(), "--midi-response", "0=1805"}));
    EXPECT_FALSE(AllSilent(FrameRange(withoutBanks, 7000, 20000)));
    EXPECT_EQ(programsOff.samples, withoutBanks.samples);

    // Program 0 goes back to the Default Patch.
    const RenderedWav back = RenderOk("back.wav", With(words, {"--banks", dir.path.string(), "--midi", "10000:0xC0,0"}));
    EXPECT_TRUE(AllSilent(FrameRange(back, 7000, 10000)));
    EXPECT_FALSE(AllSilent(FrameRange(back, 12000, 20000)));
}

TEST_F(MidiSession, UnplayableFilesAndMissingDirectoriesAreBadInputAndNothingIsWritten) {
    // The files are written while this list is built, before the first run. The last one is
    // well-formed but too long: 33554431 ticks at 192 a second are about 174763 s, which at 48000
    // Hz in 16-bit stereo is some 33.5 GB, past the 32-bit sizes of a WAV header.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"format 2", {"--midi-file", WriteFile("f2.mid", Smf(2, {0x00, 0x90, 60, 100}))}},
        {"not a MIDI file", {"--midi-file", WriteFile("text.mid", {'h', 'e', 'l', 'l', 'o'})}},
        {"a missing file", {"--midi-file", Path("none.mid")}},
        {"a directory as file", {"--midi-file", dir.path.string()}},
        {"missing banks", {"--banks", Path("no-such-dir")}},
        {"a file as banks", {"--banks", WriteFile("plain.txt", {'x'})}},
        {"too long", {"--midi-file", WriteFile("far.mid", Smf(0, {0x8F, 0xFF, 0xFF, 0x7F, 0x90, 60, 100})),
                      "--rate", "48000", "--stereo"}},
    };
    for (const auto& [what, words] : cases) {
        // The cases share one output name, so a file left behind by a refused run shows up in the
        // check right after it.
        const InProcessRun run = Run("bad.wav", words);
        EXPECT_EQ(run.result.exitCode, kExitBadInput) << what << ": " << run.errors;
        EXPECT_FALSE(std::filesystem::exists(Path("bad.wav"))) << what;
        EXPECT_FALSE(run.errors.empty()) << what;
    }
}

}  // namespace
}  // namespace morsello::testing
