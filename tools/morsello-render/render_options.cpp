// The command-line parser of morsello-render: one table row per option.
#include "morsello-render/render_options.h"

#include "morsello-render/midi_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

namespace morsello {

namespace {

// A WAV file's sizes are 32-bit and its RIFF size counts 40 bytes of header besides the data.
constexpr int64_t kMaxDataBytes = int64_t{0xFFFFFFFF} - 40;
// Far beyond any length a WAV file can hold; keeps the rounding below free of overflow.
constexpr int64_t kFrameLimit = int64_t{1} << 40;

using Handler = bool (*)(RenderOptions& options, std::string_view value, std::string& error);

// One option as the parser sees it. With takesValue the next argument is consumed and passed to
// handle, otherwise handle gets an empty value. A handler returns false after putting a reason in
// error; ParseRenderCommand puts the option's name in front of it.
struct OptionRow {
    std::string_view name;
    bool takesValue;
    Handler handle;
};

// Both bounds are inclusive. The error names no option, since the caller adds that.
std::optional<int64_t> NumberIn(std::string_view text, int64_t lowest, int64_t highest, std::string& error) {
    const std::optional<int64_t> value = ParseWholeNumber(text);
    if (!value) {
        error = "'" + std::string(text) + "' is not a whole number";
        return std::nullopt;
    }
    if (*value < lowest || *value > highest) {
        error = std::to_string(*value) + " is outside " + std::to_string(lowest) + ".." + std::to_string(highest);
        return std::nullopt;
    }
    return value;
}

std::optional<double> PositiveSeconds(std::string_view text, std::string& error) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [last, status] = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan" for a double, so the finite check is what keeps them out
    // of the frame arithmetic. Forms such as "1e3" and "0.5" pass.
    if (text.empty() || status != std::errc{} || last != end || !std::isfinite(value)) {
        error = "'" + std::string(text) + "' is not a number of seconds";
        return std::nullopt;
    }
    if (value <= 0.0) {
        error = "the length must be above 0 seconds";
        return std::nullopt;
    }
    return value;
}

// A number in range into a field of the options.
template <typename Field>
bool StoreNumber(std::string_view text, int64_t lowest, int64_t highest, Field& field, std::string& error) {
    const std::optional<int64_t> value = NumberIn(text, lowest, highest, error);
    // The field is written only on success, and plain and optional fields both work through the
    // same assignment. The cast is unchecked, so lowest and highest must fit the field's type.
    if (value) field = static_cast<Field>(*value);
    return value.has_value();
}

bool SetRate(RenderOptions& options, std::string_view value, std::string& error) {
    return StoreNumber(value, kMinRenderRate, kMaxRenderRate, options.rate, error);
}

bool SetBufferFrames(RenderOptions& options, std::string_view value, std::string& error) {
    return StoreNumber(value, 1, kMaxBufferFrames, options.bufferFrames, error);
}

bool SetFrames(RenderOptions& options, std::string_view value, std::string& error) {
    // Set even when the number is then refused; that does no harm because a failed handler makes
    // the parser discard these options.
    options.lengthGiven = true;
    return StoreNumber(value, 1, INT64_MAX, options.frames, error);
}

bool SetSeconds(RenderOptions& options, std::string_view value, std::string& error) {
    const auto seconds = PositiveSeconds(value, error);
    if (!seconds) return false;
    options.seconds = *seconds;
    // RenderFrameCount looks at frames first, so an earlier --frames must be cleared for a later
    // --seconds to count. SetFrames needs no such step, as frames outranks seconds anyway.
    options.frames.reset();
    options.lengthGiven = true;
    return true;
}

bool AddSetting(RenderOptions& options, std::string_view value, std::string& error) {
    const auto setting = ParseParamSetting(value, error);
    if (setting) options.settings.push_back(*setting);
    return setting.has_value();
}

// "FRAME:REST" of --at and --midi: the frame, and the rest read by parse into an event.
template <typename Parse>
bool AddTimed(RenderOptions& options, std::string_view value, std::string_view restName, Parse parse,
              std::string& error) {
    // The first colon ends the frame, so any later colon stays in the rest for parse to judge.
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
        error = "expected FRAME:" + std::string(restName) + ", got '" + std::string(value) + "'";
        return false;
    }
    const auto frame = NumberIn(value.substr(0, colon), 0, INT64_MAX, error);
    if (!frame) return false;
    // parse must return an optional TimedEvent and fill error itself when it has none. Events are
    // appended as given and not sorted by frame here.
    const auto event = parse(*frame, value.substr(colon + 1), error);
    if (event) options.timed.push_back(*event);
    return event.has_value();
}

