// The settings kept between runs: defaults, packing, damaged values and devices found by name.
#include <gtest/gtest.h>

#include <memory>

#include "app/instrument.h"
#include "app/menu_commands.h"
#include "app/start_up.h"
#include "midi/midi_input.h"
#include "output/output_setup.h"
#include "output/play_cycle.h"
#include "settings/settings.h"
#include "support/fake_midi_in.h"
#include "support/fake_platform.h"
#include "support/fake_wave_out.h"
#include "support/memory_settings.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

using testing::FakePlatform;
using testing::FakeWaveOut;
using testing::MemorySettings;
using testing::TempDir;

// A fresh instrument started over a settings store, as the program starts.
struct StartedRun {
    // The fakes and the store are all connected before StartInstrument runs, because start-up
    // reads the settings, looks the saved device names up in these lists and opens the MIDI input.
    // The store is taken by reference, so a test can fill it beforehand, check what was written to
    // it, and hand it on to a second run.
    explicit StartedRun(MemorySettings& stored, WaveOutDevices devices = FakeWaveOut{}.devices,
                        MidiInDevices midiDevices = testing::FakeMidiIn{}.devices) {
        device.devices = std::move(devices);
        keyboard.devices = std::move(midiDevices);
        instrument->platform = platform.Seam();
        instrument->waveOut = device.Table();
        instrument->midiIn = keyboard.Table();
        instrument->settings = stored.Store();
        const std::string root = dir.path.string();
        StartInstrument(*instrument, {root + "/", root + "/", root});
    }
    FakePlatform platform;
    FakeWaveOut device;
    testing::FakeMidiIn keyboard;
    TempDir dir;
    // Declared last and therefore destroyed first, while the fakes its seams came from still
    // exist.
    std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>();
};

TEST(Settings, AFirstRunTakesEveryDefault) {
    // Nothing is stored here, so each value below comes from the defaults and not from a saved
    // word.
    MemorySettings stored;
    StartedRun run(stored);
    const OutputConfig& output = run.instrument->output;
    EXPECT_EQ(output.rate, 22050);
    EXPECT_EQ(output.bufferCount, 8);
    EXPECT_EQ(output.bufferFrames, 4096);
    EXPECT_FALSE(output.stereo);
    EXPECT_TRUE(output.softStop);
    EXPECT_TRUE(output.restartLoopOnPlay);
    EXPECT_EQ(output.device, 0);
    EXPECT_EQ(run.instrument->recording.sameFileMode, 1);
    EXPECT_EQ(run.instrument->recording.outputFileNumber, 0);
    // Reading closes the store it opened, once, even when it found no values in it.
    EXPECT_EQ(stored.closes, 1);
}

// Each row stores a single word and leaves the others missing, so the columns that word doesn't
// cover must show their defaults. This also catches a word that spills into a neighbour's fields.
TEST(Settings, PackedWordsUnpackBitByBit) {
    struct Case {
        const char* name;
        uint32_t word;
        int32_t count, frames;
        bool stereo, softStop, restart;
        int sameFile, number;
    };
    // Sound buffers holds the count in its low byte and the frames in bits 8 to 22: 0x00200010
    // gives 0x10 = 16 buffers and 0x2000 = 8192 frames. Output file holds the same-file mode in
    // its low byte and the number above it: 0x2A00 gives mode 0 and 0x2A = 42. Sound options uses
    // bit 0 for stereo, bit 1 for the soft stop and bit 2 for restarting the loop, so 6 means mono
    // with both others on.
    const Case cases[] = {
        {"Sound buffers", 0x00200010, 16, 8192, false, true, true, 1, 0},
        {"Sound buffers", 0x00802010, 16, 32, false, true, true, 1, 0},  // bits 23..31 are not read
        {"Output file", 0x00002A00, 8, 4096, false, true, true, 0, 42},
        {"Output file", 0xFFFF80FF, 8, 4096, false, true, true, 1, 0},   // number bits 8..14 only
        {"Sound options", 1, 8, 4096, true, false, false, 1, 0},
        {"Sound options", 0xFFFFFFF8, 8, 4096, false, false, false, 1, 0},
        {"Sound options", 6, 8, 4096, false, true, true, 1, 0},
    };
    for (const Case& c : cases) {
        MemorySettings stored;
        stored.words[c.name] = c.word;
        StartedRun run(stored);
        const Instrument& i = *run.instrument;
        // The rows share the same expectations, so the trace tells which word a failure belongs
        // to.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.word));
        EXPECT_EQ(i.output.bufferCount, c.count);
        EXPECT_EQ(i.output.bufferFrames, c.frames);
        EXPECT_EQ(i.output.stereo, c.stereo);
        EXPECT_EQ(i.output.softStop, c.softStop);
        EXPECT_EQ(i.output.restartLoopOnPlay, c.restart);
        EXPECT_EQ(i.recording.sameFileMode, c.sameFile);
        EXPECT_EQ(i.recording.outputFileNumber, c.number);
    }
}

