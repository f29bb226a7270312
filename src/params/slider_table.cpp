// Slider table rows and parameter names.
#include "params/slider_table.h"

#include <algorithm>

namespace morsello {

// min, max, defaultPos, displayScale; one row per parameter, in ParamId order.
const std::array<SliderSpec, kParamCount> SliderTable = {{
    {0, 4096, 4096, 4096},       // 0 LoopStart
    {0, 256, 256, 256},          // 1 LoopStartRnd
    {1, 4096, 0, 4096},          // 2 LoopLength: default 4097, one past the top on purpose
    {0, 256, 256, 256},          // 3 LoopLengthRnd
    {-8192, 8192, -4086, 6000},  // 4 SfRate
    {0, 512, 338, 512},          // 5 SfRateScale
    {-512, 512, 0, 512},         // 6 SfRateAm
    {25, 16384, 10347, 1},       // 7 GrainFreq
    {0, 256, 256, 256},          // 8 GrainFreqRnd
    {-512, 512, 0, 512},         // 9 GrainFreqAm
    {13, 4096, 3785, 1},         // 10 GrainLength
    {0, 256, 256, 256},          // 11 GrainLengthRnd
    {-512, 512, 0, 512},         // 12 GrainLengthAm
    {-16384, 16384, -6144, 6144},  // 13 GrainPitch
    {0, 256, 256, 256},          // 14 GrainPitchRnd
    {-512, 512, 0, 512},         // 15 GrainPitchAm
    {-2048, 2048, 0, 512},       // 16 Gliss
    {0, 256, 256, 256},          // 17 GlissRnd
    {-512, 512, 0, 512},         // 18 GlissAm
    {0, 256, 128, 256},          // 19 Attack
    {0, 255, 255, 256},          // 20 AttackRnd: ends at 255, scale 256
    {0, 256, 128, 256},          // 21 Decay
    {0, 255, 255, 256},          // 22 DecayRnd: ends at 255, scale 256
    {0, 1024, 563, 512},         // 23 OutputAmp
    {-512, 512, 0, 512},         // 24 OutputAmpAm
    {0, 256, 256, 256},          // 25 PanRnd
    {-256, 256, 0, 256},         // 26 PanRndAm
    {1, 4096, 4033, 1},          // 27 ChangeTime, in 1/64 s
}};

namespace {
constexpr std::array<std::string_view, kParamCount> kNames = {
    "LoopStart",      "LoopStartRnd", "LoopLength",   "LoopLengthRnd", "SfRate",
    "SfRateScale",    "SfRateAm",     "GrainFreq",    "GrainFreqRnd",  "GrainFreqAm",
    "GrainLength",    "GrainLengthRnd", "GrainLengthAm", "GrainPitch", "GrainPitchRnd",
    "GrainPitchAm",   "Gliss",        "GlissRnd",     "GlissAm",       "Attack",
    "AttackRnd",      "Decay",        "DecayRnd",     "OutputAmp",     "OutputAmpAm",
    "PanRnd",         "PanRndAm",     "ChangeTime",
};
}  // namespace

int32_t LowestReachable(ParamId id) { return SliderTable[Index(id)].min - kBelowMinimumReach; }

int32_t HighestReachable(ParamId id) { return SliderTable[Index(id)].max + kAboveMaximumReach; }

int32_t LimitToReach(ParamId id, int32_t value) {
    return std::clamp(value, LowestReachable(id), HighestReachable(id));
}

int32_t ValueFromPosition(ParamId id, int32_t position) {
    const SliderSpec& row = SliderTable[Index(id)];
    return row.min + row.max - position;
}

int32_t DefaultValue(ParamId id) {
    return ValueFromPosition(id, SliderTable[Index(id)].defaultPos);
}

std::string_view ParamName(ParamId id) { return kNames[Index(id)]; }

std::optional<ParamId> ParamFromName(std::string_view name) {
    for (int i = 0; i < kParamCount; ++i)
        if (kNames[i] == name) return static_cast<ParamId>(i);
    return std::nullopt;
}

}  // namespace morsello
