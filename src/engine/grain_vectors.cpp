// The vector mix of one grain without glissando. This file is compiled once per instruction set
// (the include below brings it back for each), and the best one the processor runs is chosen at
// the first call.
//
// Why a vector of frames gives the per-frame loop's bytes. Without glissando a grain's frame k
// after a point is a closed form of the state at that point, as long as nothing changes course
// within the vector: the position p + k x increment does not pass the 28-bit mask, the attack
// phase a + k x attackStep stays below one turn or was over already, the count r - k stays on
// one side of the decay length. The mix loop checks this for each vector before taking it and
// leaves the vectors that fail to the per-frame loop. Every lane then does the frame's own
// integer steps; the only change is how the interpolation divides (see InterpolateTo).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/grain_vectors.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>

#include "engine/fixed_point.h"
#include "engine/grain_vectors.h"

HWY_BEFORE_NAMESPACE();
namespace morsello {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Frames per vector: one per double lane; the integer work uses 32-bit lanes of the same count.
using FrameTag = hn::ScalableTag<double>;
using LaneTag = hn::Rebind<int32_t, FrameTag>;
using BitsTag = hn::Rebind<uint32_t, FrameTag>;
using Lanes = hn::Vec<LaneTag>;
using Doubles = hn::Vec<FrameTag>;

constexpr size_t kMaxFrames = HWY_MAX_BYTES / sizeof(double);

// The first of each pair of 16-bit samples a 32-bit gather read, sign-extended.
HWY_INLINE Lanes FirstOfPairs(Lanes pairs) {
    const BitsTag bits;
    return hn::ShiftRight<16>(hn::BitCast(LaneTag(), hn::ShiftLeft<16>(hn::BitCast(bits, pairs))));
}
HWY_INLINE Lanes SecondOfPairs(Lanes pairs) { return hn::ShiftRight<16>(pairs); }

// Sample pairs starting at the given sample indexes; reads two 16-bit samples at each.
HWY_INLINE Lanes PairsAt(const int16_t* base, Lanes index) {
    return hn::GatherOffset(LaneTag(), reinterpret_cast<const int32_t*>(base), hn::ShiftLeft<1>(index));
}

// What one vector's division by h needs: h in both kinds of lane, and its reciprocal.
struct Divisor {
    Lanes h;
    Doubles reciprocal;
    Doubles bias;
};

// x + (y - x) x t / h, truncating toward zero, as the per-frame loop interpolates in 32 or 64
// bits. The quotient |y - x| t / h is below 2^16 and its dividend below 2^45, exact in a double.
// With q its integer part, |y - x| t x (1/h) + 2^-30 lies within 2^-35 of the exact quotient
// plus 2^-30 (two roundings at 2^-53 of a number below 2^17), so it is above q; and it stays
// below q + 1, since a quotient that is not whole is at least 1/h >= 2^-29 short of q + 1
// (h <= 2^29, see VectorsCanRead). Truncating it gives q exactly.
HWY_INLINE Lanes InterpolateTo(Lanes x, Lanes y, Lanes t, const Divisor& divisor) {
    const FrameTag doubles;
    const Lanes difference = hn::Sub(y, x);
    const Doubles dividend = hn::Mul(hn::PromoteTo(doubles, hn::Abs(difference)), hn::PromoteTo(doubles, t));
    const Lanes q = hn::DemoteTo(LaneTag(), hn::MulAdd(dividend, divisor.reciprocal, divisor.bias));
    const Lanes zero = hn::Zero(LaneTag());
    return hn::Add(x, hn::IfThenElse(hn::Lt(difference, zero), hn::Neg(q), q));
}

// The envelope table's entry for each phase, entry 0 below 0.
HWY_INLINE Lanes EnvelopeAt(const int16_t* envelope, Lanes phase) {
    const Lanes index = hn::ShiftRight<15>(hn::Max(phase, hn::Zero(LaneTag())));
    return FirstOfPairs(PairsAt(envelope, index));
}

// (u x gain) >> 15, as the per-frame loop applies an envelope: |u| <= 2^15 and |gain| <= 2^15,
// so the product fits in 32 bits.
HWY_INLINE Lanes Shape(Lanes u, Lanes gain) { return hn::ShiftRight<15>(hn::Mul(u, gain)); }

// amp x u / 32768 truncated toward zero; |amp| < 2^16 (VectorsCanMix), so the product fits.
HWY_INLINE Lanes Scale(Lanes amp, Lanes u) {
    const Lanes product = hn::Mul(amp, u);
    const Lanes roundUp = hn::And(hn::ShiftRight<31>(product), hn::Set(LaneTag(), 32767));
    return hn::ShiftRight<15>(hn::Add(product, roundUp));
}

// Adds a vector of contributions into the sums at `sums`; the sums wrap at 32 bits.
HWY_INLINE void AddInto(int32_t* sums, Lanes contribution) {
    const BitsTag bits;
    const auto sum = hn::Add(hn::BitCast(bits, hn::LoadU(LaneTag(), sums)), hn::BitCast(bits, contribution));
    hn::StoreU(hn::BitCast(LaneTag(), sum), LaneTag(), sums);
}

// Per-lane constants of one grain: lane k's share of k increments, whole frames and fraction,
// and k attack and decay steps.
struct LaneSteps {
    Lanes frames;
    Lanes fraction;
    hn::Vec<BitsTag> attack;
    hn::Vec<BitsTag> decay;
};

LaneSteps StepsOfLanes(const Grain& g, int32_t h, int32_t width) {
    HWY_ALIGN int32_t frames[kMaxFrames];
    HWY_ALIGN int32_t fraction[kMaxFrames];
    HWY_ALIGN uint32_t attack[kMaxFrames];
    HWY_ALIGN uint32_t decay[kMaxFrames];
    for (int32_t k = 0; k < width; ++k) {
        const int64_t advance = int64_t{k} * g.increment;
        frames[k] = static_cast<int32_t>(advance / h);
        fraction[k] = static_cast<int32_t>(advance % h);
        attack[k] = static_cast<uint32_t>(k) * static_cast<uint32_t>(g.attackStep);
        decay[k] = static_cast<uint32_t>(k) * static_cast<uint32_t>(g.decayStep);
    }
    const BitsTag bits;
    return {hn::Load(LaneTag(), frames), hn::Load(LaneTag(), fraction), hn::Load(bits, attack), hn::Load(bits, decay)};
}

template <bool kStereo, bool kBothChannels>
int32_t MixVectors(Grain& g, const SourceView& view, int32_t from, int32_t to, int32_t* left, int32_t* right) {
    const LaneTag lanes;
    const BitsTag bits;
    const auto width = static_cast<int32_t>(hn::Lanes(lanes));
    if (to - from < width) return from;

    const int32_t h = view.h;
    const int32_t increment = g.increment;
    const LaneSteps steps = StepsOfLanes(g, h, width);
    const Divisor divisor{hn::Set(lanes, h), hn::Set(FrameTag(), 1.0 / h), hn::Set(FrameTag(), 0x1p-30)};
    const Lanes one = hn::Set(lanes, 1);
    const Lanes channels = hn::Set(lanes, view.channels);
    const Lanes span = hn::Set(lanes, static_cast<int32_t>(view.span));
    const Lanes ampLeft = hn::Set(lanes, g.ampLeft);
    const Lanes ampRight = hn::Set(lanes, g.ampRight);
    // Where the pair holding the second sample of an interpolation starts, relative to the first
    // sample: its second half is one frame on (0: the pair read already holds it); when both
    // channels are read, the pair there is (left, right) of the next frame.
    const int32_t nextFrameLead = kBothChannels ? view.channels : view.channels - 1;

    // A whole vector's advance, in whole frames and fraction, as the per-frame loop keeps them.
    const int64_t vectorAdvance = int64_t{width} * increment;
    const auto vectorFrames = static_cast<int32_t>(vectorAdvance / h);
    const auto vectorFraction = static_cast<int32_t>(vectorAdvance % h);
    const uint32_t vectorAttack = static_cast<uint32_t>(width) * static_cast<uint32_t>(g.attackStep);
    const uint32_t vectorDecay = static_cast<uint32_t>(width) * static_cast<uint32_t>(g.decayStep);

    int32_t position = g.position;
    int32_t attackPhase = g.attackPhase;
    int32_t decayPhase = g.decayPhase;
    int32_t remaining = g.remaining;
    const int32_t decayLength = g.decayLength;
    int32_t i = position / h;
    int32_t t = position % h;
    int32_t frame = from;
    for (; to - frame >= width; frame += width) {
        // Take the vector only if all of its frames are alike (see the top of the file).
        if (int64_t{position} + int64_t{width - 1} * increment > kPhaseMask) break;
        const bool attacking = attackPhase < kPhaseOne;
        const int64_t lastAttack = attackPhase + int64_t{width - 1} * g.attackStep;
        if (attacking && (lastAttack >= kPhaseOne || lastAttack < INT32_MIN)) break;
        const int64_t lastRemaining = int64_t{remaining} - (width - 1);
        if (lastRemaining < INT32_MIN) break;
        const bool decaying = decayLength >= remaining;
        if (!decaying && decayLength >= lastRemaining) break;

        // Frame and fraction of each lane, with one carry.
        Lanes frameOf = hn::Add(hn::Set(lanes, i), steps.frames);
        Lanes fraction = hn::Add(hn::Set(lanes, t), steps.fraction);
        const auto carry = hn::Not(hn::Lt(fraction, divisor.h));
        fraction = hn::IfThenElse(carry, hn::Sub(fraction, divisor.h), fraction);
        frameOf = hn::IfThenElse(carry, hn::Add(frameOf, one), frameOf);

        // Indexes past the last frame fold back by one sound length.
        Lanes index = hn::Mul(frameOf, channels);
        index = hn::IfThenElse(hn::Gt(index, span), hn::Sub(index, span), index);
        const Lanes here = PairsAt(view.base, index);
        const Lanes next = nextFrameLead == 0 ? here : PairsAt(view.base, hn::Add(index, hn::Set(lanes, nextFrameLead)));
        Lanes u;
        Lanes v;
        if constexpr (kBothChannels) {
            u = InterpolateTo(FirstOfPairs(here), FirstOfPairs(next), fraction, divisor);
            if constexpr (kStereo)
                v = InterpolateTo(SecondOfPairs(here), SecondOfPairs(next), fraction, divisor);
            else
                u = hn::ShiftRight<1>(hn::Add(u, SecondOfPairs(here)));
        } else {
            // One channel read: both output channels carry it, shaped alike, gained apart.
            u = InterpolateTo(FirstOfPairs(here), SecondOfPairs(next), fraction, divisor);
            v = u;
        }

        // The envelope phases are the frame's own before its steps.
        if (attacking) {
            const Lanes phase = hn::BitCast(lanes, hn::Add(hn::Set(bits, static_cast<uint32_t>(attackPhase)), steps.attack));
            const Lanes gain = EnvelopeAt(view.envelope, phase);
            u = Shape(u, gain);
            if constexpr (kStereo && kBothChannels) v = Shape(v, gain);
            attackPhase = static_cast<int32_t>(static_cast<uint32_t>(attackPhase) + vectorAttack);
        }
        if (decaying) {
            const Lanes phase = hn::BitCast(lanes, hn::Sub(hn::Set(bits, static_cast<uint32_t>(decayPhase)), steps.decay));
            const Lanes gain = EnvelopeAt(view.envelope, phase);
            u = Shape(u, gain);
            if constexpr (kStereo && kBothChannels) v = Shape(v, gain);
            decayPhase = static_cast<int32_t>(static_cast<uint32_t>(decayPhase) - vectorDecay);
        }
        if constexpr (kStereo && !kBothChannels) v = u;
        AddInto(left + frame, Scale(ampLeft, u));
        if constexpr (kStereo) AddInto(right + frame, Scale(ampRight, v));

        // On to the next vector; a position that passes the mask is divided afresh.
        const int32_t nextPosition = static_cast<int32_t>(int64_t{position} + vectorAdvance);
        position = nextPosition & kPhaseMask;
        if (nextPosition != position) {
            i = position / h;
            t = position % h;
        } else {
            i += vectorFrames;
            t += vectorFraction;
            if (t >= h) {
                t -= h;
                ++i;
            }
        }
        remaining = WrapSub(remaining, width);
    }
    g.position = position;
    g.attackPhase = attackPhase;
    g.decayPhase = decayPhase;
    g.age = WrapAdd(g.age, frame - from);
    g.remaining = remaining;
    return frame;
}

}  // namespace

