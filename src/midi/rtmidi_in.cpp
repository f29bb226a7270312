// The RtMidi input: device choice, the ports that listen, start and stop, and the callback that
// queues each short message for the main thread.
#include "midi/rtmidi_in.h"

#include <optional>
#include <vector>

#include "midi/midi_devices.h"
#include "midi/midi_stream.h"

namespace morsello {

namespace {

constexpr const char* kAlsaPortName = "MIDI in";
constexpr const char* kJackPortName = "in";

const std::string kNotOpenText = "The MIDI input device is not open.";
const std::string kNoSystemText =
    "The virtual MIDI port needs the ALSA sequencer or a JACK server, and neither answers.";

// The callback's user data: which queue of which stream a port fills.
struct PortTarget {
    MidiStream* stream = nullptr;
    int port = 0;
};

// One listening port. Held by pointer: RtMidi keeps the addresses of reports and target.
struct ListeningPort {
    MidiReports reports;
    PortTarget target;
    std::unique_ptr<RtMidiIn> input;
};

}  // namespace

struct RtMidiInput {
    const PlatformSeam* seam = nullptr;
    std::optional<MidiListing> listing;  // the list handed out last: device numbers refer to it
    std::unique_ptr<MidiStream> stream = std::make_unique<MidiStream>();
    std::vector<std::unique_ptr<ListeningPort>> ports;  // while a device is open

    RtMidiInput() = default;
    RtMidiInput(const RtMidiInput&) = delete;
    RtMidiInput& operator=(const RtMidiInput&) = delete;
    ~RtMidiInput();
};

namespace {

MidiInResult Fail(std::string text) { return MidiInResult{false, std::move(text)}; }

// On the MIDI system's thread (ALSA's input thread, JACK's process thread).
void OnMidiMessage(double, std::vector<unsigned char>* message, void* user) {
    const PortTarget& target = *static_cast<const PortTarget*>(user);
    ReceiveMidiBytes(*target.stream, target.port, message->data(), message->size());
}

// Opens one port of `api` into the next queue: port `number`, or the virtual port when there is
// no number. Returns RtMidi's error text, empty on success.
std::string Listen(RtMidiInput& input, RtMidi::Api api, std::optional<unsigned int> number) {
    auto port = std::make_unique<ListeningPort>();
    port->target = PortTarget{input.stream.get(), static_cast<int>(input.ports.size())};
    try {
        port->input = OpenMidiApi(api, port->reports);
    } catch (const RtMidiError& error) {
        return error.getMessage();
    }
    // Sysex, clock and active sensing never reach the callback; what does is a short message.
    port->input->ignoreTypes(true, true, true);
    port->input->setCallback(OnMidiMessage, &port->target);
    const char* portName = api == RtMidi::LINUX_ALSA ? kAlsaPortName : kJackPortName;
    if (number) {
        port->input->openPort(*number, portName);
    } else {
        port->input->openVirtualPort(portName);
    }
    if (!port->reports.error.empty()) return port->reports.error;
    input.ports.push_back(std::move(port));
    return {};
}

MidiInResult CloseDevice(RtMidiInput& input) {
    input.stream->started.store(false, std::memory_order_release);
    input.ports.clear();  // RtMidi ends its threads and leaves JACK: nothing is queued after this
    ClearMidiStream(*input.stream);
    return {};
}

MidiInResult OpenDevice(RtMidiInput& input, int32_t device) {
    CloseDevice(input);
    const MidiListing fresh = ListMidiPorts();
    if (!input.listing) input.listing = fresh;
    const MidiListing& listed = *input.listing;
    const auto count = static_cast<int32_t>(DescribeMidiDevices(listed).names.size());
    if (device < 0 || device >= count) {
        return Fail("There is no MIDI input device number " + std::to_string(device) + "; " + std::to_string(count) +
                    " devices are listed.");
    }
    MidiStream& stream = *input.stream;
    stream.received.store(0, std::memory_order_relaxed);
    stream.dropped.store(0, std::memory_order_relaxed);
    stream.post = input.seam->postMessage;

    std::string error;
    const auto index = static_cast<size_t>(device);
    if (index == listed.ports.size()) {
        if (fresh.systems.empty()) error = kNoSystemText;
        for (RtMidi::Api api : fresh.systems) {
            if (error.empty()) error = Listen(input, api, std::nullopt);
        }
    } else if (const std::optional<MidiPort> port = FindMidiPort(fresh, listed, index)) {
        error = Listen(input, port->api, port->number);
    } else {
        error = "The MIDI input device \"" + listed.ports[index].name + "\" is no longer available.";
    }
    if (error.empty()) return {};
    CloseDevice(input);
    return Fail(error);
}

MidiInResult StartDevice(RtMidiInput& input) {
    if (input.ports.empty()) return Fail(kNotOpenText);
    input.stream->started.store(true, std::memory_order_release);
    return {};
}

MidiInResult StopDevice(RtMidiInput& input) {
    input.stream->started.store(false, std::memory_order_release);
    return {};
}

}  // namespace

RtMidiInput::~RtMidiInput() { CloseDevice(*this); }

std::shared_ptr<RtMidiInput> CreateRtMidiInput(const PlatformSeam& seam) {
    auto input = std::make_shared<RtMidiInput>();
    input->seam = &seam;
    return input;
}

MidiIn MakeRtMidiIn(const std::shared_ptr<RtMidiInput>& input) {
    MidiIn in;
    in.listDevices = [input] {
        input->listing = ListMidiPorts();
        return DescribeMidiDevices(*input->listing);
    };
    in.open = [input](int32_t device) { return OpenDevice(*input, device); };
    in.start = [input] { return StartDevice(*input); };
    in.stop = [input] { return StopDevice(*input); };
    in.close = [input] { return CloseDevice(*input); };
    in.popWaiting = [input](uint32_t& message) { return PopMidiMessage(*input->stream, message); };
    return in;
}

MidiInputStatus ReadMidiInputStatus(const RtMidiInput& input) {
    MidiInputStatus status;
    status.open = !input.ports.empty();
    status.ports = static_cast<int32_t>(input.ports.size());
    status.received = input.stream->received.load(std::memory_order_relaxed);
    status.dropped = input.stream->dropped.load(std::memory_order_relaxed);
    return status;
}

}  // namespace morsello