bool AddTimedSetting(RenderOptions& options, std::string_view value, std::string& error) {
    return AddTimed(options, value, "NAME=VALUE", [](int64_t frame, std::string_view rest, std::string& e) {
        const auto setting = ParseParamSetting(rest, e);
        // The explicit optional gives both branches of the conditional one type; a bare
        // TimedSetting and nullopt have none in common.
        return setting ? std::optional<TimedEvent>(TimedSetting{frame, *setting}) : std::nullopt;
    }, error);
}

bool AddMidiMessage(RenderOptions& options, std::string_view value, std::string& error) {
    return AddTimed(options, value, "BYTES", [](int64_t frame, std::string_view rest, std::string& e) {
        const auto message = ParseMessageBytes(rest, e);
        return message ? std::optional<TimedEvent>(TimedMessage{frame, *message}) : std::nullopt;
    }, error);
}

bool SetMidiResponse(RenderOptions& options, std::string_view value, std::string& error) {
    const auto setting = ParseResponseSetting(value, error);
    // The entry was already bounded by ParseResponseSetting, so it can index directly. Repeating
    // an entry replaces its word, and entries not named keep their defaults.
    if (setting) options.midiResponse[setting->entry] = setting->word;
    return setting.has_value();
}

bool SetStopAt(RenderOptions& options, std::string_view value, std::string& error) {
    return StoreNumber(value, 0, INT64_MAX, options.stopAt, error);
}

bool SetChannels(RenderOptions& options, std::string_view value, std::string& error) {
    constexpr std::array<std::pair<std::string_view, ChannelChoice>, 3> kChoices{{
        {"left", ChannelChoice::Left}, {"right", ChannelChoice::Right}, {"both", ChannelChoice::Both}}};
    for (const auto& [word, choice] : kChoices) {
        // The match is exact and case-sensitive: "Left" is refused.
        if (word == value) {
            options.channels = choice;
            return true;
        }
    }
    error = "'" + std::string(value) + "' is not left, right or both";
    return false;
}

// BANKFILE:SLOT; the path may hold colons of its own, the slot follows the last one.
bool SetPatch(RenderOptions& options, std::string_view value, std::string& error) {
    // A second --patch is an error instead of replacing the first.
    if (options.patch) {
        error = "is given once only";
        return false;
    }
    // "C:\bank:5" splits into path "C:\bank" and slot 5. With the slot left out, "C:\bank" splits
    // at the drive colon and fails because "\bank" is not a whole number. A colon at position 0
    // would mean an empty path.
    const std::size_t colon = value.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        error = "expected BANKFILE:SLOT, got '" + std::string(value) + "'";
        return false;
    }
    const auto slot = NumberIn(value.substr(colon + 1), kFirstPatchSlot, kLastPatchSlot, error);
    if (slot) options.patch = PatchChoice{std::string(value.substr(0, colon)), static_cast<int32_t>(*slot)};
    return slot.has_value();
}

bool SetThreads(RenderOptions& options, std::string_view value, std::string& error) {
    return StoreNumber(value, 1, kMaxRenderThreads, options.threads, error);
}

bool SetCounterStart(RenderOptions& options, std::string_view value, std::string& error) {
    return StoreNumber(value, 0, UINT32_MAX, options.counterStart, error);
}

// A new option needs just a row here, since lookup and value handling are driven by the table. The
// lambdas capture nothing, which is what lets them convert to the plain function pointer in
// Handler.
constexpr OptionRow kOptions[] = {
    {"-o", true, [](RenderOptions& o, std::string_view v, std::string&) { o.outputPath = v; return true; }},
    {"--sound", true, [](RenderOptions& o, std::string_view v, std::string&) { o.soundPath = std::string(v); return true; }},
    {"--rate", true, SetRate},
    {"--stereo", false, [](RenderOptions& o, std::string_view, std::string&) { o.stereo = true; return true; }},
    {"--buffer-frames", true, SetBufferFrames},
    {"--frames", true, SetFrames},
    {"--seconds", true, SetSeconds},
    {"--set", true, AddSetting},
    {"--at", true, AddTimedSetting},
    {"--stop-at", true, SetStopAt},
    {"--hard-stop", false, [](RenderOptions& o, std::string_view, std::string&) { o.hardStop = true; return true; }},
    {"--no-restart-loop", false, [](RenderOptions& o, std::string_view, std::string&) { o.restartLoop = false; return true; }},
    {"--sync-grain", false, [](RenderOptions& o, std::string_view, std::string&) { o.syncGrain = true; return true; }},
    {"--stats", false, [](RenderOptions& o, std::string_view, std::string&) { o.stats = true; return true; }},
    {"--channels", true, SetChannels},
    {"--patch", true, SetPatch},
    {"--midi", true, AddMidiMessage},
    {"--midi-file", true, [](RenderOptions& o, std::string_view v, std::string&) { o.midiFile = std::string(v); return true; }},
    {"--midi-channel", true, [](RenderOptions& o, std::string_view v, std::string& e) { return StoreNumber(v, 0, 16, o.midiChannel, e); }},
    {"--midi-response", true, SetMidiResponse},
    {"--banks", true, [](RenderOptions& o, std::string_view v, std::string&) { o.banksDirectory = std::string(v); return true; }},
    {"--counter-start", true, SetCounterStart},
    {"--threads", true, SetThreads},
};

