// Where the play cycle stands.
#pragma once

namespace morsello {

// Why playback starts: the Play control, the gesture window, or a MIDI note.
enum class PlayReason { PlayControl = 1, Gesture = 2, Midi = 4 };

struct PlayState {
    bool playing = false;          // the device is open and the cycle runs
    bool stopping = false;         // a stop was requested: no grains start, the device closes when they are gone
    bool continuePlay = false;     // a start during a stop keeps the open device
    bool gesturePlayback = false;  // playback was started from the gesture window
};

}  // namespace morsello
