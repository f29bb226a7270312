// The session of morsello-render, step by step on the core's start-up, play cycle and recording.
#include "morsello-render/render_session.h"

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/instrument.h"
#include "app/window_messages.h"
#include "midi/midi_device.h"
#include "midi/midi_input.h"
#include "morsello-render/midi_file.h"
#include "morsello-render/outcome.h"
#include "output/playback.h"
#include "patches/bank_controls.h"
#include "patches/bank_file.h"
#include "patches/bank_lifecycle.h"
#include "patches/bank_panel.h"
#include "patches/patch_slots.h"
#include "soundfile/recording.h"
#include "soundfile/wav_reader.h"

namespace morsello {

namespace {

// Message boxes become lines on stderr; nobody is there to press OK.
PlatformSeam ReportingSeam(std::ostream& errors) {
    PlatformSeam seam;
    seam.messageBox = [&errors](std::string_view title, std::string_view text, MessageButtons) {
        std::string line = std::string(title) + ": " + std::string(text);
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';
        ReportLine(errors, line);
        return Answer::Ok;
    };
    return seam;
}

void ConfigureOutput(Instrument& instrument, const RenderOptions& options) {
    OutputConfig& output = instrument.output;
    output.rate = options.rate;
    output.stereo = options.stereo;
    output.bufferFrames = options.bufferFrames;
    output.softStop = !options.hardStop;
    output.restartLoopOnPlay = options.restartLoop;
    instrument.engine.syncGrainToLoop = options.syncGrain;
    if (options.threads) instrument.engine.render.threading.workerCount = *options.threads - 1;
}

bool SelectChannels(Instrument& instrument, const RenderOptions& options, std::ostream& errors) {
    if (!options.channels) return true;
    SourceSound& source = instrument.engine.source;
    if (source.channels != 2) {
        ReportLine(errors, "--channels needs a two-channel sound; this one has " +
                               std::to_string(source.channels));
        return false;
    }
    source.channelSelect = static_cast<int32_t>(*options.channels);
    return true;
}

// Reads the bank file into the shown bank and recalls the slot as a click on it would; the
// glides settle at the play start. Values out of range are limited, and said so on stderr.
int RecallStoredPatch(Instrument& instrument, const PatchChoice& patch, std::ostream& errors) {
    Banks& banks = instrument.banks;
    int32_t limitedValues = 0;
    if (!ReadPatchBank(instrument.platform, patch.bankPath, banks.banks[banks.currentBank], &limitedValues)) {
        ReportLine(errors, "--patch: '" + patch.bankPath + "' could not be read as a bank file");
        return kExitFailure;
    }
    if (limitedValues > 0) ReportLine(errors, LimitedValuesMessage(patch.bankPath, limitedValues).text);
    if (RecallPatch(instrument, banks.currentBank, patch.slot) == kTextEmptySlot) {
        ReportLine(errors, "--patch: slot " + std::to_string(patch.slot) + " of '" + patch.bankPath + "' is empty");
        return kExitBadInput;
    }
    return kExitSuccess;
}

void Apply(Instrument& instrument, const ParamSetting& setting) {
    SetFromSlider(instrument.params, setting.id, setting.value, Clock(instrument));
}

// The Play toggle of a MIDI note with the rendering loop as the device: a start opens nothing but
// the output format, a stop that closes at once leaves the loop writing silence.
void ToggleRendering(Instrument& instrument) {
    PlayState& play = instrument.play;
    if (ToggleStops(play)) {
        if (RequestStop(instrument)) ForgetPlayback(instrument);
        return;
    }
    if (play.stopping) play.continuePlay = true;  // the stop is called off
    if (play.continuePlay && play.playing)
        ResetForStart(instrument, PlayReason::Midi);
    else
        BeginPlayback(instrument, PlayReason::Midi);
}

// Everything a session schedules, and the program changes' clicks waiting to be made.
struct Timeline {
    const std::vector<TimedEvent>& commandLine;
    std::vector<bool> applied;        // of commandLine
    std::vector<FileMessage> file;    // in file order, their frames never falling
    std::size_t nextFile = 0;
    int64_t midiLeft = 0;             // MIDI events not yet applied
    std::vector<int> clicks;          // controls program changes asked to click

