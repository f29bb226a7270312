// The sound output device as the play cycle sees it: a table of operations the desktop fills.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/wave_format.h"

namespace morsello {

// Window message posted for every buffer the device has finished with. wParam: the buffer's
// index k (1..16); lParam: the generation of the device open it was queued to.
constexpr int kBufferDoneMessage = 957;

struct WaveOutResult {
    bool ok = true;
    std::string errorText;    // the device library's own text when !ok
    bool deviceLost = false;  // the device went away (server shut down, card removed): the output
                              // stops, the program goes on
};

struct WaveOutDevices {
    bool hasDefault = false;           // the system's default output answered
    std::string defaultName;           // shown first in lists when hasDefault
    std::vector<std::string> names;    // device 0 .. n-1, e.g. "JACK: system", "ALSA: hw:0,0"
    std::vector<std::string> errors;   // devices whose capabilities could not be read
};

// Filled by the RtAudio sink in the desktop program and by fakes in tests. Buffers are played
// whole and in the order written; each finished buffer is reported by posting
// kBufferDoneMessage through the platform seam, on whatever thread the device runs, with its
// index and the open's generation. After reset every buffer still queued is reported too.
struct WaveOut {
    std::function<WaveOutDevices()> listDevices;
    // device: kDefaultDevice (-1) or 0..n-1. generation tags every report of this open.
    std::function<WaveOutResult(int32_t device, const WaveFormat& format, int32_t bufferFrames, int32_t generation)> open;
    std::function<WaveOutResult()> pause;
    std::function<WaveOutResult()> restart;
    // Queues buffer k: frames x blockAlign bytes, which stay untouched until k is reported done.
    std::function<WaveOutResult(int32_t k, const int16_t* samples, int32_t bytes)> write;
    std::function<WaveOutResult()> reset;
    std::function<WaveOutResult()> close;
    // Device callbacks that found nothing queued once a buffer had played, since the last open;
    // may be empty (no count).
    std::function<int64_t()> underruns;
};

}  // namespace morsello
