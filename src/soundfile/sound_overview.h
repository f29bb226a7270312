// The waveform overview of a sound: the lowest and highest sample of each of a few thousand
// equal stretches, enough to draw it at any width without reading the sound again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace morsello {

constexpr int kOverviewColumns = 2048;

struct OverviewColumn {
    int16_t low;
    int16_t high;
};

// Column c covers frames [c * frames / columns, (c + 1) * frames / columns) over every channel;
// a sound shorter than columns frames gets one column per frame. Empty for no frames.
std::vector<OverviewColumn> ComputeOverview(std::span<const int16_t> interleaved, int32_t frames, int channels,
                                            int columns = kOverviewColumns);

}  // namespace morsello