TEST(Settings, WhatIsWrittenIsReadBackByTheNextRun) {
    // The first run ends with its scope, so the second can learn the values only from the store.
    // Nearly all of them differ from the defaults, which a failed read would otherwise imitate.
    MemorySettings stored;
    {
        StartedRun first(stored);
        OutputConfig& output = first.instrument->output;
        output.rate = 44100;
        output.bufferCount = 3;
        output.bufferFrames = 256;
        output.stereo = true;
        output.softStop = false;
        output.device = 1;
        first.instrument->recording.sameFileMode = 0;
        first.instrument->recording.outputFileNumber = 17;
        // WriteSettings returns 1 once the values are stored, and 0 when there is no store or it
        // can't be opened.
        EXPECT_EQ(WriteSettings(*first.instrument), 1);
    }
    EXPECT_EQ(stored.words["Sample rate"], 44100u);
    EXPECT_EQ(stored.words["Sound buffers"], 256u * 256 + 3);
    // Restarting the loop was left on (4) and stereo was switched on (1), while the soft stop's 2
    // is absent.
    EXPECT_EQ(stored.words["Sound options"], 4u + 1);
    EXPECT_EQ(stored.words["Output file"], 17u * 256);
    // The device is chosen by position but also saved by name, so that it can be found again after
    // the list changes.
    EXPECT_EQ(stored.texts["Output device name"], "Fake: second");

    StartedRun second(stored);
    const Instrument& i = *second.instrument;
    EXPECT_EQ(i.output.rate, 44100);
    EXPECT_EQ(i.output.bufferCount, 3);
    EXPECT_EQ(i.output.bufferFrames, 256);
    EXPECT_TRUE(i.output.stereo);
    EXPECT_FALSE(i.output.softStop);
    EXPECT_TRUE(i.output.restartLoopOnPlay);
    EXPECT_EQ(i.output.device, 1);
    EXPECT_EQ(i.recording.sameFileMode, 0);
    EXPECT_EQ(i.recording.outputFileNumber, 17);
    // Index 2 is the last of the three buffers, and stereo takes two samples for each of the 256
    // frames.
    EXPECT_EQ(i.ring.samples[2].size(), 2u * 256);  // the buffers were allocated for the read settings
}

// The sound view's switch and the directory the load dialog opens in come back in the next run;
// a run that loaded nothing keeps the directory it was given.
TEST(Settings, TheSoundViewAndTheLastSoundDirectoryComeBack) {
    MemorySettings stored;
    {
        StartedRun first(stored);
        EXPECT_TRUE(first.instrument->soundViewShown);
        EXPECT_EQ(first.instrument->loadDirectory, "");
        first.instrument->soundViewShown = false;
        first.instrument->loadDirectory = "/sounds/voices";
        EXPECT_EQ(WriteSettings(*first.instrument), 1);
    }
    EXPECT_EQ(stored.words["Sound view"], 0u);
    EXPECT_EQ(stored.texts["Sound directory"], "/sounds/voices");
    {
        StartedRun second(stored);
        // The view is shown by default, so false here proves that the stored 0 was read and not
        // taken for a missing value.
        EXPECT_FALSE(second.instrument->soundViewShown);
        EXPECT_EQ(second.instrument->loadDirectory, "/sounds/voices");
        // Only the switch changes in this run. The second write must still carry the directory,
        // though nothing set it since it was read.
        second.instrument->soundViewShown = true;
        EXPECT_EQ(WriteSettings(*second.instrument), 1);
    }
    EXPECT_EQ(stored.words["Sound view"], 1u);
    EXPECT_EQ(stored.texts["Sound directory"], "/sounds/voices");
}