// Names match in full, with no abbreviations or "--name=value" form. The pointer refers to the
// static table and stays valid.
const OptionRow* FindOption(std::string_view name) {
    const auto row = std::find_if(std::begin(kOptions), std::end(kOptions),
                                  [name](const OptionRow& r) { return r.name == name; });
    return row == std::end(kOptions) ? nullptr : &*row;
}

// Starts from a fresh command, so options read before the error do not reach the caller.
ParsedCommand BadInput(std::string error) {
    ParsedCommand command;
    command.action = RenderAction::BadInput;
    command.error = std::move(error);
    return command;
}

// What can only be judged once every option is known.
std::string CheckWhole(const RenderOptions& options) {
    // An explicitly empty path, as in -o "", counts as missing too.
    if (options.outputPath.empty()) return "missing -o FILE";
    // The last MIDI frame is not known here, so with --midi-file and no length this judges the
    // default 10 seconds. The longer length that follows from the file needs its own LengthError
    // call.
    return LengthError(options, RenderFrameCount(options));
}

}  // namespace

// Works from left to right and stops at the first error, --help or --version. Thus "--help
// --bogus" gives help, while "--bogus --help" is bad input. Checks across options wait until the
// loop has ended, so option order does not affect them.
ParsedCommand ParseRenderCommand(std::span<const std::string_view> args) {
    ParsedCommand command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--help") return ParsedCommand{RenderAction::Help, {}, {}};
        if (name == "--version") return ParsedCommand{RenderAction::Version, {}, {}};
        const OptionRow* row = FindOption(name);
        if (!row) return BadInput("unknown option '" + std::string(name) + "'");
        std::string_view value;
        if (row->takesValue) {
            if (i + 1 == args.size()) return BadInput(std::string(name) + " needs a value");
            // The next argument is taken whatever it looks like: "-o --help" names an output file
            // "--help". Advancing i keeps it from being read as an option.
            value = args[++i];
        }
        std::string error;
        if (!row->handle(command.options, value, error)) return BadInput(std::string(name) + ": " + error);
    }
    std::string error = CheckWhole(command.options);
    if (!error.empty()) return BadInput(std::move(error));
    return command;
}

// Chooses the length by priority: explicit frames, then the MIDI file's end if no length was
// given, then seconds. Rounding to buffers comes last. With the defaults, 10 s at 22050 is 220500
// frames, or 54 buffers of 4096, giving 221184.
int64_t RenderFrameCount(const RenderOptions& options, std::optional<int64_t> lastMidiFrame) {
    // Also the result for seconds too large to convert; LengthError then refuses it.
    int64_t requested = kFrameLimit;
    if (options.frames) {
        requested = std::min(*options.frames, kFrameLimit);
    } else if (!options.lengthGiven && options.midiFile && lastMidiFrame) {
        requested = std::min(*lastMidiFrame, kFrameLimit) + static_cast<int64_t>(kDefaultRenderSeconds) * options.rate;
    } else {
        // A started frame counts as a whole one, so any positive length gives at least one. The
        // comparison comes before the cast because converting a double outside the int64_t range
        // is undefined; an infinite product fails it as well.
        const double frames = std::ceil(options.seconds * options.rate);
        if (frames < static_cast<double>(kFrameLimit)) requested = static_cast<int64_t>(frames);
    }
    // Rounds up by integer division, which needs bufferFrames of at least 1, as SetBufferFrames
    // ensures. The clamps above leave ample room for the addition.
    const int64_t buffers = (requested + options.bufferFrames - 1) / options.bufferFrames;
    return buffers * options.bufferFrames;
}

std::string LengthError(const RenderOptions& options, int64_t frames) {
    const int64_t blockAlign = options.stereo ? 4 : 2;
    // Dividing the limit avoids the overflow that multiplying a huge frame count could cause. At
    // most 2147483627 mono or 1073741813 stereo frames pass.
    if (frames > kMaxDataBytes / blockAlign) return "the requested length does not fit in a WAV file (4 GiB of samples)";
    return {};
}

}  // namespace morsello
