// What each menu command does.
#include "app/menu_commands.h"

#include "app/app_directories.h"
#include "app/instrument.h"
#include "app/menu_rules.h"
#include "output/output_setup.h"
#include "output/shutdown.h"
#include "patches/bank_lifecycle.h"
#include "resources/menu_resource.h"
#include "resources/strings.h"
#include "settings/settings.h"
#include "soundfile/wav_reader.h"

namespace morsello {

namespace {

// Carries out the menu's commands on the instrument: simple options are flipped in place by the
// switch in OnMenuCommand, and longer commands have functions of their own. The load command and a
// dropped file meet in LoadSoundPath and differ only in how the path is obtained and whether the
// load is allowed. Nothing here redraws the menu or the caption; the window reads the changed
// fields afterwards.
constexpr const char* kSoundDialogTitle = "Open a sound file";
// Patterns are matched without regard to letter case.
constexpr const char* kSoundFilters = "Wav files (*.wav);;All files (*.*)";

constexpr int kDropRefusedText = 5061;

constexpr const char* kAboutTitle = "Nibbet - Sound sliceress";
// MORSELLO_VERSION must be a string literal, because it is joined to its neighbours at compile
// time.
constexpr const char* kAboutText =
    "Morsello " MORSELLO_VERSION "\n"
    "A real-time granular synthesizer: it cuts one sound into short, overlapping grains and plays "
    "them as the sliders say.\n\n"
    "Current versions are published with Morsello's source code, together with its README.";

// The indicator is optional, and calling an empty std::function would throw.
void Busy(const BusyIndicator& busy, bool on) {
    if (busy) busy(on);
}

}  // namespace

void LoadSoundCommand(Instrument& instrument, const BusyIndicator& busy) {
    const std::string& start = instrument.loadDirectory.empty() ? instrument.soundDirectory : instrument.loadDirectory;
    const FileChoice choice{kSoundDialogTitle, kSoundFilters, start};
    const std::optional<std::string> path = ChooseFile(instrument.platform, choice);
    // No path means that no file was chosen, and the current sound stays as it is.
    if (path) LoadSoundPath(instrument, *path, busy);
}

void LoadSoundPath(Instrument& instrument, const std::string& path, const BusyIndicator& busy) {
    Busy(busy, true);
    // The path and both directories change only after a successful load, so a failed one leaves
    // the next dialog's starting place alone.
    if (LoadSoundfile(instrument.engine, instrument.outputFormat, instrument.platform, path)) {
        instrument.soundPath = path;
        // The next open dialog starts there, in this run and the next, and recordings go there.
        instrument.soundDirectory = StripTrailingSlash(DirectoryOf(path));
        // LoadSoundCommand prefers loadDirectory when it is set, so it has to move along with
        // soundDirectory.
        instrument.loadDirectory = instrument.soundDirectory;
    }
    Busy(busy, false);
}

bool DropSoundFile(Instrument& instrument, const std::string& path, const BusyIndicator& busy) {
    // A drop does not pass through the menu, so the greying of the load item is asked for here.
    if (!ItemEnabled(CurrentMenuStates(instrument), kMenuLoadSound)) {
        SetStatusText(instrument.platform, kMessagePane, LoadString(kDropRefusedText));
        return false;
    }
    LoadSoundPath(instrument, path, busy);
    return true;
}

void UseTestToneCommand(Instrument& instrument) {
    GrainEngine& engine = instrument.engine;
    if (IsTestTone(engine.source, engine.tables)) return;
    SelectTestTone(engine, instrument.outputFormat, false);
}

int32_t ToggledChannels(int32_t channelSelect, int32_t bit) {
    // Exclusive or with 3 turns 1 into 2 and 2 into 1.
    const int32_t other = bit ^ 3;
    // A selection of 0 counts as 1 before the flip. From 1, bit 2 gives 3 (both channels). From 0
    // or 1, bit 1 gives 0, which the next line turns into 2, so the result is not empty.
    int32_t select = (channelSelect == 0 ? 1 : channelSelect) ^ bit;
    if (select == 0) select ^= other;
    return select;
}

void OutputStereoCommand(Instrument& instrument) {
    instrument.output.stereo = !instrument.output.stereo;
    // The flag is flipped first because the format is derived from it, and the buffers are
    // allocated last, once the format is up to date.
    DeriveOutputChannels(instrument.outputFormat, instrument.output, instrument.engine);
    // The item is greyed while playing or recording, so no buffer is in use.
    AllocateOutputBuffers(instrument, instrument.output.bufferCount);
}

void ExitCommand(Instrument& instrument) {
    // The settings are written before the banks are asked about, so they are stored even when the
    // exit is then cancelled.
    WriteSettings(instrument);
    // Returning before the shutdown leaves the engine usable when the user cancels.
    if (!SaveChangedBanks(instrument)) return;
    ShutdownEngine(instrument);
    EndProgram(instrument.platform, 1);
}

std::string WindowCaption(const Instrument& instrument) {
    // The source decides, not soundPath, which still names the last loaded file after a return to
    // the test tone.
    if (IsTestTone(instrument.engine.source, instrument.engine.tables)) return "Morsello";
    return FileTitleOf(instrument.soundPath) + " - Nibbet chops it";
}

void OnMenuCommand(Instrument& instrument, int id, const BusyIndicator& busy) {
    SourceSound& source = instrument.engine.source;
    switch (id) {
        case kCancelCommand:
        case kMenuExit: ExitCommand(instrument); break;
        case kMenuLoadSound: LoadSoundCommand(instrument, busy); break;
        case kMenuAbout: ShowMessage(instrument.platform, kAboutTitle, kAboutText); break;
        case kMenuTestTone: UseTestToneCommand(instrument); break;
        case kMenuLeftChannel: source.channelSelect = ToggledChannels(source.channelSelect, 1); break;
        case kMenuRightChannel: source.channelSelect = ToggledChannels(source.channelSelect, 2); break;
        // Any value other than 1 becomes 1, matching the menu rule that ticks this item for
        // everything but 1.
        case kMenuNumberedFiles: instrument.recording.sameFileMode = instrument.recording.sameFileMode == 1 ? 0 : 1; break;
        case kMenuRestartLoop: instrument.output.restartLoopOnPlay = !instrument.output.restartLoopOnPlay; break;
        case kMenuSyncGrain: instrument.engine.syncGrainToLoop = !instrument.engine.syncGrainToLoop; break;
        case kMenuOutputStereo: OutputStereoCommand(instrument); break;
        case kMenuSoftStop: instrument.output.softStop = !instrument.output.softStop; break;
        case kMenuProgramChange: instrument.midi.settings.programChange ^= kProgramChange; break;
        // Only the flag changes here; the main window shows or hides the strip after this call.
        case kMenuSoundView: instrument.soundViewShown = !instrument.soundViewShown; break;
        // The main window opens the windows for I/O options, gestures and MIDI response itself,
        // before it would call this function.
        default: break;
    }
}

}  // namespace morsello
