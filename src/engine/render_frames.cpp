// The engine's inner loop. Per frame, in order: tick, trigger, mix, accumulators, loop wrap, output.
//
// Why the buffer can be rendered in three passes with the same bytes. A frame's steps fall into
// two groups that share no state. The tick, the trigger, the spawn, the accumulators, the loop
// wrap and the master gain read and write the parameter store, the loop and trigger accumulators
// and the random generator; none of them reads a grain (a spawn only fills its new record). The
// mix reads the source and the grains and writes the grains and the frame's two sums. So:
//   1. Frame steps: every frame's tick, trigger, accumulators and loop, in frame order, noting the
//      frame on which each new grain starts and each frame's master gain.
//   2. Grains: each grain runs over all the frames it sounds on in this buffer, its state in
//      registers, doing for each frame the same steps in the same order as the per-frame loop.
//      Its contributions are added into a per-frame mix. These sums wrap at 32 bits, and wrapping
//      additions commute, so adding grain by grain gives every frame the sum it gets grain by
//      grain within the frame, whatever the order of grains (or of threads, below). The vector
//      mixes do these steps several frames of a grain, or several grains of a frame, at a time.
//   3. Output: master gain and clamp, per frame.
// Grains that end are released after pass 2, in list order. A record freed in this buffer is
// therefore reused from the next buffer on rather than by a later spawn in this one; which record
// holds a grain does not change what it plays.
#include "engine/render_frames.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/control_tick.h"
#include "engine/fixed_point.h"
#include "engine/grain_vectors.h"
#include "engine/source_view.h"

