// The renderer as first written, one frame at a time over the grain list, for comparison.
#pragma once

#include "engine/render_frames.h"

namespace morsello::testing {

// Renders as RenderFrames must: the same samples and the same engine state afterwards.
void ReferenceRenderFrames(GrainEngine& engine, ParameterStore& store, const RenderRequest& request);

}  // namespace morsello::testing
