// Clean-up at exit and the fatal-error path.
#include "output/shutdown.h"

#include "midi/midi_device.h"
#include "output/play_cycle.h"
#include "soundfile/recording.h"

namespace morsello {

// Winds the program down in a fixed order, playback first and the recording last; the fatal path
// shows its message before this clean-up and ends the program with -1 only after it.
void ShutdownEngine(Instrument& instrument) {
    if (instrument.play.playing) StopPlayback(instrument);
    CloseMIDIinput(instrument);
    instrument.midi.settings.deviceList.clear();
    instrument.devices = WaveOutDevices{};
    CloseRecording(instrument.recording, instrument.output.bufferFrames);
}

void FatalError(Instrument& instrument, std::string_view text) {
    ShowMessage(instrument.platform, "Fatal error", text);
    ShutdownEngine(instrument);
    EndProgram(instrument.platform, -1);
}

}  // namespace morsello
