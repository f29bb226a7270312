// Constant tables of the engine: raised-cosine envelope, constant-power pan and the test tone.
#pragma once

#include <array>
#include <cstdint>

namespace morsello {

constexpr int kEnvelopeSize = 8192;      // indexed by a 28-bit envelope phase >> 15
constexpr int kPanSize = 8193;           // entries 0..8192; entry 8192 - i is the cosine of entry i
constexpr int kTestToneFrames = 8192;
constexpr int kTestToneGuard = 2;        // zero samples after the tone for the interpolation

struct EngineTables {
    // One entry more than a phase can index: the vector mix reads entries in pairs, 32 bits at a
    // time, and keeps the first; the last pair ends on a copy of the last entry.
    std::array<int16_t, kEnvelopeSize + 1> envelope{};
    std::array<int16_t, kPanSize> pan{};
    int32_t panCentre = 0;  // pan[4096]: each channel's gain for a centred grain
    std::array<int16_t, kTestToneFrames + kTestToneGuard> testTone{};
};

void BuildEngineTables(EngineTables& tables);

}  // namespace morsello
