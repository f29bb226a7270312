// Min and max per stretch of a sound, for the sound view.
#include "soundfile/sound_overview.h"

#include <algorithm>

namespace morsello {

std::vector<OverviewColumn> ComputeOverview(std::span<const int16_t> interleaved, int32_t frames, int channels,
                                            int columns) {
    if (frames <= 0 || channels <= 0 || columns <= 0) return {};
    // Never more frames than the samples hold.
    const int64_t held = static_cast<int64_t>(interleaved.size()) / channels;
    const int64_t total = std::min<int64_t>(frames, held);
    const int64_t count = std::min<int64_t>(columns, total);
    std::vector<OverviewColumn> overview;
    overview.reserve(static_cast<size_t>(count));
    for (int64_t c = 0; c < count; ++c) {
        const int64_t first = c * total / count * channels;
        const int64_t last = (c + 1) * total / count * channels;
        const auto [low, high] = std::minmax_element(interleaved.begin() + first, interleaved.begin() + last);
        overview.push_back({*low, *high});
    }
    return overview;
}

}  // namespace morsello