TEST(Settings, AStoreThatCannotBeOpenedGivesDefaultsAndSavesNothing) {
    MemorySettings stored;
    stored.words["Sample rate"] = 44100;
    // The flag refuses both the read at start-up and the later write, so the stored 44100 is
    // neither used nor replaced by 8000. Nothing was opened, so nothing may be closed either.
    stored.opens = false;
    StartedRun run(stored);
    EXPECT_EQ(run.instrument->output.rate, 22050);
    run.instrument->output.rate = 8000;
    EXPECT_EQ(WriteSettings(*run.instrument), 0);
    EXPECT_EQ(stored.words["Sample rate"], 44100u);
    EXPECT_EQ(stored.closes, 0);
}

TEST(Settings, AMissingValueTakesItsDefaultAndLeavesTheOthers) {
    MemorySettings stored;
    stored.words["Sample rate"] = 32000;
    // Low byte 0 and number 5. The missing Sound buffers word between the two present ones must
    // not stop the reading.
    stored.words["Output file"] = 0x0500;
    StartedRun run(stored);
    EXPECT_EQ(run.instrument->output.rate, 32000);
    EXPECT_EQ(run.instrument->output.bufferCount, 8);
    EXPECT_EQ(run.instrument->recording.outputFileNumber, 5);
}

// A hand-edited or damaged file: values the output cannot run with take their defaults, a rate
// the list does not offer stays.
TEST(Settings, OutputValuesTheProgramCannotRunWithTakeTheirDefaults) {
    struct Case {
        uint32_t rate, buffers;
        int32_t expectedRate, expectedCount, expectedFrames;
    };
    // Count and frames are judged separately from the rate, so a bad rate leaves good buffers
    // alone and the reverse. The accepted counts run from 3 to 16: 0x100002 and 0x100011 ask for 2
    // and 17 and both get 8. The last row sits at the upper edge of both fields, with 16 buffers
    // and all fifteen frame bits set, and passes unchanged.
    const Case cases[] = {
        {96000, 0x100008, 96000, 8, 4096},
        {0, 0x100008, 22050, 8, 4096},
        {0xFFFFFF38, 0x100008, 22050, 8, 4096},  // -200
        {8000, 0x100002, 8000, 8, 4096},         // two buffers never restart the device
        {8000, 0x100011, 8000, 8, 4096},         // seventeen do not fit the ring
        {8000, 0x0000FF, 8000, 8, 4096},         // no frames at all
        {8000, 0x7FFF10, 8000, 16, 32767},
    };
    for (const Case& c : cases) {
        MemorySettings stored;
        stored.words["Sample rate"] = c.rate;
        stored.words["Sound buffers"] = c.buffers;
        StartedRun run(stored);
        SCOPED_TRACE(std::to_string(c.rate) + " " + std::to_string(c.buffers));
        EXPECT_EQ(run.instrument->output.rate, c.expectedRate);
        EXPECT_EQ(run.instrument->output.bufferCount, c.expectedCount);
        EXPECT_EQ(run.instrument->output.bufferFrames, c.expectedFrames);
    }
}

TEST(Settings, TheOutputDeviceIsFoundByNameWhereverTheListPutsIt) {
    // A new card at the front pushes the first device to position 2, so a lookup that trusted
    // positions would pick the wrong one.
    const WaveOutDevices reordered{true, "Fake: default", {"Fake: new card", "Fake: second", "Fake: first"}, {}};
    struct Case {
        std::optional<std::string> savedName;
        int32_t expected;
        bool notFound;
    };
    // An empty name and a missing one are different cases. Empty is a deliberate choice of the
    // default device and gives no message, while missing falls back to the position, which is 0
    // here because none is stored.
    const Case cases[] = {
        {"Fake: second", 1, false},
        {"Fake: first", 2, false},
        {"", kDefaultDevice, false},
        {"Fake: unplugged", kDefaultDevice, true},
        {std::nullopt, 0, false},  // an older file without names: the stored position
    };
    for (const Case& c : cases) {
        MemorySettings stored;
        if (c.savedName) stored.texts["Output device name"] = *c.savedName;
        StartedRun run(stored, reordered);
        SCOPED_TRACE(c.savedName.value_or("(none)"));
        EXPECT_EQ(run.instrument->output.device, c.expected);
        // Only the unplugged device has to be reported, word for word. For the other rows it is
        // enough that the pane doesn't speak of a missing device.
        const std::string status = run.platform.statusText[kMessagePane];
        if (c.notFound)
            EXPECT_EQ(status, "Output device Fake: unplugged not found: using the default");
        else
            EXPECT_EQ(status.find("not found"), std::string::npos);
    }
}

