// The session of morsello-render, step by step on the core's start-up, play cycle and recording.
#include "morsello-render/render_session.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "morsello-render/outcome.h"
#include "output/playback.h"
#include "patches/bank_controls.h"
#include "patches/bank_file.h"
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

// Every --at due by the buffer starting at firstFrame and not yet applied, in command-line order.
void ApplyDueSettings(Instrument& instrument, const std::vector<TimedSetting>& timed,
                      std::vector<bool>& applied, int64_t firstFrame) {
    for (std::size_t i = 0; i < timed.size(); ++i) {
        if (applied[i] || timed[i].frame > firstFrame) continue;
        Apply(instrument, timed[i].setting);
        applied[i] = true;
    }
}

// Buffers until the full length, a hard stop, or the first boundary after a soft stop at which
// no grain sounds. Ends early, too, when the recording could not be written.
SessionResult RenderBuffers(Instrument& instrument, const RenderOptions& options, const SessionIo& io) {
    SessionResult result;
    const int64_t total = RenderFrameCount(options);
    const int32_t frames = options.bufferFrames;
    std::vector<int16_t> buffer(static_cast<std::size_t>(frames) * OutputChannels(instrument.output));
    std::vector<bool> applied(options.timed.size(), false);
    for (int64_t first = 0; first < total; first += frames) {
        ApplyDueSettings(instrument, options.timed, applied, first);
        if (options.stopAt && !result.stopRequested && *options.stopAt <= first) {
            result.stopRequested = true;
            if (RequestStop(instrument)) break;  // a hard stop ends the session at once
        }
        if (result.stopRequested && StopFinished(instrument)) break;
        RenderOutputBuffer(instrument, buffer.data());
        if (!instrument.recording.recording) break;
        result.framesRendered += frames;
        if (io.progress) io.progress(result.framesRendered, total);
    }
    result.activeGrainsAtEnd = instrument.engine.activeGrainCount;
    return result;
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

    // Start-up as the program does it, with the output configured from the options.
    const auto instrument = std::make_unique<Instrument>();
    instrument->platform = ReportingSeam(io.errors);
    InitInstrument(*instrument);
    ConfigureOutput(*instrument, options);

    if (options.soundPath && !LoadSoundfile(instrument->engine, instrument->outputFormat,
                                            instrument->platform, *options.soundPath))
        return {kExitFailure};
    if (!SelectChannels(*instrument, options, io.errors)) return {kExitBadInput};
    if (options.patch) {
        if (const int code = RecallStoredPatch(*instrument, *options.patch, io.errors); code != kExitSuccess)
            return {code};
    }
    for (const ParamSetting& setting : options.settings) Apply(*instrument, setting);

    // Playback starts as a start without a recording (full reset, ramps settled); the recording
    // opens right then, so it holds every buffer and its header has the derived format.
    BeginPlayback(*instrument, PlayReason::PlayControl);
    instrument->engine.sampleCounter = static_cast<int32_t>(options.counterStart);  // modulo 2^32
    Recording& recording = instrument->recording;
    recording.recording = OpenRecording(recording, instrument->platform, options.outputPath,
                                        instrument->outputFormat) == 1;
    if (!recording.recording) return {kExitFailure};

    SessionResult result = RenderBuffers(*instrument, options, io);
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
