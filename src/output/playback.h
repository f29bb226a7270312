// The device-free half of the play cycle: what a start, a stop and a rendered buffer do.
#pragma once

#include <cstdint>

#include "app/instrument.h"

namespace morsello {

// What opening the device sets up: the output format from the configuration, and rateRatio
// from the source rate.
void PrepareOutput(Instrument& instrument);

// The engine and play state at a start: the engine is reset unless the start keeps its state
// (a MIDI start, or a recording running).
void ResetForStart(Instrument& instrument, PlayReason reason);

// A start on a newly opened output: PrepareOutput, then ResetForStart.
void BeginPlayback(Instrument& instrument, PlayReason reason);

// Whether the Play toggle stops now: playing, no stop in progress and continuePlay clear.
// Otherwise it starts or continues.
bool ToggleStops(const PlayState& play);

// The play state once the device is closed: nothing plays, no stop is in progress, and the
// gesture window no longer mixes.
void ForgetPlayback(Instrument& instrument);

// A stop request. Returns true when the device must close at once (soft stop off); otherwise the
// sounding grains are shortened to half a second and no new grains start.
bool RequestStop(Instrument& instrument);

// A soft stop is over once no grain is left.
bool StopFinished(const Instrument& instrument);

// Renders bufferFrames frames into out, takes the sound view's snapshot, and appends them to the
// recording when one is open.
void RenderOutputBuffer(Instrument& instrument, int16_t* out);

}  // namespace morsello
