// Engine effects of starting, stopping and rendering a buffer.
#include "output/playback.h"

#include "engine/render_frames.h"
#include "engine/sound_snapshot.h"

namespace morsello {

// Takes the instrument through one playback: format and rate ratio first, then the engine and play
// flags, then buffer after buffer until a stop. The stopping flag ties the steps together:
// RequestStop sets it, RenderOutputBuffer passes it to the engine, and StopFinished waits for the
// active grains to run out.
void PrepareOutput(Instrument& instrument) {
    GrainEngine& engine = instrument.engine;
    DeriveOutputFormat(instrument.outputFormat, instrument.output, engine);
    engine.rateRatio = RateRatio(instrument.output.rate, engine.source.format.samplesPerSecond);
}

void ResetForStart(Instrument& instrument, PlayReason reason) {
    const bool keepState = reason == PlayReason::Midi || instrument.recording.recording;
    PrepareStart(instrument.engine, instrument.params, keepState, instrument.output.restartLoopOnPlay);
    instrument.play.playing = true;
    // Used up by this start: left set, it would keep ToggleStops false and the Play toggle could
    // not stop the cycle.
    instrument.play.continuePlay = false;
    instrument.play.stopping = false;
}

void BeginPlayback(Instrument& instrument, PlayReason reason) {
    PrepareOutput(instrument);
    ResetForStart(instrument, reason);
}

bool ToggleStops(const PlayState& play) { return !play.continuePlay && play.playing && !play.stopping; }

void ForgetPlayback(Instrument& instrument) {
    instrument.play.playing = false;
    instrument.play.gesturePlayback = false;
    instrument.play.stopping = false;
    instrument.engine.gesture = GestureHook{};
}

bool RequestStop(Instrument& instrument) {
    // A repeated request returns false even with soft stop off, so the grains are shortened only
    // once per stop.
    if (instrument.play.stopping) return false;
    instrument.play.stopping = true;
    if (!instrument.output.softStop) return true;
    // The rate counts frames per second, so half of it is half a second: 22050 frames at 44100.
    ShortenGrainsForSoftStop(instrument.engine, instrument.output.rate / 2);
    return false;
}

bool StopFinished(const Instrument& instrument) {
    return instrument.play.stopping && instrument.engine.activeGrainCount == 0;
}

void RenderOutputBuffer(Instrument& instrument, int16_t* out) {
    const RenderRequest request{out, instrument.output.bufferFrames, Shape(instrument.output),
                                instrument.play.stopping};
    RenderFrames(instrument.engine, instrument.params, request);
    TakeSoundSnapshot(instrument.engine, instrument.params, instrument.soundSnapshot);
    // Must come after RenderFrames, which fills out.
    RecordBuffer(instrument.recording, instrument.platform, instrument.outputFormat, out,
                 instrument.output.bufferFrames);
}

}  // namespace morsello
