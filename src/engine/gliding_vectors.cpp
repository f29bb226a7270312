// The vector mix of grains with glissando: several grains side by side, one per lane, frame by
// frame. A gliding grain's position is a chain of double sums truncated every frame, so its
// frames cannot be worked out ahead as the steady grains' are; grains are independent, though,
// and their contributions to a frame are wrapped int32 sums, which any order of adding gives
// alike. Every lane does its grain's per-frame steps exactly; the division by h is done in
// doubles and corrected to the exact quotient and remainder.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/gliding_vectors.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/mix_lanes-inl.h"

#include <algorithm>

#include "engine/fixed_point.h"
#include "engine/grain_vectors.h"

HWY_BEFORE_NAMESPACE();
namespace morsello {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using namespace mix_lanes;

// One grain per lane; a lane's doubles fill one vector.
using DoubleTag = hn::ScalableTag<double>;
using GrainTag = hn::Rebind<int32_t, DoubleTag>;
using BitsTag = hn::RebindToUnsigned<GrainTag>;
using Lanes = hn::Vec<GrainTag>;
using Doubles = hn::Vec<DoubleTag>;

constexpr size_t kMaxGrains = HWY_MAX_BYTES / sizeof(double);

// The grains' fixed fields, one lane each, kept in memory and loaded where they are used: only
// the state that changes from frame to frame is held in registers, so that none of it is spilled
// to memory between two gathers (a gather here waits for the stores before it). Lanes without a
// grain sound on no frame.
struct GrainFields {
    HWY_ALIGN int32_t increment[kMaxGrains];
    HWY_ALIGN int32_t attackStep[kMaxGrains];
    HWY_ALIGN int32_t decayStep[kMaxGrains];
    HWY_ALIGN int32_t decayLength[kMaxGrains];
    HWY_ALIGN int32_t ampLeft[kMaxGrains];
    HWY_ALIGN int32_t ampRight[kMaxGrains];
    HWY_ALIGN int32_t from[kMaxGrains];
    HWY_ALIGN int32_t to[kMaxGrains];
    HWY_ALIGN double glissStep[kMaxGrains];
};

struct GrainState {
    Lanes position, age, attack, decay, remaining;
};

GrainState LoadGrains(const GrainSpan* spans, int32_t count, GrainFields& fields) {
    HWY_ALIGN int32_t state[5][kMaxGrains] = {};
    fields = GrainFields{};
    for (int32_t k = 0; k < count; ++k) {
        const Grain& g = *spans[k].grain;
        state[0][k] = g.position;
        state[1][k] = g.age;
        state[2][k] = g.attackPhase;
        state[3][k] = g.decayPhase;
        state[4][k] = g.remaining;
        fields.increment[k] = g.increment;
        fields.attackStep[k] = g.attackStep;
        fields.decayStep[k] = g.decayStep;
        fields.decayLength[k] = g.decayLength;
        fields.ampLeft[k] = g.ampLeft;
        fields.ampRight[k] = g.ampRight;
        fields.from[k] = spans[k].from;
        fields.to[k] = spans[k].to;
        fields.glissStep[k] = g.glissStep;
    }
    const GrainTag tag;
    return {hn::Load(tag, state[0]), hn::Load(tag, state[1]), hn::Load(tag, state[2]), hn::Load(tag, state[3]),
            hn::Load(tag, state[4])};
}

void StoreGrains(const GrainState& l, const GrainSpan* spans, int32_t count) {
    const GrainTag tag;
    HWY_ALIGN int32_t state[5][kMaxGrains];
    hn::Store(l.position, tag, state[0]);
    hn::Store(l.age, tag, state[1]);
    hn::Store(l.attack, tag, state[2]);
    hn::Store(l.decay, tag, state[3]);
    hn::Store(l.remaining, tag, state[4]);
    for (int32_t k = 0; k < count; ++k) {
        Grain& g = *spans[k].grain;
        g.position = state[0][k];
        g.age = state[1][k];
        g.attackPhase = state[2][k];
        g.decayPhase = state[3][k];
        g.remaining = state[4][k];
    }
}

// Frame and fraction: position / h and position % h for positions in [0, 2^28). The product
// of the position and 1/h, each rounded once at 2^-53, lies within 2^-24 of the exact quotient
// below it and cannot reach the next whole number above it (that would take a position of
// 2^52), so its integer part is the quotient or one less (when the quotient is whole and the
// product falls just short). The remainder, exact in 32 bits (quotient x h < 2^29), tells which.
HWY_INLINE void DivideByH(Lanes position, Lanes h, double reciprocal, Lanes& frame, Lanes& fraction) {
    const GrainTag tag;
    const Doubles quotient = hn::Mul(hn::PromoteTo(DoubleTag(), position), hn::Set(DoubleTag(), reciprocal));
    const Lanes q = hn::DemoteTo(tag, quotient);
    const Lanes r = hn::Sub(position, hn::Mul(q, h));
    const auto shortByOne = hn::Not(hn::Lt(r, h));
    frame = hn::IfThenElse(shortByOne, hn::Add(q, hn::Set(tag, 1)), q);
    fraction = hn::IfThenElse(shortByOne, hn::Sub(r, h), r);
}

// The next position along the glissando, as the per-frame loop advances: glissStep x age +
// increment + position in doubles, in that order, truncated toward zero (outside the int32
// range, INT32_MIN), then masked to 28 bits.
HWY_INLINE Lanes Advance(const GrainState& l, const GrainFields& fields) {
    const DoubleTag doubles;
    const Doubles glissStep = hn::Load(doubles, fields.glissStep);
    const Doubles increment = hn::PromoteTo(doubles, hn::Load(GrainTag(), fields.increment));
    const Doubles sum = hn::Add(hn::Add(hn::Mul(glissStep, hn::PromoteTo(doubles, l.age)), increment),
                                hn::PromoteTo(doubles, l.position));
    const auto inRange = hn::And(hn::Gt(sum, hn::Set(doubles, -2147483649.0)), hn::Lt(sum, hn::Set(doubles, 2147483648.0)));
    const Doubles truncatable = hn::IfThenElse(inRange, sum, hn::Set(doubles, -2147483648.0));
    return hn::And(hn::DemoteTo(GrainTag(), truncatable), hn::Set(GrainTag(), kPhaseMask));
}

// One frame's contributions of every lane, summed (wrapping at 32 bits) into lane `frame` of a
// block of frame sums.
HWY_INLINE Lanes WithFrameSum(Lanes sums, Lanes contribution, Lanes laneOfFrame) {
    const BitsTag bits;
    const auto total = hn::BitCast(GrainTag(), hn::SumOfLanes(bits, hn::BitCast(bits, contribution)));
    return hn::IfThenElse(hn::Eq(hn::Iota(GrainTag(), 0), laneOfFrame), total, sums);
}

// Adds a block of frame sums into the sums at `sums`, wrapping at 32 bits; the last block of a
// span may be shorter than a vector.
HWY_INLINE void AddBlockInto(int32_t* sums, Lanes block, int32_t count) {
    const GrainTag tag;
    const BitsTag bits;
    HWY_ALIGN int32_t part[kMaxGrains];
    std::copy_n(sums, count, part);
    hn::Store(hn::BitCast(tag, hn::Add(hn::BitCast(bits, hn::Load(tag, part)), hn::BitCast(bits, block))), tag, part);
    std::copy_n(part, count, sums);
}

// What every frame of a batch uses, fixed for the batch.
struct SourceLanes {
    const int16_t* base;
    const int16_t* envelope;
    Lanes h;
    double reciprocal;    // 1 / h
    Lanes channels;
    Lanes span;
    Lanes nextFrameLead;  // from a frame's first sample to the pair holding the next frame's
};

// One frame of a group of grains, one per lane: their contributions to the two sums (0 for the
// lanes that do not sound on it), then the sounding grains step on.
template <bool kStereo, Reading kReading>
HWY_INLINE void StepGrains(GrainState& l, const GrainFields& fields, const SourceLanes& c, Lanes now, Lanes& toLeft,
                           Lanes& toRight) {
    const GrainTag tag;
    const BitsTag bits;
    const auto sounding = hn::And(hn::Not(hn::Lt(now, hn::Load(tag, fields.from))), hn::Lt(now, hn::Load(tag, fields.to)));

    // Frame and fraction; indexes past the last frame fold back by one sound length.
    Lanes frameOf;
    Lanes fraction;
    DivideByH(l.position, c.h, c.reciprocal, frameOf, fraction);
    Lanes index = hn::Mul(frameOf, c.channels);
    index = hn::IfThenElse(hn::Gt(index, c.span), hn::Sub(index, c.span), index);
    const Lanes here = PairsAt(tag, c.base, index);
    const Lanes next = kReading == Reading::OnePair ? here : PairsAt(tag, c.base, hn::Add(index, c.nextFrameLead));
    Lanes u;
    Lanes w;  // the right channel's sample when both channels are read
    SamplesOfFrame<kStereo, kReading>(tag, here, next, fraction, c.reciprocal, u, w);

    // Attack, then decay, on the phases from before this frame's steps; each steps after.
    constexpr bool kShapeRight = kStereo && kReading == Reading::BothChannels;
    const auto attacking = hn::Lt(l.attack, hn::Set(tag, kPhaseOne));
    const Lanes attackGain = EnvelopeAt(tag, c.envelope, hn::IfThenElseZero(attacking, l.attack));
    u = hn::IfThenElse(attacking, Shape(u, attackGain), u);
    if constexpr (kShapeRight) w = hn::IfThenElse(attacking, Shape(w, attackGain), w);
    const auto decaying = hn::Not(hn::Lt(hn::Load(tag, fields.decayLength), l.remaining));
    const Lanes decayGain = EnvelopeAt(tag, c.envelope, hn::IfThenElseZero(decaying, l.decay));
    u = hn::IfThenElse(decaying, Shape(u, decayGain), u);
    if constexpr (kShapeRight) w = hn::IfThenElse(decaying, Shape(w, decayGain), w);

    toLeft = hn::IfThenElseZero(sounding, Scale(tag, hn::Load(tag, fields.ampLeft), u));
    if constexpr (kStereo)
        toRight = hn::IfThenElseZero(sounding, Scale(tag, hn::Load(tag, fields.ampRight), kShapeRight ? w : u));

    // The sounding grains step on; the others keep their state.
    const auto wrapAdd = [&](Lanes a, Lanes b) { return hn::BitCast(tag, hn::Add(hn::BitCast(bits, a), hn::BitCast(bits, b))); };
    const auto wrapSub = [&](Lanes a, Lanes b) { return hn::BitCast(tag, hn::Sub(hn::BitCast(bits, a), hn::BitCast(bits, b))); };
    const Lanes one = hn::Set(tag, 1);
    l.position = hn::IfThenElse(sounding, Advance(l, fields), l.position);
    l.age = hn::IfThenElse(sounding, wrapAdd(l.age, one), l.age);
    l.attack = hn::IfThenElse(hn::And(sounding, attacking), wrapAdd(l.attack, hn::Load(tag, fields.attackStep)), l.attack);
    l.decay = hn::IfThenElse(hn::And(sounding, decaying), wrapSub(l.decay, hn::Load(tag, fields.decayStep)), l.decay);
    l.remaining = hn::IfThenElse(sounding, wrapSub(l.remaining, one), l.remaining);
}

// Up to two vectors' worth of grains, frame by frame. The two groups' chains of frames are
// independent, so the processor works on both at once.
template <bool kStereo, Reading kReading>
void MixGliding(const GrainSpan* spans, int32_t count, const SourceView& view, int32_t* left, int32_t* right) {
    const GrainTag tag;
    const BitsTag bits;
    const auto width = static_cast<int32_t>(hn::Lanes(tag));
    const int32_t groups = count > width ? 2 : 1;
    GrainFields fields[2];
    GrainState state[2];
    state[0] = LoadGrains(spans, std::min(count, width), fields[0]);
    state[1] = LoadGrains(spans + width, std::max(count - width, 0), fields[1]);
    int32_t first = spans[0].from;
    int32_t last = spans[0].to;
    for (int32_t k = 1; k < count; ++k) {
        first = std::min(first, spans[k].from);
        last = std::max(last, spans[k].to);
    }
    SourceLanes c;
    c.base = view.base;
    c.envelope = view.envelope;
    c.h = hn::Set(tag, view.h);
    c.reciprocal = 1.0 / view.h;
    c.channels = hn::Set(tag, view.channels);
    c.span = hn::Set(tag, static_cast<int32_t>(view.span));
    c.nextFrameLead = hn::Set(tag, kReading == Reading::BothChannels ? view.channels : view.channels - 1);

    // The frames in blocks of a vector's lanes; a block's sums are gathered in lanes and stored
    // once, because a gather here waits for the stores before it.
    const auto wrapAdd = [&](Lanes a, Lanes b) { return hn::BitCast(tag, hn::Add(hn::BitCast(bits, a), hn::BitCast(bits, b))); };
    Lanes leftBlock = hn::Zero(tag);
    Lanes rightBlock = hn::Zero(tag);
    for (int32_t frame = first; frame < last; ++frame) {
        const Lanes now = hn::Set(tag, frame);
        Lanes toLeft = hn::Zero(tag);
        Lanes toRight = hn::Zero(tag);
        StepGrains<kStereo, kReading>(state[0], fields[0], c, now, toLeft, toRight);
        if (groups == 2) {
            Lanes moreLeft = hn::Zero(tag);
            Lanes moreRight = hn::Zero(tag);
            StepGrains<kStereo, kReading>(state[1], fields[1], c, now, moreLeft, moreRight);
            toLeft = wrapAdd(toLeft, moreLeft);
            if constexpr (kStereo) toRight = wrapAdd(toRight, moreRight);
        }
        const int32_t inBlock = (frame - first) % width;
        const Lanes laneOfFrame = hn::Set(tag, inBlock);
        leftBlock = WithFrameSum(leftBlock, toLeft, laneOfFrame);
        if constexpr (kStereo) rightBlock = WithFrameSum(rightBlock, toRight, laneOfFrame);
        if (inBlock + 1 == width || frame + 1 == last) {
            const int32_t blockStart = frame - inBlock;
            AddBlockInto(left + blockStart, leftBlock, inBlock + 1);
            if constexpr (kStereo) AddBlockInto(right + blockStart, rightBlock, inBlock + 1);
            leftBlock = hn::Zero(tag);
            rightBlock = hn::Zero(tag);
        }
    }
    StoreGrains(state[0], spans, std::min(count, width));
    if (groups == 2) StoreGrains(state[1], spans + width, count - width);
}

}  // namespace

