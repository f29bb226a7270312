// The source view: the samples grains are cut from, their phase scales and loudness table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/engine_tables.h"
#include "engine/wave_format.h"

namespace morsello {

struct SourceSound {
    const int16_t* samples = nullptr;   // interleaved frames, then zeroed tail and guard samples
    std::vector<int16_t> loadedSamples; // storage of a loaded sound; empty for the test tone
    int32_t frames = 0;
    int16_t channels = 1;
    int32_t channelSelect = 0;          // 1 left, 2 right, 3 both; 0 (start-up) reads as 1
    int32_t unitsPerFrame = 0;          // T(2^28 / frames): 28-bit phase units per frame
    float unitsPerFrameF = 0.0f;        // unitsPerFrame + channels / 2; the renderer's divisor
    std::vector<int16_t> amptable;      // loudness 0..32767, one entry per 100 frames
    WaveFormat format;
};

constexpr int32_t kFlatLoudness = 16384;  // amptable value where nothing was measured
constexpr int kFullResetAmptableSize = 8192;

// Makes the test tone the source. A full reset also flattens the amptable and resets the
// integer phase scale; without it the last loaded sound's loudness keeps driving the "a->"
// controls, mapped by relative position onto the tone.
void UseTestTone(SourceSound& source, const EngineTables& tables, bool fullReset);

bool IsTestTone(const SourceSound& source, const EngineTables& tables);

// Loudness at an amptable index. Indexes past the table wrap around it as positions wrap around
// the sound; a sound too short to measure reads as flat.
inline int32_t Loudness(const SourceSound& source, uint32_t index) {
    const std::size_t size = source.amptable.size();
    if (size == 0) return kFlatLoudness;
    return source.amptable[index % size];
}

}  // namespace morsello
