// Reading and writing the settings: one row per stored value, each with its default, packing and
// unpacking.
#include "settings/settings.h"

#include <array>
#include <string>

#include "app/instrument.h"
#include "resources/strings.h"

namespace morsello {

namespace {

// Names of the stored values in the string table.
constexpr int kSampleRateName = 5002;
constexpr int kSoundBuffersName = 5004;
constexpr int kOutputFileName = 5006;
constexpr int kSoundOptionsName = 5009;
constexpr int kMidiChannelName = 5020;
constexpr int kMidiDevicePositionName = 5022;
constexpr int kMidiMonitorName = 5023;
// The rows add 0 to 6 to this id, so 5030 to 5036 belong to the responses.
constexpr int kFirstMidiResponseName = 5030;  // "MIDI response (0)" .. "MIDI response (6)"
constexpr int kSoundViewName = 5060;

// Beside the numbered values: the chosen output device by name, since list positions change
// when a card is plugged in or a server starts.
constexpr std::string_view kSavedOutputDeviceName = "Output device name";
// The list position is stored as a word too. The name wins while it is still listed, and the
// position is what remains when it is not.
constexpr std::string_view kSavedMidiDeviceName = "MIDI input device name";
// Where the load dialog opens: the directory of the last sound loaded.
constexpr std::string_view kSoundDirectoryName = "Sound directory";

constexpr int kOutputDeviceNotFoundText = 5040;
constexpr int kMidiDeviceNotFoundText = 5041;

// One bit per switch: 4 restarts the loop, 2 is the soft stop, 1 is stereo. Soft stop with stereo
// gives 3, and the default word 6 means both others on and stereo off. UnpackSoundOptions must
// keep the same bit places, or words already stored change their meaning.
uint32_t PackSoundOptions(const OutputConfig& output) {
    return (output.restartLoopOnPlay ? 4u : 0u) + (output.softStop ? 2u : 0u) + (output.stereo ? 1u : 0u);
}

void UnpackSoundOptions(OutputConfig& output, uint32_t word) {
    output.stereo = (word & 1) != 0;
    output.softStop = ((word >> 1) & 1) != 0;
    output.restartLoopOnPlay = ((word >> 2) & 1) != 0;
}

// The file number sits above the low byte and the mode in it: number 12 with mode 1 gives 12 * 256
// + 1 = 3073.
uint32_t PackOutputFile(const Recording& recording) {
    return static_cast<uint32_t>(recording.outputFileNumber) * 256 + static_cast<uint32_t>(recording.sameFileMode);
}

// Takes back one bit of mode and seven bits of number, so 3073 gives mode 1 and number 12. A
// hand-edited word can still yield a number up to 127, as nothing here limits it further.
void UnpackOutputFile(Recording& recording, uint32_t word) {
    recording.sameFileMode = static_cast<int>(word & 1);
    recording.outputFileNumber = static_cast<int>((word >> 8) & 0x7F);
}

uint32_t PackMidiMonitor(const MidiSettings& midi) { return (midi.monitorInput ? 2u : 0u) + (midi.moveSliders ? 1u : 0u); }

// Mirror of PackMidiMonitor: the default word 3 turns both switches on, and bits above the lowest
// two are ignored.
void UnpackMidiMonitor(MidiSettings& midi, uint32_t word) {
    midi.moveSliders = (word & 1) != 0;
    midi.monitorInput = ((word >> 1) & 1) != 0;
}

// Entry 0, the NoteResponse word, is saved with the program change switch of the menu.
template <int entry>
uint32_t PackResponse(const Instrument& instrument) {
    const MidiSettings& midi = instrument.midi.settings;
    const uint32_t word = midi.response[entry];
    if (entry != 0) return word;
    // The stored bit is cleared before the live switch is put in, so a switch turned off since
    // start-up is saved as off. programChange is OR-ed in unshifted, so it must already hold its
    // flag at the place kProgramChange has in the word.
    return (word & ~static_cast<uint32_t>(kProgramChange)) | static_cast<uint32_t>(midi.programChange);
}

// The entry is a template argument because a row holds plain function pointers, which cannot carry
// an index. Entry 0 goes back whole, and midi.programChange is not set from it here.
template <int entry>
void UnpackResponse(Instrument& instrument, uint32_t word) {
    instrument.midi.settings.response[entry] = word;
}

// One stored value: its name, its default word, and how the live settings go into it and back.
struct SettingRow {
    int nameId;
    uint32_t defaultWord;
    // Plain pointers are enough since the lambdas in the table capture nothing, and they let the
    // table be constexpr.
    uint32_t (*pack)(const Instrument& instrument);
    void (*unpack)(Instrument& instrument, uint32_t word);
};

// ReadSettings and WriteSettings both walk this table, so a setting added here is read, defaulted
// and saved with no other change. Each row touches fields of its own, so the order of rows does
// not matter.
constexpr std::array kRows = {
    SettingRow{kSampleRateName, 22050,
               [](const Instrument& i) { return static_cast<uint32_t>(i.output.rate); },
               [](Instrument& i, uint32_t w) { i.output.rate = static_cast<int32_t>(w); }},
    SettingRow{kSoundBuffersName, 0x100008,
               [](const Instrument& i) { return PackSoundBuffers({i.output.bufferCount, i.output.bufferFrames}); },
               [](Instrument& i, uint32_t w) {
                   const SoundBuffers buffers = UnpackSoundBuffers(w);
                   i.output.bufferCount = buffers.count;
                   i.output.bufferFrames = buffers.frames;
               }},
    SettingRow{kSoundOptionsName, 6,
               [](const Instrument& i) { return PackSoundOptions(i.output); },
               [](Instrument& i, uint32_t w) { UnpackSoundOptions(i.output, w); }},
    SettingRow{kOutputFileName, 1,
               [](const Instrument& i) { return PackOutputFile(i.recording); },
               [](Instrument& i, uint32_t w) { UnpackOutputFile(i.recording, w); }},
    SettingRow{kMidiDevicePositionName, 0,
               [](const Instrument& i) { return static_cast<uint32_t>(i.midi.settings.selectedDevice); },
               [](Instrument& i, uint32_t w) { i.midi.settings.selectedDevice = static_cast<int32_t>(w); }},
    SettingRow{kMidiChannelName, 0,
               [](const Instrument& i) { return static_cast<uint32_t>(i.midi.settings.channel); },
               [](Instrument& i, uint32_t w) { i.midi.settings.channel = static_cast<int32_t>(w); }},
    SettingRow{kMidiMonitorName, 3,
               [](const Instrument& i) { return PackMidiMonitor(i.midi.settings); },
               [](Instrument& i, uint32_t w) { UnpackMidiMonitor(i.midi.settings, w); }},
    SettingRow{kFirstMidiResponseName + 0, kDefaultNoteResponse, PackResponse<0>, UnpackResponse<0>},
    SettingRow{kFirstMidiResponseName + 1, 0, PackResponse<1>, UnpackResponse<1>},
    SettingRow{kFirstMidiResponseName + 2, 0, PackResponse<2>, UnpackResponse<2>},
    SettingRow{kFirstMidiResponseName + 3, 0, PackResponse<3>, UnpackResponse<3>},
    SettingRow{kFirstMidiResponseName + 4, 0, PackResponse<4>, UnpackResponse<4>},
    SettingRow{kFirstMidiResponseName + 5, 0, PackResponse<5>, UnpackResponse<5>},
    SettingRow{kFirstMidiResponseName + 6, 0, PackResponse<6>, UnpackResponse<6>},
    SettingRow{kSoundViewName, 1,
               [](const Instrument& i) { return i.soundViewShown ? 1u : 0u; },
               [](Instrument& i, uint32_t w) { i.soundViewShown = (w & 1) != 0; }},
};

std::string NameOf(int nameId) { return std::string(LoadString(nameId)); }

// The name at a list position; empty for the default output, "None" and positions not listed.
std::string NameAt(const std::vector<std::string>& names, int32_t position) {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (position < 0 || position >= static_cast<int32_t>(names.size())) return {};
    return names[static_cast<size_t>(position)];
}

// Compares whole names exactly. When two devices share a name the lower position is returned, so
// the second one cannot be told apart by its saved name.
std::optional<int32_t> PositionOf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return static_cast<int32_t>(k);
    return std::nullopt;
}

// Puts name, then used, in place of the next "%s" found. A value with no place left for it is
// dropped, which lets one function serve texts with one or two places.
void ShowNotFound(const Instrument& instrument, int textId, const std::string& name, const std::string& used) {
    std::string text(LoadString(textId));
    for (const std::string* value : {&name, &used}) {
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, *value);
    }
    SetStatusText(instrument.platform, kMessagePane, text);
}

}  // namespace

