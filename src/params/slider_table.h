// The 28 grain parameters and the constant slider table that gives each its range and default.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace morsello {

enum class ParamId : int32_t {
    LoopStart, LoopStartRnd, LoopLength, LoopLengthRnd, SfRate, SfRateScale, SfRateAm,
    GrainFreq, GrainFreqRnd, GrainFreqAm, GrainLength, GrainLengthRnd, GrainLengthAm,
    GrainPitch, GrainPitchRnd, GrainPitchAm, Gliss, GlissRnd, GlissAm,
    Attack, AttackRnd, Decay, DecayRnd, OutputAmp, OutputAmpAm, PanRnd, PanRndAm,
    ChangeTime,
    Count
};

constexpr int kParamCount = static_cast<int>(ParamId::Count);
// Patches, the gesture blend and MIDI responses act on the first 27; ChangeTime is the ramp time.
constexpr int kPatchParamCount = kParamCount - 1;
constexpr int kFirstSliderId = 1500;  // slider control id = 1500 + index

constexpr int Index(ParamId id) { return static_cast<int>(id); }

struct SliderSpec {
    int32_t min;
    int32_t max;
    int32_t defaultPos;    // slider position of the default value
    int32_t displayScale;  // divisor that expresses a value as a fraction in the readouts
};

extern const std::array<SliderSpec, kParamCount> SliderTable;

// The values the sliders give: a page step at the bottom of a slider reaches three below the
// minimum, and the LoopLength default lies one above the maximum.
constexpr int32_t kBelowMinimumReach = 3;
constexpr int32_t kAboveMaximumReach = 1;

int32_t LowestReachable(ParamId id);   // min - 3
int32_t HighestReachable(ParamId id);  // max + 1
// value, or the nearer end of what the slider reaches when it lies outside.
int32_t LimitToReach(ParamId id, int32_t value);

// Sliders are upside down: value = min + max - position, and the same formula maps back.
int32_t ValueFromPosition(ParamId id, int32_t position);
int32_t DefaultValue(ParamId id);

std::string_view ParamName(ParamId id);
std::optional<ParamId> ParamFromName(std::string_view name);

}  // namespace morsello