    Timeline(const std::vector<TimedEvent>& events, std::vector<FileMessage> fileMessages)
        : commandLine(events), applied(events.size(), false), file(std::move(fileMessages)) {
        midiLeft = static_cast<int64_t>(file.size());
        for (const TimedEvent& event : commandLine) midiLeft += std::holds_alternative<TimedMessage>(event) ? 1 : 0;
    }
};

// One message, then at once the Play toggle and the clicks it asked for, as the main window
// handles them before the next message.
void PlayMessage(Instrument& instrument, Timeline& timeline, uint32_t message) {
    if (HandleMIDImessage(instrument, message) == MidiOutcome::Toggle) ToggleRendering(instrument);
    for (const int controlId : timeline.clicks) OnPatchControl(instrument, controlId, ControlNotification::Clicked);
    timeline.clicks.clear();
    --timeline.midiLeft;
}

// Every event due by the buffer starting at firstFrame and not yet applied: the command line's in
// its order, then the file's in file order.
void ApplyDueEvents(Instrument& instrument, Timeline& timeline, int64_t firstFrame) {
    for (std::size_t i = 0; i < timeline.commandLine.size(); ++i) {
        const TimedEvent& event = timeline.commandLine[i];
        if (timeline.applied[i] || EventFrame(event) > firstFrame) continue;
        if (const auto* setting = std::get_if<TimedSetting>(&event))
            Apply(instrument, setting->setting);
        else
            PlayMessage(instrument, timeline, std::get<TimedMessage>(event).message);
        timeline.applied[i] = true;
    }
    for (; timeline.nextFile < timeline.file.size() && timeline.file[timeline.nextFile].frame <= firstFrame;
         ++timeline.nextFile)
        PlayMessage(instrument, timeline, timeline.file[timeline.nextFile].message);
}

// Buffers until the full length, a hard stop, or the first boundary after a soft stop at which
// no grain sounds. While MIDI has the output stopped the buffers are silence, and after the last
// MIDI event the session ends at the first boundary where it is stopped. Ends early, too, when the
// recording could not be written.
SessionResult RenderBuffers(Instrument& instrument, const RenderOptions& options, Timeline& timeline,
                            int64_t total, const SessionIo& io) {
    SessionResult result;
    const int32_t frames = options.bufferFrames;
    std::vector<int16_t> buffer(static_cast<std::size_t>(frames) * OutputChannels(instrument.output));
    const std::vector<int16_t> silence(buffer.size(), 0);
    for (int64_t first = 0; first < total; first += frames) {
        ApplyDueEvents(instrument, timeline, first);
        if (options.stopAt && !result.stopRequested && *options.stopAt <= first) {
            result.stopRequested = true;
            if (RequestStop(instrument)) break;  // a hard stop ends the session at once
        }
        if (result.stopRequested && StopFinished(instrument)) break;
        // As at a buffer return: a soft stop whose grains are gone closes the output.
        if (instrument.play.playing && StopFinished(instrument)) ForgetPlayback(instrument);
        if (instrument.play.playing) {
            const auto started = std::chrono::steady_clock::now();
            RenderOutputBuffer(instrument, buffer.data());
            result.renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        } else {
            if (timeline.midiLeft == 0) break;
            RecordBuffer(instrument.recording, instrument.platform, instrument.outputFormat, silence.data(), frames);
        }
        if (!instrument.recording.recording) break;
        result.framesRendered += frames;
        if (io.progress) io.progress(result.framesRendered, total);
    }
    result.activeGrainsAtEnd = instrument.engine.activeGrainCount;
    return result;
}

// The start-up banks from the directory, or, without one, only the Default Patch selected.
void StartBanks(Instrument& instrument, const RenderOptions& options) {
    if (!options.banksDirectory) {
        SelectDefaultPatchAtStart(instrument);
        return;
    }
    instrument.patchesDirectory = *options.banksDirectory + "/";
    ReadStartupBanks(instrument);
}

// The MIDI settings of the command line, started as the program starts its MIDI input (with no
// device); program changes' clicks are kept for the timeline.
void StartMidi(Instrument& instrument, const RenderOptions& options, Timeline& timeline) {
    instrument.midi.settings.channel = options.midiChannel;
    instrument.midi.settings.response = options.midiResponse;
    instrument.platform.postMessage = [&timeline](int message, intptr_t wParam, intptr_t) {
        if (message == kClickControlMessage) timeline.clicks.push_back(static_cast<int>(wParam));
    };
    InitMIDIinput(instrument);
}

std::optional<std::vector<FileMessage>> ReadFileEvents(const RenderOptions& options, std::ostream& errors) {
    if (!options.midiFile) return std::vector<FileMessage>{};
    std::error_code status;
    if (!std::filesystem::is_regular_file(*options.midiFile, status)) {
        ReportLine(errors, "--midi-file: no such file '" + *options.midiFile + "'");
        return std::nullopt;
    }
    std::string error;
    auto messages = ReadMidiFile(*options.midiFile, options.rate, error);
    if (!messages) ReportLine(errors, "--midi-file: '" + *options.midiFile + "': " + error);
    return messages;
}

// The frame of the last MIDI event, command line and file together; nullopt without one.
std::optional<int64_t> LastMidiFrame(const RenderOptions& options, const std::vector<FileMessage>& file) {
    std::optional<int64_t> last;
    for (const FileMessage& message : file) last = std::max(last.value_or(0), message.frame);
    for (const TimedEvent& event : options.timed)
        if (std::holds_alternative<TimedMessage>(event)) last = std::max(last.value_or(0), EventFrame(event));
    return last;
}

}  // namespace

SessionResult RunRenderSession(const RenderOptions& options, const SessionIo& io) {
    std::error_code status;
    if (options.soundPath && !std::filesystem::exists(*options.soundPath, status)) {
        ReportLine(io.errors, "--sound: no such file '" + *options.soundPath + "'");
        return {kExitBadInput};
    }
    if (options.patch && !std::filesystem::exists(options.patch->bankPath, status)) {
        ReportLine(io.errors, "--patch: no such file '" + options.patch->bankPath + "'");
        return {kExitBadInput};
    }
    if (options.banksDirectory && !std::filesystem::is_directory(*options.banksDirectory, status)) {
        ReportLine(io.errors, "--banks: no such directory '" + *options.banksDirectory + "'");
        return {kExitBadInput};
    }
    std::optional<std::vector<FileMessage>> fileMessages = ReadFileEvents(options, io.errors);
    if (!fileMessages) return {kExitBadInput};
    const std::optional<int64_t> lastMidiFrame = LastMidiFrame(options, *fileMessages);
    const int64_t total = RenderFrameCount(options, lastMidiFrame);
    if (const std::string error = LengthError(options, total); !error.empty()) {
        ReportLine(io.errors, error);
        return {kExitBadInput};
    }
    Timeline timeline(options.timed, std::move(*fileMessages));

    // Start-up as the program does it, with the output configured from the options.
    const auto instrument = std::make_unique<Instrument>();
    instrument->platform = ReportingSeam(io.errors);
    InitInstrument(*instrument);
    StartBanks(*instrument, options);
    ConfigureOutput(*instrument, options);
    StartMidi(*instrument, options, timeline);

    if (options.soundPath && !LoadSoundfile(instrument->engine, instrument->outputFormat,
                                            instrument->platform, *options.soundPath))
        return {kExitFailure};
    if (!SelectChannels(*instrument, options, io.errors)) return {kExitBadInput};
    if (options.patch) {
        if (const int code = RecallStoredPatch(*instrument, *options.patch, io.errors); code != kExitSuccess)
            return {code};
    }
    for (const ParamSetting& setting : options.settings) Apply(*instrument, setting);

    // Playback starts as a start without a recording (full reset, ramps settled); with MIDI the
    // output stays stopped until a note starts it. The recording opens right then, so it holds
    // every buffer and its header has the derived format.
    if (lastMidiFrame)
        PrepareOutput(*instrument);
    else
        BeginPlayback(*instrument, PlayReason::PlayControl);
    instrument->engine.sampleCounter = static_cast<int32_t>(options.counterStart);  // modulo 2^32
    Recording& recording = instrument->recording;
    recording.recording = OpenRecording(recording, instrument->platform, options.outputPath,
                                        instrument->outputFormat) == 1;
    if (!recording.recording) return {kExitFailure};

    SessionResult result = RenderBuffers(*instrument, options, timeline, total, io);
    if (!recording.recording) {
        // A write failed; the message is out, and the file, cut short, goes.
        std::filesystem::remove(options.outputPath, status);
        result.exitCode = kExitFailure;
        return result;
    }
    CloseRecording(recording, options.bufferFrames);
    return result;
}

}  // namespace morsello
