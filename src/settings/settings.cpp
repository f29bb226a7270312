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
// Beside the numbered values: the chosen output device by name, since list positions change
// when a card is plugged in or a server starts.
constexpr std::string_view kOutputDeviceName = "Output device name";

constexpr int kDeviceNotFoundText = 5040;

uint32_t PackSoundOptions(const OutputConfig& output) {
    return (output.restartLoopOnPlay ? 4u : 0u) + (output.softStop ? 2u : 0u) + (output.stereo ? 1u : 0u);
}

void UnpackSoundOptions(OutputConfig& output, uint32_t word) {
    output.stereo = (word & 1) != 0;
    output.softStop = ((word >> 1) & 1) != 0;
    output.restartLoopOnPlay = ((word >> 2) & 1) != 0;
}

uint32_t PackOutputFile(const Recording& recording) {
    return static_cast<uint32_t>(recording.outputFileNumber) * 256 + static_cast<uint32_t>(recording.sameFileMode);
}

void UnpackOutputFile(Recording& recording, uint32_t word) {
    recording.sameFileMode = static_cast<int>(word & 1);
    recording.outputFileNumber = static_cast<int>((word >> 8) & 0x7F);
}

// One stored value: its name, its default word, and how the live settings go into it and back.
struct SettingRow {
    int nameId;
    uint32_t defaultWord;
    uint32_t (*pack)(const Instrument& instrument);
    void (*unpack)(Instrument& instrument, uint32_t word);
};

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
};

std::string NameOf(int nameId) { return std::string(LoadString(nameId)); }

std::string ChosenOutputDeviceName(const Instrument& instrument) {
    const int32_t device = instrument.output.device;
    const auto& names = instrument.devices.names;
    if (device < 0 || device >= static_cast<int32_t>(names.size())) return {};
    return names[static_cast<size_t>(device)];
}

}  // namespace

SoundBuffers UnpackSoundBuffers(uint32_t word) {
    return SoundBuffers{static_cast<int32_t>(word & 0xFF), static_cast<int32_t>((word >> 8) & 0x7FFF)};
}

uint32_t PackSoundBuffers(SoundBuffers buffers) {
    return static_cast<uint32_t>(buffers.frames) * 256 + static_cast<uint32_t>(buffers.count);
}

int ReadSettings(Instrument& instrument) {
    const SettingsStore& store = instrument.settings;
    instrument.savedDevices = SavedDeviceNames{};
    if (!store.open) return 0;  // no store at all (the renderer, tests): the settings as they are
    if (!store.open()) {
        for (const SettingRow& row : kRows) row.unpack(instrument, row.defaultWord);
        return 0;
    }
    for (const SettingRow& row : kRows) {
        const std::optional<uint32_t> word = store.readWord ? store.readWord(NameOf(row.nameId)) : std::nullopt;
        row.unpack(instrument, word.value_or(row.defaultWord));
    }
    if (store.readText) instrument.savedDevices.output = store.readText(kOutputDeviceName);
    if (store.close) store.close();
    return 1;
}

int WriteSettings(Instrument& instrument) {
    const SettingsStore& store = instrument.settings;
    if (!store.open || !store.open()) return 0;
    if (store.writeWord)
        for (const SettingRow& row : kRows) store.writeWord(NameOf(row.nameId), row.pack(instrument));
    if (store.writeText) store.writeText(kOutputDeviceName, ChosenOutputDeviceName(instrument));
    if (store.close) store.close();
    return 1;
}

void ChooseSavedOutputDevice(Instrument& instrument) {
    const std::optional<std::string>& saved = instrument.savedDevices.output;
    if (!saved) return;  // nothing saved yet: the device the settings give
    const WaveOutDevices& devices = instrument.devices;
    const int32_t fallback = devices.hasDefault ? kDefaultDevice : 0;
    if (saved->empty()) {
        instrument.output.device = fallback;
        return;
    }
    for (size_t k = 0; k < devices.names.size(); ++k) {
        if (devices.names[k] == *saved) {
            instrument.output.device = static_cast<int32_t>(k);
            return;
        }
    }
    instrument.output.device = fallback;
    std::string text(LoadString(kDeviceNotFoundText));
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, *saved);
    SetStatusText(instrument.platform, kMessagePane, text);
}

}  // namespace morsello
