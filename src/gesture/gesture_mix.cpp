// Weights, blend and glides of the gesture window.
#include "gesture/gesture_mix.h"

#include "app/instrument.h"
#include "engine/fixed_point.h"
#include "patches/banks.h"

namespace morsello {

// Turns the marker's place into four corner weights, blends the corner patches by them and starts
// a glide for each blended parameter. MixGesture does this at once; MixGestureBeforeTick does it
// only after a move. Patch values are read through references at each blend, so a change to a
// stored patch counts from the next one. A reference of 0x0203 means bank index 1, patch 3.
const std::array<int32_t, kParamCount>& PatchValues(const Instrument& instrument, PatchRef ref) {
    if (ref == kDefaultPatchRef) return instrument.params.defaultValues;
    const int bank = (ref >> 8) - 1;
    const int patch = ref & 0xFF;
    return instrument.banks.banks[static_cast<size_t>(bank)].patches[static_cast<size_t>(patch)].values;
}

// Opposite shares add up to 1 because each span is x1 - x0 or y1 - y0, and neither may be 0. A
// quarter of the way along the top edge gives 0.75, 0.25, 0, 0.
std::array<float, kCornerCount> CornerWeights(const GestureDialog& dialog) {
    const GestureGeometry& g = dialog.area;
    const auto share = [](int32_t part, int32_t span) {
        return static_cast<float>(static_cast<double>(part) / static_cast<double>(span));
    };
    const float a = share(g.x1 - dialog.px, g.spanX);  // towards the left edge
    const float b = share(dialog.px - g.x0, g.spanX);  // towards the right edge
    const float c = share(g.y1 - dialog.py, g.spanY);  // towards the top edge
    const float d = share(dialog.py - g.y0, g.spanY);  // towards the bottom edge
    const auto weight = [](float across, float down) {
        return static_cast<float>(static_cast<double>(across) * static_cast<double>(down));
    };
    return {weight(a, c), weight(b, c), weight(a, d), weight(b, d)};
}

int32_t BlendValue(const std::array<int32_t, kCornerCount>& values, const std::array<float, kCornerCount>& weights) {
    double sum = 0.0;
    for (int k = 0; k < kCornerCount; ++k) sum += static_cast<double>(values[k]) * static_cast<double>(weights[k]);
    return T(sum + 0.5);
}

void MixGesture(Instrument& instrument, const GestureDialog& dialog) {
    std::array<const std::array<int32_t, kParamCount>*, kCornerCount> patches{};
    for (int k = 0; k < kCornerCount; ++k) patches[k] = &PatchValues(instrument, dialog.corners[k]);
    const std::array<float, kCornerCount> weights = CornerWeights(dialog);
    for (int i = 0; i < kPatchParamCount; ++i) {
        std::array<int32_t, kCornerCount> values{};
        for (int k = 0; k < kCornerCount; ++k) values[k] = (*patches[k])[i];
        Glide(instrument.params, static_cast<ParamId>(i), BlendValue(values, weights), kGestureGlideTime64,
              Clock(instrument));
    }
}

void MixGestureBeforeTick(void* context) {
    auto& dialog = *static_cast<GestureDialog*>(context);
    if (!dialog.moved) return;
    MixGesture(*dialog.instrument, dialog);
    // Cleared only here: the blend made directly when Play starts leaves the flag set, so an
    // earlier move is blended again at the first tick.
    dialog.moved = false;
}

}  // namespace morsello