// The low byte is the count and the next 15 bits the frames: the default 0x100008 gives 8 buffers
// of 0x1000 = 4096 frames.
SoundBuffers UnpackSoundBuffers(uint32_t word) {
    return SoundBuffers{static_cast<int32_t>(word & 0xFF), static_cast<int32_t>((word >> 8) & 0x7FFF)};
}

// The count must lie in 0 to 255, since a larger one carries into the frames: 256 would read back
// as count 0 and one frame more. Frames above 32767 lose their upper bits when unpacked.
uint32_t PackSoundBuffers(SoundBuffers buffers) {
    return static_cast<uint32_t>(buffers.frames) * 256 + static_cast<uint32_t>(buffers.count);
}

int ReadSettings(Instrument& instrument) {
    const SettingsStore& store = instrument.settings;
    // Cleared before any return, so that without a readable store the ChooseSaved functions find
    // no name and leave the devices alone.
    instrument.savedDevices = SavedDeviceNames{};
    if (!store.open) return 0;  // no store at all (the renderer, tests): the settings as they are
    if (!store.open()) {
        // Only the words have defaults to fall back on; loadDirectory stays as it was.
        for (const SettingRow& row : kRows) row.unpack(instrument, row.defaultWord);
        return 0;
    }
    for (const SettingRow& row : kRows) {
        // The temporary string from NameOf lives until the call has returned, long enough for the
        // string_view parameter.
        const std::optional<uint32_t> word = store.readWord ? store.readWord(NameOf(row.nameId)) : std::nullopt;
        row.unpack(instrument, word.value_or(row.defaultWord));
    }
    if (store.readText) {
        instrument.savedDevices.output = store.readText(kSavedOutputDeviceName);
        instrument.savedDevices.midi = store.readText(kSavedMidiDeviceName);
        // A directory never saved becomes empty text, which WriteSettings in turn does not write.
        instrument.loadDirectory = store.readText(kSoundDirectoryName).value_or("");
    }
    if (store.close) store.close();
    return 1;
}

