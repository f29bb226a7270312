// The renderer as first written, frame by frame over the grain list: the model that the engine's
// faster schedule is compared with, byte for byte. Kept here, not in the program.
#include "support/reference_renderer.h"

#include <algorithm>

#include "engine/control_tick.h"
#include "engine/fixed_point.h"

namespace morsello::testing {

namespace {

// What the mix of one frame reads of the source, fixed for the whole buffer.
struct SourceView {
    const int16_t* base;   // first sample read: the right channel's when only it is selected
    int64_t span;          // frames x channels samples
    int32_t channels;
    int32_t h;             // phase units per frame, as the renderer divides
    const int16_t* envelope;
};

// Envelope gain of a 28-bit phase. A soft stop can push a running decay below 0; the index then
// stays at the table's first entry.
inline int32_t EnvelopeAt(const int16_t* envelope, int32_t phase) {
    return envelope[phase < 0 ? 0 : phase >> 15];
}

// Linear interpolation between a frame and the next, truncating toward zero. With h <= 32768 the
// product of a sample difference (at most 65535) and the fraction (below h) stays under 2^31, so
// the narrow form divides in 32 bits with the same result; longer phase steps need 64 bits.
constexpr int32_t kNarrowDivisorLimit = 32768;

template <bool kNarrow>
inline int32_t Interpolate(const int16_t* p, const SourceView& view, int32_t t) {
    const int32_t difference = p[view.channels] - p[0];
    if constexpr (kNarrow)
        return p[0] + difference * t / view.h;
    else
        return p[0] + Low32(int64_t{difference} * t / view.h);
}

inline int32_t ApplyEnvelopes(int32_t x, const Grain& g, const int16_t* envelope) {
    if (g.attackPhase < kPhaseOne) x = Low32((int64_t{x} * EnvelopeAt(envelope, g.attackPhase)) >> 15);
    if (g.decayLength >= g.remaining) x = Low32((int64_t{x} * EnvelopeAt(envelope, g.decayPhase)) >> 15);
    return x;
}

inline int16_t Clamp16(int64_t x) {
    return static_cast<int16_t>(std::clamp<int64_t>(x, -32768, 32767));
}

struct Mix {
    int32_t left = 0;
    int32_t right = 0;
};

// Mixes every active grain into one frame, releasing grains that end on it. Stereo, the channel
// selection and the width of the interpolation are template arguments, chosen once per buffer.
template <bool kStereo, bool kBothChannels, bool kNarrow>
Mix MixGrains(GrainEngine& engine, const SourceView& view) {
    Mix mix;
    Grain* predecessor = &engine.pool.head;
    for (Grain* g = predecessor->next; g;) {
        Grain* const next = g->next;
        // Frame and fraction; indexes past the last frame fold back by one sound length.
        const int32_t i = g->position / view.h;
        const int32_t t = g->position % view.h;
        int64_t offset = int64_t{i} * view.channels;
        if (offset > view.span) offset -= view.span;
        const int16_t* p = view.base + offset;

        int32_t u = Interpolate<kNarrow>(p, view, t);
        if constexpr (kStereo) {
            const int16_t* q = kBothChannels ? p + 1 : p;
            const int32_t v = ApplyEnvelopes(Interpolate<kNarrow>(q, view, t), *g, view.envelope);
            mix.right = WrapAdd(mix.right, Low32(int64_t{g->ampRight} * v / 32768));
        } else if constexpr (kBothChannels) {
            u = (u + p[1]) >> 1;
        }

        // Advance along the glissando; increment and position from before this frame.
        const double advance = static_cast<double>(g->glissStep) * static_cast<double>(g->age) +
                               static_cast<double>(g->increment) + static_cast<double>(g->position);
        g->position = T(advance) & kPhaseMask;
        g->age = WrapAdd(g->age, 1);

        // Attack, then decay, each stepping its phase after the read.
        if (g->attackPhase < kPhaseOne) {
            u = Low32((int64_t{u} * EnvelopeAt(view.envelope, g->attackPhase)) >> 15);
            g->attackPhase = WrapAdd(g->attackPhase, g->attackStep);
        }
        if (g->decayLength >= g->remaining) {
            u = Low32((int64_t{u} * EnvelopeAt(view.envelope, g->decayPhase)) >> 15);
            g->decayPhase = WrapSub(g->decayPhase, g->decayStep);
        }
        mix.left = WrapAdd(mix.left, Low32(int64_t{g->ampLeft} * u / 32768));

        // Count down; a grain ends after the frame on which it reaches 0.
        g->remaining = WrapSub(g->remaining, 1);
        if (g->remaining == 0) {
            ReleaseGrain(engine.pool, predecessor, g);
            --engine.activeGrainCount;
        } else {
            predecessor = g;
        }
        g = next;
    }
    return mix;
}

// Loop wrap, forward or backward, drawing a new random loop jump.
void WrapLoop(GrainEngine& engine, const ParameterStore& store) {
    if (engine.loopPosition > engine.loopLength) {
        const int32_t r = NextRandomSigned(engine);
        engine.loopJump = T(static_cast<double>(r >> 8) *
                            static_cast<double>(Current(store, ParamId::LoopLengthRnd)) * 0.0625);
        engine.loopPosition = WrapSub(engine.loopPosition, engine.loopLength);
    } else if (engine.loopPosition < 0) {
        const int32_t r = NextRandomSigned(engine);
        engine.loopJump = Low32(int64_t{T(Current(store, ParamId::LoopLengthRnd))} * (r >> 8) / 16);
        engine.loopPosition = WrapAdd(engine.loopPosition, engine.loopLength);
    } else {
        return;
    }
    if (engine.syncGrainToLoop) engine.triggerPhase = kPhaseOne;
}

template <bool kStereo, bool kBothChannels, bool kNarrow>
void RenderLoop(GrainEngine& engine, ParameterStore& store, const RenderRequest& request) {
    const SourceSound& source = engine.source;
    SourceView view;
    view.h = T(source.unitsPerFrameF);
    view.base = source.samples + (source.channelSelect == 2 ? 1 : 0);
    view.channels = source.channels;
    view.span = int64_t{source.frames} * source.channels;
    view.envelope = engine.tables.envelope.data();

    int16_t* out = request.out;
    for (int32_t frame = 0; frame < request.frames; ++frame) {
        // Control tick, every 100 frames counted across buffers.
        if (engine.controlCountdown == 0) {
            if (engine.gesture.mixGesture) engine.gesture.mixGesture(engine.gesture.context);
            ControlTick(engine, store);
            engine.controlCountdown = kControlInterval - 1;
        } else {
            --engine.controlCountdown;
        }

        // Trigger: a carry into bits 28..31 starts a grain, mixed in this same frame.
        if (engine.triggerPhase & ~kPhaseMask) {
            engine.triggerPhase &= kPhaseMask;
            if (!request.stopping && SpawnGrain(engine, store, request.output)) ++engine.activeGrainCount;
        }

        const Mix mix = MixGrains<kStereo, kBothChannels, kNarrow>(engine, view);

        // Accumulators and loop.
        engine.triggerPhase = WrapAdd(engine.triggerPhase, engine.triggerIncrement);
        engine.loopPosition = WrapAdd(engine.loopPosition, engine.loopIncrement);
        WrapLoop(engine, store);

        // Master gain, 512 = unity, saturating.
        const int64_t amp = T(Current(store, ParamId::OutputAmp));
        *out++ = Clamp16(int64_t{mix.left} * amp / 512);
        if constexpr (kStereo) *out++ = Clamp16(int64_t{mix.right} * amp / 512);

        engine.sampleCounter = WrapAdd(engine.sampleCounter, 1);
    }
}

template <bool kStereo, bool kBothChannels>
void RenderWithWidth(GrainEngine& engine, ParameterStore& store, const RenderRequest& request) {
    const int32_t h = T(engine.source.unitsPerFrameF);
    if (h > 0 && h <= kNarrowDivisorLimit)
        RenderLoop<kStereo, kBothChannels, true>(engine, store, request);
    else
        RenderLoop<kStereo, kBothChannels, false>(engine, store, request);
}

template <bool kStereo>
void RenderWithChannels(GrainEngine& engine, ParameterStore& store, const RenderRequest& request) {
    if (engine.source.channelSelect == 3)
        RenderWithWidth<kStereo, true>(engine, store, request);
    else
        RenderWithWidth<kStereo, false>(engine, store, request);
}

}  // namespace

void ReferenceRenderFrames(GrainEngine& engine, ParameterStore& store, const RenderRequest& request) {
    if (request.output.stereo)
        RenderWithChannels<true>(engine, store, request);
    else
        RenderWithChannels<false>(engine, store, request);
}

}  // namespace morsello::testing
