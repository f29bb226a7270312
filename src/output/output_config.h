// The output configuration and the output format derived from it.
#pragma once

#include <cstdint>

#include "engine/grain_engine.h"
#include "engine/spawn_grain.h"
#include "engine/wave_format.h"

namespace morsello {

constexpr int32_t kDefaultDevice = -1;  // the system's default output
constexpr int kMinOutputBuffers = 3;  // the device restarts after the third buffer is queued
constexpr int kMaxOutputBuffers = 16;
constexpr int32_t kMaxOutputRate = 192000;

struct OutputConfig {
    int32_t device = 0;
    int32_t rate = 22050;       // output frames per second, 8000..48000
    bool stereo = false;
    int32_t bufferFrames = 4096;
    int32_t bufferCount = 8;    // 3..16
    bool softStop = true;
    bool restartLoopOnPlay = true;
};

inline int32_t OutputChannels(const OutputConfig& config) { return config.stereo ? 2 : 1; }
inline int32_t BytesPerBuffer(const OutputConfig& config) { return OutputChannels(config) * config.bufferFrames * 2; }
inline OutputShape Shape(const OutputConfig& config) { return OutputShape{config.rate, config.stereo}; }

// 16-bit PCM in the configured rate and channel count; also sets the engine's
// unitsPerOutputSample from the rate.
void DeriveOutputFormat(WaveFormat& format, const OutputConfig& config, GrainEngine& engine);

// After "Output Stereo" is toggled: channels, byte rate and block align follow the stereo flag,
// the rate already in the record stays.
void DeriveOutputChannels(WaveFormat& format, const OutputConfig& config, GrainEngine& engine);

}  // namespace morsello
