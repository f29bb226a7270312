// The command line of morsello-render: the options record and its parser.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "midi/midi_state.h"

#include "morsello-render/param_setting.h"

namespace morsello {

constexpr int32_t kMinRenderRate = 8000;
constexpr int32_t kMaxRenderRate = 48000;
constexpr int32_t kMaxBufferFrames = 1 << 20;
constexpr double kDefaultRenderSeconds = 10.0;
constexpr int32_t kMaxRenderThreads = 64;

// A parameter change scheduled for the buffer boundary at or after frame.
struct TimedSetting {
    int64_t frame;
    ParamSetting setting;
};

// A short MIDI message scheduled the same way: status byte in bits 0..7, data in 8..15 and 16..23.
struct TimedMessage {
    int64_t frame;
    uint32_t message;
};

using TimedEvent = std::variant<TimedSetting, TimedMessage>;

inline int64_t EventFrame(const TimedEvent& event) {
    return std::visit([](const auto& e) { return e.frame; }, event);
}

// The channel of a two-channel sound that grains read: channelSelect 1, 2 or 3.
enum class ChannelChoice : int32_t { Left = 1, Right = 2, Both = 3 };

// A stored patch to recall before the --set moves: slot 1..20 of a bank file.
struct PatchChoice {
    std::string bankPath;
    int32_t slot;
};

constexpr int32_t kFirstPatchSlot = 1;
constexpr int32_t kLastPatchSlot = 20;

struct RenderOptions {
    std::string outputPath;
    std::optional<std::string> soundPath;
    int32_t rate = 22050;
    bool stereo = false;
    int32_t bufferFrames = 4096;
    std::optional<int64_t> frames;  // the length in frames; when absent, seconds gives it
    double seconds = kDefaultRenderSeconds;
    bool lengthGiven = false;       // --frames or --seconds was given
    std::vector<ParamSetting> settings;  // --set, in command-line order
    std::vector<TimedEvent> timed;       // --at and --midi, in command-line order
    std::optional<std::string> midiFile;
    int32_t midiChannel = kOmni;
    MidiResponse midiResponse = MidiSettings{}.response;
    std::optional<std::string> banksDirectory;  // the start-up banks A..H are read from here
    std::optional<int64_t> stopAt;
    bool hardStop = false;
    bool restartLoop = true;
    bool syncGrain = false;
    std::optional<ChannelChoice> channels;
    std::optional<PatchChoice> patch;
    uint32_t counterStart = 0;  // the engine's frame counter right after the play start
    bool stats = false;         // report the real-time factor at the end
    std::optional<int32_t> threads;  // threads that mix grains, 1..kMaxRenderThreads; absent: the engine chooses
};

enum class RenderAction { Render, Help, Version, BadInput };

struct ParsedCommand {
    RenderAction action = RenderAction::Render;
    RenderOptions options;
    std::string error;  // one line, set for BadInput
};

// Parses the arguments after the program name. Options taking one value repeat with the last
// one winning; --frames and --seconds both set the length, the later one counts.
ParsedCommand ParseRenderCommand(std::span<const std::string_view> args);

// Frames the session renders when it runs to its full length: the requested length rounded up
// to whole buffers. With a MIDI file and no length given, the length is the last MIDI event's
// frame (lastMidiFrame) and 10 seconds more.
int64_t RenderFrameCount(const RenderOptions& options, std::optional<int64_t> lastMidiFrame = std::nullopt);

// Why a session of that length cannot be written, or an empty text.
std::string LengthError(const RenderOptions& options, int64_t frames);

}  // namespace morsello
