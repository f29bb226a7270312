// The MIDI input device over the device table the desktop fills.
#include "midi/midi_device.h"

#include "app/instrument.h"
#include "settings/settings.h"

namespace morsello {

namespace {

// An empty entry of the table: no device is there, and nothing fails.
MidiInDevices ListDevices(const MidiIn& in) { return in.listDevices ? in.listDevices() : MidiInDevices{}; }
MidiInResult Call(const std::function<MidiInResult()>& operation) { return operation ? operation() : MidiInResult{}; }

}  // namespace

int InitMIDIinput(Instrument& instrument) {
    MidiState& midi = instrument.midi;
    MidiSettings& settings = midi.settings;
    // Done with or without a device: the renderer, the response dialog and a device chosen later
    // all rely on the decoded word and the steps.
    ComputeControllerSteps(midi);
    DecodeNoteResponse(settings);
    LimitResponsePercents(settings);
    midi.currentNote = kNoNote;
    midi.velocity = -1;
    midi.bend = 0;

    const MidiInDevices devices = ListDevices(instrument.midiIn);
    if (devices.names.empty() && devices.errors.empty()) {
        settings.deviceCount = 0;
        settings.deviceList.clear();
        SetStatusText(instrument.platform, kMessagePane, kNoMidiDeviceText);
        settings.selectedDevice = kNoMidiDevice;
        return 0;
    }
    // A device that could not be read is reported and left out of the count.
    for (const std::string& error : devices.errors) ShowMessage(instrument.platform, kMidiDeviceErrorTitle, error);
    settings.deviceList = devices.names;
    settings.deviceCount = static_cast<int32_t>(devices.names.size());
    if (settings.selectedDevice < kNoMidiDevice || settings.selectedDevice >= settings.deviceCount)
        settings.selectedDevice = 0;
    ChooseSavedMidiDevice(instrument);
    if (settings.channel < kOmni || settings.channel > 16) settings.channel = 1;
    return OpenMIDIinput(instrument);
}

int OpenMIDIinput(Instrument& instrument) {
    MidiSettings& settings = instrument.midi.settings;
    if (settings.deviceOpen) CloseMIDIinput(instrument);
    if (settings.selectedDevice == kNoMidiDevice) return 1;
    MidiIn& in = instrument.midiIn;
    MidiInResult result = in.open ? in.open(settings.selectedDevice) : MidiInResult{};
    const bool opened = result.ok;
    if (opened) result = Call(in.start);
    if (result.ok) {
        settings.deviceOpen = true;
        return 1;
    }
    ShowMessage(instrument.platform, kMidiOpenErrorTitle, result.errorText);
    if (opened) Call(in.close);
    settings.deviceOpen = false;
    return 0;
}

void CloseMIDIinput(Instrument& instrument) {
    MidiSettings& settings = instrument.midi.settings;
    if (!settings.deviceOpen) return;
    Call(instrument.midiIn.stop);
    Call(instrument.midiIn.close);
    settings.deviceOpen = false;
}

}  // namespace morsello
