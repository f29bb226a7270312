// Port listing over RtMidi's APIs.
#include "midi/midi_devices.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <regex>

#include "midi/rtmidi_in.h"
#include "output/sound_devices.h"

namespace morsello {

namespace {

struct MidiSystem {
    RtMidi::Api api;
    const char* prefix;
    const char* clientName;
};

constexpr std::array kMidiSystems{
    MidiSystem{RtMidi::LINUX_ALSA, "ALSA", kAlsaClientName},
    MidiSystem{RtMidi::UNIX_JACK, "JACK", kJackClientName},
};

void Report(RtMidiError::Type type, const std::string& text, void* user) {
    MidiReports& reports = *static_cast<MidiReports*>(user);
    if (std::this_thread::get_id() != reports.owner) return;
    reports.any = true;
    reports.last = text;
    const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
    if (!warning && reports.error.empty()) reports.error = text;
}

// The sequencer's port names end in the client and port numbers ("Keystation:Port 1 24:0"),
// which change from boot to boot; the name without them is what a saved choice finds again.
std::string AlsaPortName(const std::string& name) {
    static const std::regex address(R"( \d+:\d+$)");
    return std::regex_replace(name, address, "");
}

void ListSystem(const MidiSystem& system, MidiListing& listing) {
    MidiReports reports;
    std::unique_ptr<RtMidiIn> input;
    try {
        input = OpenMidiApi(system.api, reports);
    } catch (const RtMidiError&) {
        return;  // no sequencer device: this system does not run here
    }
    const unsigned int count = input->getPortCount();
    // RtMidi counts JACK's ports as none, with a warning, when no server runs.
    if (reports.any) return;
    listing.systems.push_back(system.api);
    for (unsigned int number = 0; number < count; ++number) {
        reports.any = false;
        std::string name = input->getPortName(number);
        if (reports.any || name.empty()) {
            // The port went away while the list was made: it is not offered, and the others keep
            // their numbers.
            listing.errors.push_back(std::string(system.prefix) + ": " +
                                     (reports.last.empty() ? "port " + std::to_string(number) + " has no name" : reports.last));
            continue;
        }
        if (system.api == RtMidi::LINUX_ALSA) name = AlsaPortName(name);
        listing.ports.push_back(MidiPort{system.api, number, std::string(system.prefix) + ": " + name});
    }
}

const char* ClientName(RtMidi::Api api) {
    for (const MidiSystem& system : kMidiSystems)
        if (system.api == api) return system.clientName;
    return kAlsaClientName;
}

// How many ports before `index` carry the same name.
size_t Occurrence(const std::vector<MidiPort>& ports, size_t index) {
    size_t count = 0;
    for (size_t i = 0; i < index; ++i) count += ports[i].name == ports[index].name ? 1 : 0;
    return count;
}

// RtMidi prints what goes wrong while an input is made, before it can be given an error
// callback; the program has no log. Standard error is quiet for that moment.
class QuietStandardError {
public:
    QuietStandardError() : saved(std::cerr.rdbuf(nullptr)) {}
    ~QuietStandardError() {
        std::cerr.rdbuf(saved);
        std::cerr.clear();
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    std::streambuf* saved;
};

}  // namespace

std::unique_ptr<RtMidiIn> OpenMidiApi(RtMidi::Api api, MidiReports& reports) {
    SilenceDeviceLibraries();
    std::unique_ptr<RtMidiIn> input;
    {
        const QuietStandardError quiet;
        input = std::make_unique<RtMidiIn>(api, ClientName(api));
    }
    input->setErrorCallback(Report, &reports);
    return input;
}

MidiListing ListMidiPorts() {
    MidiListing listing;
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    for (const MidiSystem& system : kMidiSystems) {
        if (std::find(compiled.begin(), compiled.end(), system.api) != compiled.end()) ListSystem(system, listing);
    }
    return listing;
}

MidiInDevices DescribeMidiDevices(const MidiListing& listing) {
    MidiInDevices devices;
    for (const MidiPort& port : listing.ports) devices.names.push_back(port.name);
    if (!listing.systems.empty()) devices.names.emplace_back(kVirtualPortName);
    devices.errors = listing.errors;
    return devices;
}

std::optional<MidiPort> FindMidiPort(const MidiListing& fresh, const MidiListing& listed, size_t index) {
    size_t wanted = Occurrence(listed.ports, index);
    for (const MidiPort& port : fresh.ports) {
        if (port.name != listed.ports[index].name) continue;
        if (wanted == 0) return port;
        --wanted;
    }
    return std::nullopt;
}

}  // namespace morsello
