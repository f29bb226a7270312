// Starting, refilling, stopping and closing the sound output.
#include "output/play_cycle.h"

#include <climits>
#include <string>
#include <string_view>

#include "output/playback.h"
#include "output/shutdown.h"

namespace morsello {

// Stale buffer returns. A reset hands every queued buffer back, but the reports of those buffers
// arrive later, as posted messages, possibly after the device was opened again. So every open gets
// a new generation number, the device tags each report with it, and the ring remembers for each
// buffer the generation it was queued to. A report frees a buffer only when both agree: after a
// successful reset CloseOutput has freed every buffer already and the late reports are dropped; a
// buffer that a later open holds is never freed by an earlier open's report. After a failed reset
// the buffers stay in use until the old open reports them, so nothing renders into memory that
// device may still read.

namespace {

constexpr std::string_view kOpenErrorTitle = "Waveout Error";

int32_t NextGeneration(int32_t generation) { return generation == INT32_MAX ? 1 : generation + 1; }

// Derives the output format and opens the configured device with it under a new generation.
bool OpenOutput(Instrument& instrument) {
    PrepareOutput(instrument);
    const int32_t generation = NextGeneration(instrument.deviceGeneration);
    const WaveOutResult opened = instrument.waveOut.open(instrument.output.device, instrument.outputFormat,
                                                         instrument.output.bufferFrames, generation);
    if (!opened.ok) {
        ShowMessage(instrument.platform, kOpenErrorTitle, opened.errorText);
        return false;
    }
    instrument.deviceGeneration = generation;
    return true;
}

// A device that will not run is closed, and reported like one that will not open.
bool RestartOutput(Instrument& instrument) {
    const WaveOutResult restarted = instrument.waveOut.restart();
    if (restarted.ok) return true;
    CloseOutput(instrument);
    ShowMessage(instrument.platform, kOpenErrorTitle, restarted.errorText);
    return false;
}

int64_t DeviceUnderruns(const Instrument& instrument) {
    return instrument.waveOut.underruns ? instrument.waveOut.underruns() : 0;
}

void ShowRenderLoad(Instrument& instrument) {
    std::string text;
    if (RenderLoadDue(instrument.load, instrument.output.rate, DeviceUnderruns(instrument), text))
        SetStatusText(instrument.platform, kLoadPane, text);
}

}  // namespace

void ShowPlayControl(const PlatformSeam& seam, int controlId, bool playing) {
    SetControlText(seam, controlId, playing ? "&Stop" : "&Play");
    SetControlCheck(seam, controlId, playing);
}

void StopAtOnce(Instrument& instrument) {
    const bool fromGesture = instrument.play.gesturePlayback;
    CloseOutput(instrument);
    ShowPlayControl(instrument.platform, fromGesture ? kGesturePlayControl : kPlayControl, false);
}

void TogglePlay(Instrument& instrument, PlayReason reason) {
    PlayState& play = instrument.play;
    if (ToggleStops(play)) {
        // A MIDI release can stop a sound the gesture window's Play started: its switch goes back too.
        if (play.gesturePlayback) ShowPlayControl(instrument.platform, kGesturePlayControl, false);
        StopPlayback(instrument);
        ShowPlayControl(instrument.platform, kPlayControl, false);
        return;
    }
    if (play.stopping) play.continuePlay = true;  // the device stays open, the stop is called off
    ShowPlayControl(instrument.platform, kPlayControl, StartPlayback(instrument, reason));
}

bool StartPlayback(Instrument& instrument, PlayReason reason) {
    const bool keepDevice = instrument.play.continuePlay && instrument.play.playing;
    if (!keepDevice && !OpenOutput(instrument)) return false;
    if (!keepDevice) StartLoadCount(instrument.load, DeviceUnderruns(instrument));
    ResetForStart(instrument, reason);
    instrument.waveOut.pause();
    // Three queued buffers are enough to start on; the rest are rendered while those play.
    for (int32_t k = 1; k <= instrument.output.bufferCount; ++k) {
        if (!InUse(instrument.ring, k) && !RenderBuffer(instrument, k)) return false;
        if (k == 3 && !RestartOutput(instrument)) return false;
    }
    return true;
}

void StopPlayback(Instrument& instrument) {
    if (RequestStop(instrument)) CloseOutput(instrument);
}

void CloseOutput(Instrument& instrument) {
    if (!instrument.play.playing) return;
    ForgetPlayback(instrument);
    if (!instrument.waveOut.reset().ok) return;
    ReturnAll(instrument.ring);
    instrument.waveOut.close();
}

bool RenderBuffer(Instrument& instrument, int32_t k) {
    HoldBuffer(instrument.ring, k, instrument.deviceGeneration);
    const int64_t started = MonotonicNanoseconds(instrument.platform);
    RenderOutputBuffer(instrument, BufferSamples(instrument.ring, k));
    NoteRenderTime(instrument.load, MonotonicNanoseconds(instrument.platform) - started,
                   instrument.output.bufferFrames, instrument.output.rate);
    ShowRenderLoad(instrument);
    return QueueBuffer(instrument, k);
}

bool QueueBuffer(Instrument& instrument, int32_t k) {
    const WaveOutResult written =
        instrument.waveOut.write(k, BufferSamples(instrument.ring, k), BytesPerBuffer(instrument.output));
    if (written.ok) return true;
    ReturnBuffer(instrument.ring, k, instrument.deviceGeneration);  // the device never took it
    if (written.deviceLost) {
        // A sound server that shut down or a card pulled out: playback ends, the program goes on.
        // Stopped before the box: the box runs the message loop, and every buffer that comes back
        // while it is open would otherwise be rendered, fail and open a box of its own.
        StopAtOnce(instrument);
        ShowMessage(instrument.platform, kOpenErrorTitle, written.errorText);
    } else {
        FatalError(instrument, written.errorText);
    }
    return false;
}

void OnBufferDone(Instrument& instrument, int32_t k, int32_t generation) {
    if (generation == instrument.deviceGeneration && IsKeyDown(instrument.platform, Key::Q))
        StopAtOnce(instrument);
    if (!ReturnBuffer(instrument.ring, k, generation) || !instrument.play.playing) return;
    // While stopping with no grain left a returned buffer is not refilled; the last one back closes.
    if (!StopFinished(instrument))
        RenderBuffer(instrument, k);
    else if (!AnyQueuedTo(instrument.ring, instrument.deviceGeneration))
        CloseOutput(instrument);
}

}  // namespace morsello
