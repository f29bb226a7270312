// The gesture blend: the four corner patches mixed by where the marker stands in the area.
#pragma once

#include <array>
#include <cstdint>

#include "gesture/gesture_state.h"
#include "params/slider_table.h"

namespace morsello {

// The blend glides to its values in 6.4/64 s = 0.1 s.
constexpr float kGestureGlideTime64 = 6.4f;

// The 28 values a reference picks: the defaults for 0, else the patch of its bank.
const std::array<int32_t, kParamCount>& PatchValues(const Instrument& instrument, PatchRef ref);

// The weights of the corners, top-left, top-right, bottom-left, bottom-right: each share along a
// span is a quotient in double held as a float, and each weight the product of two shares held
// as a float. 1, 0, 0, 0 at the top-left extreme; they sum to 1.
std::array<float, kCornerCount> CornerWeights(const GestureDialog& dialog);

// One parameter's blend: the four products of an int32 value and its float weight summed in
// double, plus 0.5, truncated toward zero.
int32_t BlendValue(const std::array<int32_t, kCornerCount>& values, const std::array<float, kCornerCount>& weights);

// Glides parameters 0 to 26 to the blend at the marker; ChangeTime is never blended.
void MixGesture(Instrument& instrument, const GestureDialog& dialog);

// The engine's hook while playback started from the window runs (context: the GestureDialog):
// blends when the marker has moved since the last tick, and clears the moved flag.
void MixGestureBeforeTick(void* context);

}  // namespace morsello
