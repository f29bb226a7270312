// The "I/O Options" dialog's handlers.
#include "settings/io_options_dialog.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

#include "midi/midi_device.h"
#include "output/output_setup.h"
#include "output/play_cycle.h"

namespace morsello {

namespace {

// Carries the dialog's choices between the live records in Instrument and the view that the window
// draws. Opening takes snapshots of the output and MIDI records and fills the view; the handlers
// then write accepted input to the live record and the view together. Opening has to come first,
// because OK compares with the snapshots and Cancel writes them back. Lists work by position, and
// the same mapping serves to show a value and to take a choice.
constexpr int32_t kBufferSizeCount = 7;
constexpr std::array<int32_t, 7> kSampleRates = {48000, 44100, 32000, 22050, 16000, 11025, 8000};

// 1 when the output list starts with the system's default output, which stands for device -1.
int32_t DefaultEntries(const Instrument& instrument) { return instrument.devices.hasDefault ? 1 : 0; }

// A text read as an unsigned decimal number; nothing for anything else.
std::optional<int32_t> UnsignedNumber(const std::string& text) {
    // Spaces at the ends are dropped: " 12 " gives 12, while "1 2", "-1" and an empty box give
    // nothing.
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos) return std::nullopt;
    int64_t value = 0;
    for (size_t k = begin; k <= end; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
        value = value * 10 + (text[k] - '0');
        // Tested after each digit, so the 64-bit value stays far from overflow: 2147483647 passes,
        // 2147483648 does not.
        if (value > INT32_MAX) return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

void ShowLatency(const Instrument& instrument, IOOptionsView& view) {
    const OutputConfig& output = instrument.output;
    char text[64];
    // The cast makes the whole calculation floating point, so no fraction is lost: 8 buffers of
    // 2048 frames at 44100 give 16384 / 44100, shown as 0.37 s.
    std::snprintf(text, sizeof text, "Latency: %.2f s",
                  static_cast<double>(output.bufferCount) * output.bufferFrames / output.rate);
    view.latency = text;
}

// Inverts a position-to-value function by trying the positions in turn: 44100 gives 1, and a rate
// not offered, such as 96000, gives -1, which the view takes as no selection.
int32_t PositionOf(int32_t value, int32_t count, int32_t (*at)(int32_t)) {
    for (int32_t position = 0; position < count; ++position)
        if (at(position) == value) return position;
    return -1;
}

void FillOutputControls(const Instrument& instrument, IOOptionsView& view) {
    const WaveOutDevices& devices = instrument.devices;
    view.outputDevices.clear();
    if (devices.hasDefault) view.outputDevices.push_back(devices.defaultName);
    view.outputDevices.insert(view.outputDevices.end(), devices.names.begin(), devices.names.end());
    // A default entry shifts the list by one, so device -1 is position 0 and device 2 is position
    // 3. Without one, device -1 stays -1 and nothing is selected.
    view.outputDevice = instrument.output.device + DefaultEntries(instrument);

    view.sampleRates.clear();
    for (int32_t rate : kSampleRates) view.sampleRates.push_back(std::to_string(rate));
    view.sampleRate = PositionOf(instrument.output.rate, static_cast<int32_t>(kSampleRates.size()), SampleRateAt);
    view.bufferSizes.clear();
    for (int32_t position = 0; position < kBufferSizeCount; ++position)
        view.bufferSizes.push_back(std::to_string(BufferSizeAt(position)));
    view.bufferSize = PositionOf(instrument.output.bufferFrames, kBufferSizeCount, BufferSizeAt);
    view.bufferCount = std::to_string(instrument.output.bufferCount);
}

void FillMidiControls(const MidiSettings& midi, IOOptionsView& view) {
    view.midiDevices = {"None"};
    view.midiDevices.insert(view.midiDevices.end(), midi.deviceList.begin(), midi.deviceList.end());
    // "None" takes position 0, so selectedDevice -1 selects it and device 0 is position 1.
    view.midiDevice = midi.selectedDevice + 1;
    view.midiChannel = std::to_string(midi.channel);
    view.moveSliders = midi.moveSliders;
    view.monitorInput = midi.monitorInput;
}

// A channel from 0 to 16 is taken; anything else shows the current channel again.
void TakeChannel(MidiSettings& midi, IOOptionsView& view, const std::string& text) {
    const std::optional<int32_t> channel = UnsignedNumber(text);
    if (channel && *channel <= kMaxMidiChannel) midi.channel = *channel;
    view.midiChannel = std::to_string(midi.channel);
}

}  // namespace

// Positions 0 to 6 give 256, 512 and so on up to 16384 frames.
int32_t BufferSizeAt(int32_t position) { return int32_t{1} << (position + 8); }

// The position must be within 0 to 6, as the array is indexed unchecked; IOOptionsListChosen tests
// it first.
int32_t SampleRateAt(int32_t position) { return kSampleRates[static_cast<size_t>(position)]; }

void OpenIOOptions(Instrument& instrument, IOOptionsDialog& dialog) {
    dialog.outputSnapshot = instrument.output;
    dialog.view = IOOptionsView{};
    FillOutputControls(instrument, dialog.view);
    dialog.midiSnapshot = instrument.midi.settings;
    FillMidiControls(instrument.midi.settings, dialog.view);
    ShowLatency(instrument, dialog.view);
}

void IOOptionsListChosen(Instrument& instrument, IOOptionsDialog& dialog, int controlId, int32_t position) {
    IOOptionsView& view = dialog.view;
    OutputConfig& output = instrument.output;
    // Rate and buffer size break out to refresh the latency; the two device lists return, as no
    // device enters that figure. A position outside its list changes nothing.
    switch (controlId) {
        case kOutputDeviceList:
            if (position < 0 || position >= static_cast<int32_t>(view.outputDevices.size())) return;
            output.device = position - DefaultEntries(instrument);
            view.outputDevice = position;
            return;
        case kSampleRateList:
            if (position < 0 || position >= static_cast<int32_t>(kSampleRates.size())) return;
            output.rate = SampleRateAt(position);
            view.sampleRate = position;
            break;
        case kBufferSizeList:
            if (position < 0 || position >= kBufferSizeCount) return;
            output.bufferFrames = BufferSizeAt(position);
            view.bufferSize = position;
            break;
        case kMidiDeviceList:
            if (position < 0 || position >= static_cast<int32_t>(view.midiDevices.size())) return;
            instrument.midi.settings.selectedDevice = position - 1;
            view.midiDevice = position;
            return;
        default: return;
    }
    ShowLatency(instrument, view);
}

void IOOptionsEditLeft(Instrument& instrument, IOOptionsDialog& dialog, int controlId, const std::string& text) {
    if (controlId == kBufferCountEdit) {
        const std::optional<int32_t> count = UnsignedNumber(text);
        // A refused text such as "2" or "17" leaves the count alone, and the next line puts the
        // current count back in the box.
        if (count && *count >= kMinBufferCount && *count <= kMaxBufferCount) instrument.output.bufferCount = *count;
        dialog.view.bufferCount = std::to_string(instrument.output.bufferCount);
    } else if (controlId == kMidiChannelEdit) {
        TakeChannel(instrument.midi.settings, dialog.view, text);
    }
}

void IOOptionsCountStepped(Instrument& instrument, IOOptionsDialog& dialog, int32_t position) {
    if (position < kMinBufferCount || position > kMaxBufferCount) return;
    instrument.output.bufferCount = position;
    dialog.view.bufferCount = std::to_string(position);
    ShowLatency(instrument, dialog.view);
}

void IOOptionsBoxClicked(Instrument& instrument, IOOptionsDialog& dialog, int controlId, bool checked) {
    MidiSettings& midi = instrument.midi.settings;
    if (controlId == kMoveSlidersBox) {
        midi.moveSliders = checked;
        dialog.view.moveSliders = checked;
    } else if (controlId == kMonitorInputBox) {
        midi.monitorInput = checked;
        dialog.view.monitorInput = checked;
    }
}

void IOOptionsOk(Instrument& instrument, IOOptionsDialog& dialog, const std::string& channelText) {
    // A MIDI note may have started the output while the dialog was open: it stops before its
    // format and buffers change under it.
    if (instrument.play.playing) StopAtOnce(instrument);
    DeriveOutputFormat(instrument.outputFormat, instrument.output, instrument.engine);
    // The open is tried only if the device differs from the one at opening. On 0 the return leaves
    // closed false, so the window stays up and Cancel can still use the snapshots.
    if (instrument.midi.settings.selectedDevice != dialog.midiSnapshot.selectedDevice &&
        OpenMIDIinput(instrument) == 0)
        return;
    // OK pressed with Enter can leave the focus in the channel box, so its text is taken here as
    // well.
    TakeChannel(instrument.midi.settings, dialog.view, channelText);
    // Passes the count from before the dialog, since instrument.output already holds the new one.
    AllocateOutputBuffers(instrument, dialog.outputSnapshot.bufferCount);
    dialog.view.closed = true;
}

void IOOptionsCancel(Instrument& instrument, IOOptionsDialog& dialog) {
    instrument.output = dialog.outputSnapshot;
    MidiSettings& midi = instrument.midi.settings;
    // deviceOpen tells the present state of the input, which restoring the settings does not
    // change, so it is carried over into the restored record.
    const bool open = midi.deviceOpen;
    midi = dialog.midiSnapshot;
    midi.deviceOpen = open;
    dialog.view.closed = true;
}

}  // namespace morsello