TEST(Settings, TheDefaultOutputIsSavedAsAnEmptyName) {
    MemorySettings stored;
    StartedRun run(stored);
    // The default device has no place in the list, so it needs a name of its own in the store. The
    // empty text written here is the one the lookup reads back as kDefaultDevice.
    run.instrument->output.device = kDefaultDevice;
    WriteSettings(*run.instrument);
    EXPECT_EQ(stored.texts["Output device name"], "");
}

TEST(Settings, ExitWritesTheSettings) {
    MemorySettings stored;
    StartedRun run(stored);
    run.instrument->output.rate = 16000;
    // The test never calls WriteSettings itself, so the new rate can reach the store only through
    // the exit command.
    ExitCommand(*run.instrument);
    EXPECT_EQ(stored.words["Sample rate"], 16000u);
}

TEST(Settings, MidiSettingsHaveTheirDefaultsAndComeBack) {
    MemorySettings stored;
    {
        StartedRun first(stored);
        const MidiSettings& midi = first.instrument->midi.settings;
        EXPECT_EQ(midi.selectedDevice, 0);
        EXPECT_EQ(midi.channel, kOmni);
        EXPECT_TRUE(midi.moveSliders);
        EXPECT_TRUE(midi.monitorInput);
        EXPECT_EQ(midi.response, (MidiResponse{1837, 0, 0, 0, 0, 0, 0}));
        // Start-up opens the selected input, and that must be the first call the MIDI driver sees.
        EXPECT_EQ(first.keyboard.calls.front(), "open 0");

        MidiSettings& changed = first.instrument->midi.settings;
        changed.selectedDevice = 1;
        changed.channel = 16;
        changed.moveSliders = false;
        // The changed slots are 1 and 6, the last one, so a loop that stops early or is shifted by
        // one shows up. The names in the store count from 0 as the array does.
        changed.response = {1837, 0x4000103, 0, 0, 0, 0, 0x2000201};
        WriteSettings(*first.instrument);
    }
    EXPECT_EQ(stored.words["MIDI input device"], 1u);
    EXPECT_EQ(stored.words["MIDI input channel"], 16u);
    // Monitoring stayed on and moving the sliders went off, which leaves just bit 1 set.
    EXPECT_EQ(stored.words["MIDI monitor"], 2u);
    EXPECT_EQ(stored.words["MIDI response (1)"], 0x4000103u);
    EXPECT_EQ(stored.words["MIDI response (6)"], 0x2000201u);
    EXPECT_EQ(stored.texts["MIDI input device name"], "JACK: keys");

    StartedRun second(stored);
    const MidiSettings& midi = second.instrument->midi.settings;
    EXPECT_EQ(midi.selectedDevice, 1);
    EXPECT_EQ(midi.channel, 16);
    EXPECT_FALSE(midi.moveSliders);
    EXPECT_TRUE(midi.monitorInput);
    EXPECT_EQ(midi.response, (MidiResponse{1837, 0x4000103, 0, 0, 0, 0, 0x2000201}));
    EXPECT_EQ(second.keyboard.calls.front(), "open 1");
}

// Program changes are switched in the menu, which changes only the decoded field.
TEST(Settings, TheNoteResponseIsSavedWithTheProgramChangeSwitch) {
    MemorySettings stored;
    StartedRun run(stored);
    // The bit worth 32 in response 0 is rebuilt from programChange at each write. Here the
    // response still has it set and the field is 0, so 1805 is saved; below, the response lacks it
    // and the field puts it back, giving 1837. The field wins both ways.
    run.instrument->midi.settings.programChange = 0;
    WriteSettings(*run.instrument);
    EXPECT_EQ(stored.words["MIDI response (0)"], 1837u - 32);
    run.instrument->midi.settings.programChange = kProgramChange;
    run.instrument->midi.settings.response[0] = 1837 - 32;
    WriteSettings(*run.instrument);
    EXPECT_EQ(stored.words["MIDI response (0)"], 1837u);
}

