// The play cycle: start with the ring pre-filled, refill at every buffer return, stop at once or
// softly, close.
#pragma once

#include <cstdint>

#include "app/instrument.h"

namespace morsello {

constexpr int kPlayControl = 1031;         // "&Play" of the main window
constexpr int kGesturePlayControl = 2031;  // "&Play" of the gesture window

// Everything here runs on the main thread. The device's own thread only posts
// kBufferDoneMessage, which the main window hands to OnBufferDone.

// The Play control (reason 1) and MIDI notes (reason 4): stops a running cycle unless
// continuePlay is set, otherwise starts or continues it. Updates the Play control.
void TogglePlay(Instrument& instrument, PlayReason reason);

// Opens the device (unless continuePlay is set and it is open), starts the engine, holds the
// device while every free buffer is rendered and queued, and lets it run after the third.
// A device that cannot be opened or restarted shows "Waveout Error" and gives false with nothing
// playing.
bool StartPlayback(Instrument& instrument, PlayReason reason);

// Closes the device at once, or with softStop shortens the sounding grains to half a second and
// leaves the close to OnBufferDone. Does nothing while a stop is in progress.
void StopPlayback(Instrument& instrument);

// Resets and closes the device and clears the play state. Does nothing unless playing.
void CloseOutput(Instrument& instrument);

// A Play switch (the main window's or the gesture window's) shows "&Stop", checked, or "&Play".
void ShowPlayControl(const PlatformSeam& seam, int controlId, bool playing);

// A hard stop whatever softStop says, shown on the Play control of the window that started
// playback: the Q key, a device that went away, and new output options taking effect.
void StopAtOnce(Instrument& instrument);

// Renders buffer k for the open device and queues it. False after a fatal write error.
bool RenderBuffer(Instrument& instrument, int32_t k);

// Hands buffer k to the device; a write error is fatal. False after a fatal error.
bool QueueBuffer(Instrument& instrument, int32_t k);

// The device is done with buffer k, queued to the open of that generation: refills it, or ends a
// soft stop once no grain and no buffer is left. Holding Q stops at once.
void OnBufferDone(Instrument& instrument, int32_t k, int32_t generation);

}  // namespace morsello
