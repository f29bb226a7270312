// Constant tables of the engine: raised-cosine envelope, constant-power pan and the test tone.
#pragma once

#include <array>
#include <cstdint>

namespace morsello {

constexpr int kEnvelopeSize = 8192;      // indexed by a 28-bit envelope phase >> 15
constexpr int kEnvelopeTail = 32;        // twice the widest vector's 32-bit lanes
constexpr int kPanSize = 8193;           // entries 0..8192; entry 8192 - i is the cosine of entry i
constexpr int kTestToneFrames = 8192;
constexpr int kTestToneGuard = 2;        // zero samples after the tone for the interpolation

struct EngineTables {
    // Copies of the last entry after it: the vector mixes read entries in pairs, 32 bits at a
    // time, and through windows of up to kEnvelopeTail entries past an entry a phase indexes.
    std::array<int16_t, kEnvelopeSize + kEnvelopeTail> envelope{};
    std::array<int16_t, kPanSize> pan{};
    int32_t panCentre = 0;  // pan[4096]: each channel's gain for a centred grain
    std::array<int16_t, kTestToneFrames + kTestToneGuard> testTone{};
};

void BuildEngineTables(EngineTables& tables);

}  // namespace morsello
