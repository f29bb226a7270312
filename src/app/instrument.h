// The run-wide record: everything the program holds for the whole run, created once.
#pragma once

#include <string>

#include "app/platform_seam.h"
#include "engine/grain_engine.h"
#include "engine/sound_snapshot.h"
#include "engine/wave_format.h"
#include "midi/midi_in.h"
#include "midi/midi_state.h"
#include "output/output_config.h"
#include "output/output_ring.h"
#include "output/play_state.h"
#include "output/render_load.h"
#include "output/wave_out.h"
#include "params/parameter_store.h"
#include "patches/banks.h"
#include "settings/settings_store.h"
#include "soundfile/recording.h"

namespace morsello {

struct Instrument {
    PlatformSeam platform;
    ParameterStore params;
    GrainEngine engine;
    SoundSnapshot soundSnapshot;  // the loop and grains after the last rendered buffer, for the sound view
    OutputConfig output;
    WaveFormat outputFormat;  // the output format record: derived from output at each open
    PlayState play;
    RenderLoad load;              // shown in the status bar while playing
    WaveOut waveOut;              // the sound output device, filled by the desktop or a test
    WaveOutDevices devices;       // the device list, built by InitOutput
    OutputRing ring;
    int32_t deviceGeneration = 0; // generation of the latest open; 0 before the first
    Recording recording;
    std::string soundDirectory = ".";
    std::string soundPath;  // the last sound file loaded successfully; empty while none was
    std::string loadDirectory;  // where the load dialog opens: the last sound's, kept between runs; empty: soundDirectory
    bool soundViewShown = true;  // the sound view strip of the large layout, kept between runs
    Banks banks;
    std::string patchesDirectory = "Patches/";  // where bank files live, ending in '/'
    SettingsStore settings;          // filled by the desktop or a test; empty: defaults, nothing saved
    SavedDeviceNames savedDevices;   // as read at start-up
    int32_t lastStatusId = 0;  // the last text the bank panel put into the message pane, or 0
    MidiState midi;
    MidiIn midiIn;  // the MIDI input device, filled by the desktop or a test
};

// Parameter store with its defaults, engine tables, the test tone with a full reset, the pool.
void InitInstrument(Instrument& instrument);

// Ramps are scheduled in output frames against the engine's frame counter.
inline RampClock Clock(const Instrument& instrument) {
    return RampClock{instrument.output.rate, instrument.engine.sampleCounter};
}

}  // namespace morsello
