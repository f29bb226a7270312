// Sample-rate conversion of the 16-bit output stream to the device's rate, over libsamplerate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SRC_STATE_tag;

namespace morsello {

// Asks the source for up to `frames` 16-bit frames at dst; returns how many it delivered.
using FramePull = int32_t (*)(void* context, int16_t* dst, int32_t frames);

struct SrcStateDeleter {
    void operator()(SRC_STATE_tag* state) const;
};

// Everything the conversion touches is allocated when it opens, so converting allocates nothing.
struct RateConverter {
    std::unique_ptr<SRC_STATE_tag, SrcStateDeleter> state;
    double ratio = 1.0;           // output frames per input frame
    int32_t channels = 1;
    int32_t capacity = 0;         // input frames held at most
    int32_t held = 0;             // input frames waiting at the front of `input`
    std::vector<int16_t> pulled;  // capacity x channels, what the source delivered
    std::vector<float> input;     // capacity x channels, the converter's input in [-1, 1)
};

// Prepares conversion from inputRate to outputRate. Returns libsamplerate's error text, or an
// empty string on success.
std::string OpenRateConverter(RateConverter& converter, int32_t channels, int32_t inputRate,
                              int32_t outputRate, int32_t capacity);

// Forgets held input and the filter's history, as after a reset of the device.
void ResetRateConverter(RateConverter& converter);

// Writes exactly `frames` converted frames to out (interleaved, converter.channels wide),
// pulling input as needed. Input the source cannot deliver is taken as silence, so the output
// keeps its pace; returns true when that happened.
bool ConvertFrames(RateConverter& converter, float* out, int32_t frames, FramePull pull, void* context);

}  // namespace morsello