int32_t MixWholeVectorsOn(Grain& g, const SourceView& view, bool stereo, bool bothChannels, int32_t from, int32_t to,
                          int32_t* left, int32_t* right) {
    if (stereo)
        return bothChannels ? MixVectors<true, true>(g, view, from, to, left, right)
                            : MixVectors<true, false>(g, view, from, to, left, right);
    return bothChannels ? MixVectors<false, true>(g, view, from, to, left, right)
                        : MixVectors<false, false>(g, view, from, to, left, right);
}

const char* TargetNameOn() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace morsello
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morsello {

HWY_EXPORT(MixWholeVectorsOn);
HWY_EXPORT(TargetNameOn);

bool VectorsCanRead(int64_t span, int32_t channels, int32_t h, int32_t channelSelect) {
    // A one-channel sound read from a second channel would be read past its last frame.
    if (channels < 1 || (channels == 1 && channelSelect >= 2)) return false;
    if (h < 1 || h > (1 << 29)) return false;
    const int64_t highestIndex = std::max<int64_t>(int64_t{kPhaseMask / h + 1} * channels, span) + 2 * channels;
    return highestIndex < (int64_t{1} << 30);
}

int32_t MixWholeVectors(Grain& g, const SourceView& view, bool stereo, bool bothChannels, int32_t from, int32_t to,
                        int32_t* left, int32_t* right) {
    return HWY_DYNAMIC_DISPATCH(MixWholeVectorsOn)(g, view, stereo, bothChannels, from, to, left, right);
}

std::vector<int64_t> VectorTargets() {
    static const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    return targets;
}

void UseVectorTarget(int64_t target) {
    VectorTargets();  // learnt before the choice narrows what the processor is said to support
    hwy::SetSupportedTargetsForTest(target);
}

std::string VectorTargetName() { return HWY_DYNAMIC_DISPATCH(TargetNameOn)(); }

}  // namespace morsello
#endif  // HWY_ONCE