int WriteSettings(Instrument& instrument) {
    const SettingsStore& store = instrument.settings;
    if (!store.open || !store.open()) return 0;
    // Each entry of the store may be unset on its own, so words and texts are guarded separately.
    if (store.writeWord)
        for (const SettingRow& row : kRows) store.writeWord(NameOf(row.nameId), row.pack(instrument));
    if (store.writeText) {
        // The default output has no list position, so NameAt gives empty text. It is written all
        // the same: ChooseSavedOutputDevice takes empty text as the default output, but a missing
        // value as nothing saved.
        store.writeText(kSavedOutputDeviceName, NameAt(instrument.devices.names, instrument.output.device));
        const MidiSettings& midi = instrument.midi.settings;
        store.writeText(kSavedMidiDeviceName, NameAt(midi.deviceList, midi.selectedDevice));
        // An empty directory is skipped so that one stored earlier is kept.
        if (!instrument.loadDirectory.empty()) store.writeText(kSoundDirectoryName, instrument.loadDirectory);
    }
    // Needed for the values to last: the store promises to write what was set since open when it
    // is closed.
    if (store.close) store.close();
    return 1;
}

void ChooseSavedOutputDevice(Instrument& instrument) {
    const std::optional<std::string>& saved = instrument.savedDevices.output;
    if (!saved) return;  // nothing saved yet: the device the settings give
    const WaveOutDevices& devices = instrument.devices;
    // Position 0, the first device, stands in when the list offers no default entry.
    const int32_t fallback = devices.hasDefault ? kDefaultDevice : 0;
    if (saved->empty()) {
        instrument.output.device = fallback;
        return;
    }
    // The position comes from today's list: a device saved from position 2 that is now listed
    // first gets 0.
    if (const std::optional<int32_t> found = PositionOf(devices.names, *saved)) {
        instrument.output.device = *found;
        return;
    }
    instrument.output.device = fallback;
    ShowNotFound(instrument, kOutputDeviceNotFoundText, *saved, "");
}

void ChooseSavedMidiDevice(Instrument& instrument) {
    const std::optional<std::string>& saved = instrument.savedDevices.midi;
    if (!saved || saved->empty()) return;  // no name, or "None": the stored position
    MidiSettings& midi = instrument.midi.settings;
    // A match replaces the stored position, which may by now point at another device.
    if (const std::optional<int32_t> found = PositionOf(midi.deviceList, *saved)) {
        midi.selectedDevice = *found;
        return;
    }
    // The stored position stays in force, so the message names the device actually used beside the
    // one that is gone. "None" is spelled out because NameAt would return empty text for it.
    const std::string used = midi.selectedDevice == kNoMidiDevice ? "None" : NameAt(midi.deviceList, midi.selectedDevice);
    ShowNotFound(instrument, kMidiDeviceNotFoundText, *saved, used);
}

}  // namespace morsello