namespace morsello {

namespace {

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

inline int16_t Clamp16(int64_t x) {
    return static_cast<int16_t>(std::clamp<int64_t>(x, -32768, 32767));
}

// A grain without glissando advances by whole increments: the per-frame sum
// glissStep x age + increment + position is then exactly increment + position in double
// precision (glissStep x age is +0 or -0, and two numbers below 2^28 add exactly), and T of it
// is the integer sum, which cannot overflow. Any other grain takes the double sum.
inline bool AdvancesByWholeIncrements(const Grain& g) {
    return g.glissStep == 0.0f && g.increment >= 0 && g.increment <= kPhaseMask && g.position >= 0 &&
           g.position <= kPhaseMask;
}

// One grain over the frames [from, to) of the buffer, adding into the per-frame sums. The steps
// of each frame are the per-frame loop's, on copies of the grain's fields. Stereo, the channel
// selection and the width of the interpolation are chosen once per buffer, the advance once per
// grain.
template <bool kStereo, bool kBothChannels, bool kNarrow, bool kGliss>
void MixGrain(Grain& g, const SourceView& sharedView, int32_t from, int32_t to, int32_t* left, int32_t* right) {
    const SourceView view = sharedView;  // a copy the stores into the sums cannot alias
    const int32_t increment = g.increment;
    const double glissStep = g.glissStep;
    const int32_t decayLength = g.decayLength;
    const int32_t attackStep = g.attackStep;
    const int32_t decayStep = g.decayStep;
    const int32_t ampLeft = g.ampLeft;
    const int32_t ampRight = g.ampRight;
    int32_t position = g.position;
    int32_t age = g.age;
    int32_t attackPhase = g.attackPhase;
    int32_t decayPhase = g.decayPhase;
    int32_t remaining = g.remaining;

    // Without glissando the frame and fraction are kept by adding the increment's own quotient
    // and remainder. This is exact: position = i x h + t with 0 <= t < h holds before a frame,
    // and increment = stepFrames x h + stepFraction with 0 <= stepFraction < h (h is positive,
    // the increment and the position are not negative), so t + stepFraction is below 2h and one
    // carry brings it back into [0, h). The sum position + increment stays below 2^29 and cannot
    // overflow. Only when the mask cuts it, which subtracts 2^28, not a multiple of h, are frame
    // and fraction divided afresh.
    int32_t i = position / view.h;
    int32_t t = position % view.h;
    const int32_t stepFrames = increment / view.h;
    const int32_t stepFraction = increment % view.h;

    for (int32_t frame = from; frame < to; ++frame) {
        // Frame and fraction; indexes past the last frame fold back by one sound length.
        if constexpr (kGliss) {
            i = position / view.h;
            t = position % view.h;
        }
        int64_t offset = int64_t{i} * view.channels;
        if (offset > view.span) offset -= view.span;
        const int16_t* p = view.base + offset;

        int32_t u = Interpolate<kNarrow>(p, view, t);
        if constexpr (kStereo) {
            // The right channel reads the envelope phases from before this frame's steps.
            const int16_t* q = kBothChannels ? p + 1 : p;
            int32_t v = Interpolate<kNarrow>(q, view, t);
            if (attackPhase < kPhaseOne) v = Low32((int64_t{v} * EnvelopeAt(view.envelope, attackPhase)) >> 15);
            if (decayLength >= remaining) v = Low32((int64_t{v} * EnvelopeAt(view.envelope, decayPhase)) >> 15);
            right[frame] = WrapAdd(right[frame], Low32(int64_t{ampRight} * v / 32768));
        } else if constexpr (kBothChannels) {
            u = (u + p[1]) >> 1;
        }

        // Advance along the glissando; increment and position from before this frame.
        if constexpr (kGliss) {
            const double advance = glissStep * static_cast<double>(age) + static_cast<double>(increment) +
                                   static_cast<double>(position);
            position = T(advance) & kPhaseMask;
        } else {
            const int32_t next = position + increment;
            position = next & kPhaseMask;
            if (next != position) {
                i = position / view.h;
                t = position % view.h;
            } else {
                i += stepFrames;
                t += stepFraction;
                if (t >= view.h) {
                    t -= view.h;
                    ++i;
                }
            }
        }
        age = WrapAdd(age, 1);

        // Attack, then decay, each stepping its phase after the read.
        if (attackPhase < kPhaseOne) {
            u = Low32((int64_t{u} * EnvelopeAt(view.envelope, attackPhase)) >> 15);
            attackPhase = WrapAdd(attackPhase, attackStep);
        }
        if (decayLength >= remaining) {
            u = Low32((int64_t{u} * EnvelopeAt(view.envelope, decayPhase)) >> 15);
            decayPhase = WrapSub(decayPhase, decayStep);
        }
        left[frame] = WrapAdd(left[frame], Low32(int64_t{ampLeft} * u / 32768));

        // Count down; a grain ends after the frame on which it reaches 0.
        remaining = WrapSub(remaining, 1);
    }

    g.position = position;
    g.age = age;
    g.attackPhase = attackPhase;
    g.decayPhase = decayPhase;
    g.remaining = remaining;
}

// The grains of one buffer, as every thread of the mix reads them: the spans in chunks of about
// equal grain-frames, chunk c ending before span chunkEnds[c], taken in turn from nextChunk.
struct GrainMix {
    const GrainSpan* spans;
    const int32_t* chunkEnds;
    int32_t chunkCount;
    std::atomic<int32_t>* nextChunk;
    SourceView view;
    int32_t frames;
    bool stereo;
};

// Gliding grains waiting to be mixed side by side, as many as a batch holds.
struct GlidingBatch {
    GrainSpan spans[kMaxGlidingGrains];
    int32_t count = 0;
    int32_t capacity = std::min(GlidingGrainsPerBatch(), kMaxGlidingGrains);
};

// Mixes one grain over its span. Grains without glissando take the frame-wise vector mix and
// gliding grains the grain-wise one where they can read them; the per-frame loop takes the rare
// grain or sound outside the vectors' ranges.
template <bool kStereo, bool kBothChannels, bool kNarrow>
void MixSpan(const GrainSpan& s, const SourceView& view, GlidingBatch& gliding, int32_t* left, int32_t* right) {
    Grain& g = *s.grain;
    if (AdvancesByWholeIncrements(g)) {
        if (view.vectorFriendly && VectorsCanMix(g, kStereo))
            MixGrainInVectors(g, view, kStereo, kBothChannels, s.from, s.to, left, right);
        else
            MixGrain<kStereo, kBothChannels, kNarrow, false>(g, view, s.from, s.to, left, right);
    } else if (view.vectorFriendly && VectorsCanGlide(g, kStereo)) {
        gliding.spans[gliding.count++] = s;
        if (gliding.count == gliding.capacity) {
            MixGlidingGrains(gliding.spans, gliding.count, view, kStereo, kBothChannels, left, right);
            gliding.count = 0;
        }
    } else {
        MixGrain<kStereo, kBothChannels, kNarrow, true>(g, view, s.from, s.to, left, right);
    }
}

// Mixes chunks into the share's own zeroed sums until none is left. Which thread takes which
// chunk depends on timing; the wrapped sums do not.
template <bool kStereo, bool kBothChannels, bool kNarrow>
void MixShareOfGrains(const void* context, MixShare& share) {
    const GrainMix& mix = *static_cast<const GrainMix*>(context);
    int32_t* left = share.left.data();
    int32_t* right = share.right.data();
    std::fill(left, left + mix.frames, 0);
    if constexpr (kStereo) std::fill(right, right + mix.frames, 0);
    GlidingBatch gliding;
    for (;;) {
        const int32_t c = mix.nextChunk->fetch_add(1, std::memory_order_relaxed);
        if (c >= mix.chunkCount) break;
        for (int32_t k = c == 0 ? 0 : mix.chunkEnds[c - 1]; k < mix.chunkEnds[c]; ++k)
            MixSpan<kStereo, kBothChannels, kNarrow>(mix.spans[k], mix.view, gliding, left, right);
    }
    if (gliding.count > 0) MixGlidingGrains(gliding.spans, gliding.count, mix.view, kStereo, kBothChannels, left, right);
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

// Pass 1: every frame's steps except the mix. Notes the frame of each grain started and the
// frame's master gain.
void StepFrames(GrainEngine& engine, ParameterStore& store, const RenderRequest& request) {
    RenderScratch& scratch = engine.render;
    scratch.startFrames.clear();
    for (int32_t frame = 0; frame < request.frames; ++frame) {
        // Control tick, every 100 frames counted across buffers.
        if (engine.controlCountdown == 0) {
            if (engine.gesture.mixGesture) engine.gesture.mixGesture(engine.gesture.context);
            ControlTick(engine, store);
            engine.controlCountdown = kControlInterval - 1;
        } else {
            --engine.controlCountdown;
        }

        // Trigger: a carry into bits 28..31 starts a grain, mixed from this same frame on.
        if (engine.triggerPhase & ~kPhaseMask) {
            engine.triggerPhase &= kPhaseMask;
            if (!request.stopping && SpawnGrain(engine, store, request.output)) {
                ++engine.activeGrainCount;
                scratch.startFrames.push_back(frame);
            }
        }

        // Accumulators and loop.
        engine.triggerPhase = WrapAdd(engine.triggerPhase, engine.triggerIncrement);
        engine.loopPosition = WrapAdd(engine.loopPosition, engine.loopIncrement);
        WrapLoop(engine, store);

        // Master gain, 512 = unity, as the output of this frame reads it.
        scratch.gain[frame] = T(Current(store, ParamId::OutputAmp));

        engine.sampleCounter = WrapAdd(engine.sampleCounter, 1);
    }
}

// The frames each active grain sounds on. The grains started in this buffer lead the list, the
// latest first; the older ones sound from frame 0. A grain sounds until its count reaches 0 or
// the buffer ends (a count of 0 or less never reaches 0 within a buffer). Returns the sum of the
// spans' lengths.
int64_t CollectSpans(GrainEngine& engine, int32_t frames) {
    RenderScratch& scratch = engine.render;
    scratch.spans.clear();
    auto started = scratch.startFrames.rbegin();
    int64_t grainFrames = 0;
    for (Grain* g = engine.pool.head.next; g; g = g->next) {
        const int32_t from = started != scratch.startFrames.rend() ? *started++ : 0;
        int32_t length = frames - from;
        if (g->remaining > 0 && g->remaining < length) length = g->remaining;
        scratch.spans.push_back(GrainSpan{g, from, from + length});
        grainFrames += length;
    }
    return grainFrames;
}

int32_t ResolvedWorkerCount(const RenderThreading& threading) {
    if (threading.workerCount >= 0) return threading.workerCount;
    const int32_t cores = static_cast<int32_t>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 7);
}

void SizeShare(MixShare& share, int32_t frames) {
    if (share.left.size() < static_cast<size_t>(frames)) {
        share.left.resize(frames);
        share.right.resize(frames);
    }
}

// Threads share a buffer's mix in this many chunks each, so that one held up by the machine
// leaves its part to the others.
constexpr int32_t kChunksPerThread = 4;

// Pass 2: mixes every span into scratch.mainShare. A large buffer is cut into chunks of about
// equal grain-frames that the main thread and the workers take in turn; the workers' sums are
// then added to the main thread's in worker order (any order would give the same wrapped sums).
void MixSpans(GrainEngine& engine, MixShareFunction function, GrainMix& mix, int64_t grainFrames) {
    RenderScratch& scratch = engine.render;
    MixShare& main = scratch.mainShare;
    SizeShare(main, mix.frames);
    const auto count = static_cast<int32_t>(scratch.spans.size());
    const int32_t workerCount = ResolvedWorkerCount(scratch.threading);
    std::atomic<int32_t> nextChunk{0};
    mix.nextChunk = &nextChunk;
    if (grainFrames < scratch.threading.minimumGrainFrames || workerCount == 0 || count < 2) {
        scratch.chunkEnds.assign(1, count);
        mix.chunkEnds = scratch.chunkEnds.data();
        mix.chunkCount = 1;
        function(&mix, main);
        return;
    }
    if (!scratch.workers) {
        scratch.workers = std::make_unique<RenderWorkers>();
        StartRenderWorkers(*scratch.workers, workerCount);
    }
    RenderWorkers& pool = *scratch.workers;
    for (const auto& worker : pool.workers) SizeShare(worker->share, mix.frames);

    // Cut after the span at which the running total passes each chunk's end.
    const int64_t chunks = (static_cast<int64_t>(pool.workers.size()) + 1) * kChunksPerThread;
    scratch.chunkEnds.clear();
    int32_t k = 0;
    int64_t done = 0;
    for (int64_t chunk = 0; chunk < chunks; ++chunk) {
        const int64_t end = grainFrames * (chunk + 1) / chunks;
        for (; k < count && done < end; ++k) done += scratch.spans[k].to - scratch.spans[k].from;
        scratch.chunkEnds.push_back(k);
    }
    mix.chunkEnds = scratch.chunkEnds.data();
    mix.chunkCount = static_cast<int32_t>(scratch.chunkEnds.size());
    RunMixShares(pool, function, &mix, main);
    for (const auto& worker : pool.workers) {
        const MixShare& share = worker->share;
        for (int32_t f = 0; f < mix.frames; ++f) {
            main.left[f] = WrapAdd(main.left[f], share.left[f]);
            if (mix.stereo) main.right[f] = WrapAdd(main.right[f], share.right[f]);
        }
    }
}

// Releases, in list order, every grain whose count reached 0 in this buffer.
void ReleaseEndedGrains(GrainEngine& engine) {
    Grain* predecessor = &engine.pool.head;
    for (Grain* g = predecessor->next; g;) {
        Grain* const next = g->next;
        if (g->remaining == 0) {
            ReleaseGrain(engine.pool, predecessor, g);
            --engine.activeGrainCount;
        } else {
            predecessor = g;
        }
        g = next;
    }
}

template <bool kStereo, bool kBothChannels, bool kNarrow>
void RenderLoop(GrainEngine& engine, ParameterStore& store, const RenderRequest& request) {
    RenderScratch& scratch = engine.render;
    if (scratch.gain.size() < static_cast<size_t>(request.frames)) scratch.gain.resize(request.frames);

    const SourceSound& source = engine.source;
    GrainMix mix;
    mix.view.h = T(source.unitsPerFrameF);
    mix.view.base = source.samples + (source.channelSelect == 2 ? 1 : 0);
    mix.view.channels = source.channels;
    mix.view.span = int64_t{source.frames} * source.channels;
    mix.view.envelope = engine.tables.envelope.data();
    mix.view.vectorFriendly = VectorsCanRead(mix.view.span, source.channels, mix.view.h, source.channelSelect);
    mix.frames = request.frames;
    mix.stereo = kStereo;

    StepFrames(engine, store, request);
    const int64_t grainFrames = CollectSpans(engine, request.frames);
    mix.spans = scratch.spans.data();
    MixSpans(engine, MixShareOfGrains<kStereo, kBothChannels, kNarrow>, mix, grainFrames);
    ReleaseEndedGrains(engine);

    // Master gain, 512 = unity, saturating.
    const int32_t* left = scratch.mainShare.left.data();
    const int32_t* right = scratch.mainShare.right.data();
    int16_t* out = request.out;
    for (int32_t frame = 0; frame < request.frames; ++frame) {
        const int64_t amp = scratch.gain[frame];
        *out++ = Clamp16(int64_t{left[frame]} * amp / 512);
        if constexpr (kStereo) *out++ = Clamp16(int64_t{right[frame]} * amp / 512);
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

void RenderFrames(GrainEngine& engine, ParameterStore& store, const RenderRequest& request) {
    if (request.frames <= 0) return;
    if (request.output.stereo)
        RenderWithChannels<true>(engine, store, request);
    else
        RenderWithChannels<false>(engine, store, request);
}

}  // namespace morsello