TEST(Settings, TheMidiDeviceIsFoundByNameOrKeepsItsStoredPlace) {
    const MidiInDevices plugged{{"ALSA: Other:0", "JACK: keys", "ALSA: Keys:0"}, {}};
    struct Case {
        std::optional<std::string> savedName;
        uint32_t storedPosition;
        std::string opened;
        std::string status;
    };
    // A name that is found beats the position: Keys is opened at 2 although 0 was stored. A lost
    // name falls back to the stored position with a message, and position 7, past the end of three
    // devices, becomes 0. 0xFFFFFFFF with an empty name opens nothing, and without a name the
    // position is used silently.
    const Case cases[] = {
        {"ALSA: Keys:0", 0, "open 2", ""},
        {"JACK: keys", 2, "open 1", ""},
        {"ALSA: Gone:0", 1, "open 1", "MIDI input device ALSA: Gone:0 not found: using JACK: keys"},
        {"ALSA: Gone:0", 7, "open 0", "MIDI input device ALSA: Gone:0 not found: using ALSA: Other:0"},
        {"", 0xFFFFFFFF, "", ""},  // "None"
        {std::nullopt, 2, "open 2", ""},
    };
    for (const Case& c : cases) {
        MemorySettings stored;
        if (c.savedName) stored.texts["MIDI input device name"] = *c.savedName;
        stored.words["MIDI input device"] = c.storedPosition;
        StartedRun run(stored, FakeWaveOut{}.devices, plugged);
        SCOPED_TRACE(c.savedName.value_or("(none)"));
        // Calling front() on an empty list is undefined, and the row that opens no device leaves
        // the list empty.
        EXPECT_EQ(run.keyboard.calls.empty() ? "" : run.keyboard.calls.front(), c.opened);
        EXPECT_EQ(run.platform.statusText[kMessagePane], c.status);
    }
}

// From and To are seven bits wide, the dialog offers 0 to 100 percent: a hand-edited 127 would
// drive the grain rate past its top, through the value the rate's divisor is zero at.
TEST(Settings, ResponsePercentsAboveAHundredAreLimitedToAHundred) {
    constexpr uint32_t kVelocityToGrainFreq = 0x4000000u + 0x10000000u + 3 * 0x10000u;
    MemorySettings stored;
    stored.words["MIDI response (1)"] = kVelocityToGrainFreq + 127 * 256 + 127;
    // The two percents are limited one by one: 101 drops to 100 while the 20 beside it stays, and
    // the bits above them are kept.
    stored.words["MIDI response (2)"] = kVelocityToGrainFreq + 20 * 256 + 101;
    StartedRun run(stored);
    EXPECT_EQ(run.instrument->midi.settings.response[1], kVelocityToGrainFreq + 100 * 256 + 100);
    EXPECT_EQ(run.instrument->midi.settings.response[2], kVelocityToGrainFreq + 20 * 256 + 100);

    run.instrument->output.rate = 8000;
    run.instrument->output.bufferFrames = 256;
    // Start-up allocated the buffers for 4096 frames, so they must be allocated again after the
    // size changes and before a note starts playing.
    AllocateOutputBuffers(*run.instrument, run.instrument->output.bufferCount);
    // A note-on for key 60 at full velocity, packed with the status in the low byte, then the key,
    // then the velocity. Full velocity drives the response to its upper end.
    ApplyMIDImessage(*run.instrument, 0x90 | (60 << 8) | (127 << 16));
    ASSERT_TRUE(run.instrument->play.playing);
    // Forty buffers of 256 frames at 8000 Hz make 1.28 s of sound, each one finished through the
    // same callback the device would use.
    for (int i = 0; i < 40; ++i) {
        const testing::BufferReport report = run.device.PlayNext();
        OnBufferDone(*run.instrument, report.k, report.generation);
    }
    // A hundred percent lands exactly on the slider's maximum and not beyond it.
    EXPECT_EQ(Target(run.instrument->params, ParamId::GrainFreq), SliderTable[Index(ParamId::GrainFreq)].max);
}

TEST(Settings, WithoutAStoreTheSettingsStayAsTheyAre) {
    // This instrument skips start-up and has no store. Reading must report 0 and leave the 8000
    // alone instead of putting the default 22050 over it.
    Instrument instrument;
    instrument.output.rate = 8000;
    EXPECT_EQ(ReadSettings(instrument), 0);
    EXPECT_EQ(instrument.output.rate, 8000);
    EXPECT_EQ(WriteSettings(instrument), 0);
}

}  // namespace
}  // namespace morsello
