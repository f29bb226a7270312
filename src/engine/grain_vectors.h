// The vector mixes: a grain without glissando several frames per vector, grains with glissando
// several grains per vector, on the widest vectors the processor offers (chosen when the program
// first mixes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fixed_point.h"
#include "engine/grain_pool.h"
#include "engine/render_scratch.h"
#include "engine/source_view.h"

namespace morsello {

// Whether the vector mix may read this source at all: every sample index it forms, and twice it
// in bytes, fits in 32 bits; the phase step keeps its division exact (see the mix); and the
// frames it reads past a frame lie inside the sample block, as they do for the per-frame loop.
bool VectorsCanRead(int64_t span, int32_t channels, int32_t h, int32_t channelSelect);

// Whether the vector mix can take this grain: it advances by whole increments (no glissando),
// and its gains are small enough that a gain times a sample fits in 32 bits.
inline bool VectorsCanMix(const Grain& g, bool stereo) {
    constexpr int32_t kGainLimit = 65535;
    const auto small = [](int32_t amp) { return amp >= -kGainLimit && amp <= kGainLimit; };
    return small(g.ampLeft) && (!stereo || small(g.ampRight));
}

// Mixes the frames [from, to) of g, a grain the vector mix can take, into the sums, leaving g as
// the per-frame loop would.
void MixGrainInVectors(Grain& g, const SourceView& view, bool stereo, bool bothChannels, int32_t from, int32_t to,
                       int32_t* left, int32_t* right);

// Whether the gliding mix can take this grain with glissando: its position is within the 28-bit
// phase, where the per-frame loop keeps it, and its gains are small enough (as above).
inline bool VectorsCanGlide(const Grain& g, bool stereo) {
    return g.position >= 0 && g.position <= kPhaseMask && VectorsCanMix(g, stereo);
}

// Mixes up to GlidingGrainsPerBatch() grains the gliding mix can take, side by side, each over
// its own span, leaving them as the per-frame loop would.
void MixGlidingGrains(const GrainSpan* spans, int32_t count, const SourceView& view, bool stereo, bool bothChannels,
                      int32_t* left, int32_t* right);
int32_t GlidingGrainsPerBatch();  // two vectors' worth, at most kMaxGlidingGrains
constexpr int32_t kMaxGlidingGrains = 16;

// The instruction sets the vector mix was built for that this processor runs, best first, and
// the one in use. For tests, which mix with each in turn, and for the render statistics.
std::vector<int64_t> VectorTargets();
void UseVectorTarget(int64_t target);  // 0: the best one again
std::string VectorTargetName();

}  // namespace morsello
