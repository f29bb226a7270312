// The "I/O Options" dialog's logic: the output and MIDI choices made in the live records as the
// user makes them, OK applying what needs applying, Cancel putting both records back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/instrument.h"

namespace morsello {

// Control ids of the dialog.
constexpr int kOutputDeviceList = 1033;
constexpr int kBufferSizeList = 1034;
constexpr int kBufferCountEdit = 1035;
constexpr int kLatencyText = 1036;
constexpr int kMidiDeviceList = 1037;
constexpr int kSampleRateList = 1038;
constexpr int kMoveSlidersBox = 1039;
constexpr int kMonitorInputBox = 1040;
constexpr int kMidiChannelEdit = 1045;
constexpr int kMidiChannelUpDown = 1046;
constexpr int kBufferCountUpDown = 1048;
constexpr int kSoundOutputGroup = 1090;
constexpr int kMidiInputGroup = 1091;
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

constexpr int32_t kMinBufferCount = 3;
constexpr int32_t kMaxBufferCount = 16;
constexpr int32_t kMaxMidiChannel = 16;

// What the dialog's controls show. The handlers keep it in step with the live records; the
// window draws it after every event.
struct IOOptionsView {
    std::vector<std::string> outputDevices;  // the default output first when there is one
    int32_t outputDevice = -1;               // list positions; -1: nothing selected
    std::vector<std::string> bufferSizes;
    int32_t bufferSize = -1;
    std::vector<std::string> sampleRates;
    int32_t sampleRate = -1;
    std::string bufferCount;  // the edit boxes' texts
    std::string midiChannel;
    std::vector<std::string> midiDevices;  // "None" first
    int32_t midiDevice = 0;
    bool moveSliders = false;
    bool monitorInput = false;
    std::string latency;  // "Latency: %.2f s"
    bool closed = false;  // OK went through, or Cancel
};

struct IOOptionsDialog {
    OutputConfig outputSnapshot;
    MidiSettings midiSnapshot;
    IOOptionsView view;
};

// The sizes and rates offered, in list order.
int32_t BufferSizeAt(int32_t position);  // 1 << (position + 8)
int32_t SampleRateAt(int32_t position);  // 48000 down to 8000

// Opening: both snapshots, every list with its selection, the edit boxes, the switches and the
// latency.
void OpenIOOptions(Instrument& instrument, IOOptionsDialog& dialog);

// A list's selection was made (position in the list).
void IOOptionsListChosen(Instrument& instrument, IOOptionsDialog& dialog, int controlId, int32_t position);

// An edit box lost the focus with this text.
void IOOptionsEditLeft(Instrument& instrument, IOOptionsDialog& dialog, int controlId, const std::string& text);

// The buffer count's up-down control moved to position.
void IOOptionsCountStepped(Instrument& instrument, IOOptionsDialog& dialog, int32_t position);

// A check box was clicked into this state.
void IOOptionsBoxClicked(Instrument& instrument, IOOptionsDialog& dialog, int controlId, bool checked);

// OK, with the channel edit box's text at that moment. A MIDI device that cannot be opened keeps
// the dialog open (its box has been shown).
void IOOptionsOk(Instrument& instrument, IOOptionsDialog& dialog, const std::string& channelText);

// Cancel: both records as they were when the dialog opened, except whether MIDI input is open.
void IOOptionsCancel(Instrument& instrument, IOOptionsDialog& dialog);

}  // namespace morsello
