// The desktop's sound output device: the WaveOut table over RtAudio (JACK, PulseAudio, ALSA).
#pragma once

#include <cstdint>
#include <memory>

#include "app/platform_seam.h"
#include "output/wave_out.h"

namespace morsello {

struct RtAudioSink;

// What the open stream does, for tests and diagnostics.
struct SinkStatus {
    bool open = false;
    int32_t deviceRate = 0;      // frames per second the device runs at
    int32_t deviceChannels = 0;  // a mono output is sent to both channels of a stereo device
    bool converting = false;     // deviceRate differs from the configured rate
    int64_t underruns = 0;       // device callbacks that found no buffer queued once one had played
};

// Buffer-done reports go through seam.postMessage (which must be thread-safe: it is called from
// the device's thread); the seam must outlive the sink.
std::shared_ptr<RtAudioSink> CreateRtAudioSink(const PlatformSeam& seam);

// The table's entries share the sink.
WaveOut MakeRtAudioWaveOut(const std::shared_ptr<RtAudioSink>& sink);

// Counters of the stream opened last (still readable after it was closed).
SinkStatus ReadSinkStatus(const RtAudioSink& sink);

}  // namespace morsello
