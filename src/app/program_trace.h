// A line per event for tests of the whole program, which cannot look inside it: MIDI messages
// handed to the core, sliders moved on screen, the sound output opened and closed.
#pragma once

#include <memory>

#include "app/platform_seam.h"
#include "midi/midi_in.h"
#include "output/wave_out.h"

namespace morsello {

struct ProgramTrace;

// The environment variable that names the trace file; without it there is no trace.
constexpr const char* kTraceVariable = "MORSELLO_TRACE";

// A trace written to `path` (created anew), or null when path is null or cannot be written.
std::shared_ptr<ProgramTrace> OpenProgramTrace(const char* path);

// The tables and the seam with each traced entry writing a line for what it did. The
// lines, each flushed at once: "midi <count> <word in hex>", "slider <control id> <position>",
// "output open", "output closed" and "load <text of the render load pane>". All these entries run
// on the main thread.
MidiIn TracedMidiIn(MidiIn in, const std::shared_ptr<ProgramTrace>& trace);
WaveOut TracedWaveOut(WaveOut out, const std::shared_ptr<ProgramTrace>& trace);
void TraceWindowUpdates(PlatformSeam& seam, const std::shared_ptr<ProgramTrace>& trace);

}  // namespace morsello