void MixGlidingGrainsOn(const GrainSpan* spans, int32_t count, const SourceView& view, bool stereo, bool bothChannels,
                        int32_t* left, int32_t* right) {
    switch (ReadingOf(view, bothChannels)) {
    case Reading::OnePair:
        return stereo ? MixGliding<true, Reading::OnePair>(spans, count, view, left, right)
                      : MixGliding<false, Reading::OnePair>(spans, count, view, left, right);
    case Reading::TwoPairs:
        return stereo ? MixGliding<true, Reading::TwoPairs>(spans, count, view, left, right)
                      : MixGliding<false, Reading::TwoPairs>(spans, count, view, left, right);
    case Reading::Window:  // the frame-wise mix's own
    case Reading::BothChannels: break;
    }
    return stereo ? MixGliding<true, Reading::BothChannels>(spans, count, view, left, right)
                  : MixGliding<false, Reading::BothChannels>(spans, count, view, left, right);
}

int32_t GlidingGrainsPerBatchOn() { return 2 * static_cast<int32_t>(hn::Lanes(GrainTag())); }

}  // namespace HWY_NAMESPACE
}  // namespace morsello
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morsello {

HWY_EXPORT(MixGlidingGrainsOn);
HWY_EXPORT(GlidingGrainsPerBatchOn);

void MixGlidingGrains(const GrainSpan* spans, int32_t count, const SourceView& view, bool stereo, bool bothChannels,
                      int32_t* left, int32_t* right) {
    HWY_DYNAMIC_DISPATCH(MixGlidingGrainsOn)(spans, count, view, stereo, bothChannels, left, right);
}

int32_t GlidingGrainsPerBatch() { return HWY_DYNAMIC_DISPATCH(GlidingGrainsPerBatchOn)(); }

}  // namespace morsello
#endif  // HWY_ONCE
