// The 18-byte wave format record, field by field as in a WAV "fmt " chunk.
#pragma once

#include <cstdint>

namespace morsello {

struct WaveFormat {
    uint16_t formatTag = 1;  // 1 = PCM
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 22050;
    uint32_t averageBytesPerSecond = 44100;
    uint16_t blockAlign = 2;  // bytes per frame
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;

    bool operator==(const WaveFormat&) const = default;
};

// The format of the built-in test tone, and of the output until it is first derived.
constexpr WaveFormat kTestToneFormat{};

}  // namespace morsello
