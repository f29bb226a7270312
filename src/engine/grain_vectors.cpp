// The vector mix of one grain without glissando. This file is compiled once per instruction set
// (the include below brings it back for each), and the best one the processor runs is chosen at
// the first call.
//
// Why a vector of frames gives the per-frame loop's bytes. Without glissando a grain's frame k
// after a point is a closed form of the state at that point, as long as nothing changes course
// in between: the position p + k x increment does not pass the 28-bit mask, the attack phase
// a + k x attackStep stays below one turn or was over already, the count r - k stays on one
// side of the decay length. The mix works out how many frames from the grain's state are alike
// in this way and mixes them as a run of vectors, one frame per lane; the vector that holds a
// change is left to the per-frame loop. Every lane does the frame's own integer steps; the only
// change is how the interpolation divides (see InterpolateTo).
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

// How the samples of a frame are read: one channel of a one-channel source (the pair at the
// frame holds the next frame's sample too), one channel of a wider source (a second pair, one
// frame on), or the first two channels (the pair at the frame and the pair one frame on).
enum class Reading { OnePair, TwoPairs, BothChannels };

// What every vector of one grain uses, fixed for the grain.
struct GrainConstants {
    const int16_t* base;
    const int16_t* envelope;
    Lanes channels;
    hn::Vec<BitsTag> span;
    Lanes nextFrameLead;     // from a frame's first sample to the pair holding the next frame's
    Lanes h;
    Doubles reciprocal;      // 1 / h
    Doubles bias;            // 2^-30, signed as the dividend
    Lanes ampLeft;
    Lanes ampRight;
    hn::Vec<BitsTag> indexStep;     // a vector's whole frames, in samples
    Lanes fractionStep;             // a vector's fraction
    hn::Vec<BitsTag> attackStep;    // a vector's attack steps
    hn::Vec<BitsTag> decayStep;
};

// Each lane's own frame state: sample index of its frame (before the fold), fraction, phases.
struct LaneState {
    hn::Vec<BitsTag> index;
    Lanes fraction;
    hn::Vec<BitsTag> attack;
    hn::Vec<BitsTag> decay;
};

// x + (y - x) x t / h, truncating toward zero, as the per-frame loop interpolates in 32 or 64
// bits. The quotient (y - x) t / h is below 2^16 in size and its dividend below 2^45, exact in
// a double. With q the quotient truncated, (y - x) t x (1/h) + 2^-30 (signed as the dividend)
// lies within 2^-35 of the exact quotient plus 2^-30 (two roundings at 2^-53 of a number below
// 2^17), so it is past q on the side away from zero; and it stays short of q +- 1, since a
// quotient that is not whole is at least 1/h >= 2^-29 short of it (h <= 2^29, see
// VectorsCanRead). Truncating it gives q exactly.
HWY_INLINE Lanes InterpolateTo(Lanes x, Lanes y, Lanes t, const GrainConstants& c) {
    const FrameTag doubles;
    const Doubles dividend = hn::Mul(hn::PromoteTo(doubles, hn::Sub(y, x)), hn::PromoteTo(doubles, t));
    const Doubles quotient = hn::MulAdd(dividend, c.reciprocal, hn::CopySign(c.bias, dividend));
    return hn::Add(x, hn::DemoteTo(LaneTag(), quotient));
}

// The envelope table's entry for each phase, entry 0 below 0.
HWY_INLINE Lanes EnvelopeAt(const int16_t* envelope, hn::Vec<BitsTag> phase) {
    const Lanes index = hn::ShiftRight<15>(hn::Max(hn::BitCast(LaneTag(), phase), hn::Zero(LaneTag())));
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

// A run of vectors whose frames are all alike: the per-frame steps of every frame, one lane
// each. Only the lane state moves from one vector to the next.
template <bool kStereo, Reading kReading, bool kAttack, bool kDecay>
void MixRun(const GrainConstants& c, LaneState& lanes, int32_t vectors, int32_t* left, int32_t* right) {
    const LaneTag tag;
    const BitsTag bits;
    const auto width = static_cast<int32_t>(hn::Lanes(tag));
    for (int32_t v = 0; v < vectors; ++v, left += width, right += width) {
        // Indexes past the last frame fold back by one sound length.
        const auto index = hn::BitCast(tag, hn::IfThenElse(hn::Gt(lanes.index, c.span), hn::Sub(lanes.index, c.span), lanes.index));
        const Lanes here = PairsAt(c.base, index);
        Lanes u;
        Lanes w;  // the right channel's sample when both channels are read
        if constexpr (kReading == Reading::OnePair) {
            u = InterpolateTo(FirstOfPairs(here), SecondOfPairs(here), lanes.fraction, c);
        } else {
            const Lanes next = PairsAt(c.base, hn::Add(index, c.nextFrameLead));
            if constexpr (kReading == Reading::TwoPairs) {
                u = InterpolateTo(FirstOfPairs(here), SecondOfPairs(next), lanes.fraction, c);
            } else {
                u = InterpolateTo(FirstOfPairs(here), FirstOfPairs(next), lanes.fraction, c);
                if constexpr (kStereo)
                    w = InterpolateTo(SecondOfPairs(here), SecondOfPairs(next), lanes.fraction, c);
                else
                    u = hn::ShiftRight<1>(hn::Add(u, SecondOfPairs(here)));
            }
        }

        // The envelope phases are the frame's own before its steps.
        if constexpr (kAttack) {
            const Lanes gain = EnvelopeAt(c.envelope, lanes.attack);
            u = Shape(u, gain);
            if constexpr (kStereo && kReading == Reading::BothChannels) w = Shape(w, gain);
            lanes.attack = hn::Add(lanes.attack, c.attackStep);
        }
        if constexpr (kDecay) {
            const Lanes gain = EnvelopeAt(c.envelope, lanes.decay);
            u = Shape(u, gain);
            if constexpr (kStereo && kReading == Reading::BothChannels) w = Shape(w, gain);
            lanes.decay = hn::Sub(lanes.decay, c.decayStep);
        }
        AddInto(left, Scale(c.ampLeft, u));
        if constexpr (kStereo) AddInto(right, Scale(c.ampRight, kReading == Reading::BothChannels ? w : u));

        // On by a vector's frames, with one carry of the fraction.
        lanes.fraction = hn::Add(lanes.fraction, c.fractionStep);
        const auto carry = hn::Not(hn::Lt(lanes.fraction, c.h));
        lanes.fraction = hn::IfThenElse(carry, hn::Sub(lanes.fraction, c.h), lanes.fraction);
        lanes.index = hn::Add(lanes.index, c.indexStep);
        lanes.index = hn::IfThenElse(hn::RebindMask(bits, carry), hn::Add(lanes.index, hn::BitCast(bits, c.channels)), lanes.index);
    }
}

template <bool kStereo, Reading kReading>
void MixRunOf(bool attacking, bool decaying, const GrainConstants& c, LaneState& lanes, int32_t vectors, int32_t* left,
              int32_t* right) {
    if (attacking)
        decaying ? MixRun<kStereo, kReading, true, true>(c, lanes, vectors, left, right)
                 : MixRun<kStereo, kReading, true, false>(c, lanes, vectors, left, right);
    else
        decaying ? MixRun<kStereo, kReading, false, true>(c, lanes, vectors, left, right)
                 : MixRun<kStereo, kReading, false, false>(c, lanes, vectors, left, right);
}

// How many frames from here on are alike: the position does not pass the mask, the attack
// phase stays on its side of one turn, the count on its side of the decay length (and neither
// wraps). At most `frames`.
int64_t AlikeFrames(const Grain& g, int64_t frames) {
    if (g.increment > 0) frames = std::min<int64_t>(frames, (kPhaseMask - g.position) / g.increment + 1);
    if (g.attackPhase < kPhaseOne) {
        if (g.attackStep > 0) frames = std::min<int64_t>(frames, (kPhaseOne - 1 - int64_t{g.attackPhase}) / g.attackStep + 1);
        if (g.attackStep < 0) frames = std::min<int64_t>(frames, (g.attackPhase - int64_t{INT32_MIN}) / -int64_t{g.attackStep} + 1);
    }
    if (g.decayLength >= g.remaining)
        frames = std::min<int64_t>(frames, g.remaining - int64_t{INT32_MIN} + 1);
    else
        frames = std::min<int64_t>(frames, int64_t{g.remaining} - g.decayLength);
    return frames;
}

// The lanes of the vector starting at the grain's position: frame k of it k increments on,
// kept as the per-frame loop keeps frame and fraction. None of them passes the mask.
LaneState LanesAt(const Grain& g, int32_t h, int32_t channels, int32_t width) {
    HWY_ALIGN uint32_t index[kMaxFrames];
    HWY_ALIGN int32_t fraction[kMaxFrames];
    HWY_ALIGN uint32_t attack[kMaxFrames];
    HWY_ALIGN uint32_t decay[kMaxFrames];
    const int32_t stepFrames = g.increment / h;
    const int32_t stepFraction = g.increment % h;
    int32_t i = g.position / h;
    int32_t t = g.position % h;
    for (int32_t k = 0; k < width; ++k) {
        index[k] = static_cast<uint32_t>(i) * static_cast<uint32_t>(channels);
        fraction[k] = t;
        attack[k] = static_cast<uint32_t>(g.attackPhase) + static_cast<uint32_t>(k) * static_cast<uint32_t>(g.attackStep);
        decay[k] = static_cast<uint32_t>(g.decayPhase) - static_cast<uint32_t>(k) * static_cast<uint32_t>(g.decayStep);
        i += stepFrames;
        t += stepFraction;
        if (t >= h) {
            t -= h;
            ++i;
        }
    }
    const BitsTag bits;
    return {hn::Load(bits, index), hn::Load(LaneTag(), fraction), hn::Load(bits, attack), hn::Load(bits, decay)};
}

GrainConstants ConstantsOf(const Grain& g, const SourceView& view, Reading reading, int32_t width) {
    const LaneTag tag;
    const BitsTag bits;
    const int32_t h = view.h;
    const int64_t vectorAdvance = int64_t{width} * g.increment;
    const int32_t lead = reading == Reading::BothChannels ? view.channels : view.channels - 1;
    GrainConstants c;
    c.base = view.base;
    c.envelope = view.envelope;
    c.channels = hn::Set(tag, view.channels);
    c.span = hn::Set(bits, static_cast<uint32_t>(view.span));
    c.nextFrameLead = hn::Set(tag, lead);
    c.h = hn::Set(tag, h);
    c.reciprocal = hn::Set(FrameTag(), 1.0 / h);
    c.bias = hn::Set(FrameTag(), 0x1p-30);
    c.ampLeft = hn::Set(tag, g.ampLeft);
    c.ampRight = hn::Set(tag, g.ampRight);
    c.indexStep = hn::Set(bits, static_cast<uint32_t>(vectorAdvance / h) * static_cast<uint32_t>(view.channels));
    c.fractionStep = hn::Set(tag, static_cast<int32_t>(vectorAdvance % h));
    c.attackStep = hn::Set(bits, static_cast<uint32_t>(width) * static_cast<uint32_t>(g.attackStep));
    c.decayStep = hn::Set(bits, static_cast<uint32_t>(width) * static_cast<uint32_t>(g.decayStep));
    return c;
}

template <bool kStereo, Reading kReading>
int32_t MixVectors(Grain& g, const SourceView& view, int32_t from, int32_t to, int32_t* left, int32_t* right) {
    const auto width = static_cast<int32_t>(hn::Lanes(LaneTag()));
    const GrainConstants c = ConstantsOf(g, view, kReading, width);
    LaneState lanes;
    bool lanesKnown = false;
    int32_t frame = from;
    for (;;) {
        const auto vectors = static_cast<int32_t>(AlikeFrames(g, to - frame) / width);
        if (vectors == 0) return frame;
        if (!lanesKnown) lanes = LanesAt(g, view.h, view.channels, width);
        const bool attacking = g.attackPhase < kPhaseOne;
        const bool decaying = g.decayLength >= g.remaining;
        MixRunOf<kStereo, kReading>(attacking, decaying, c, lanes, vectors, left + frame, right + frame);

        // The grain's own state after the run, as the per-frame loop leaves it. The position
        // stayed within the mask up to the run's last frame and passes it at most once after;
        // the lanes then start afresh.
        const int32_t frames = vectors * width;
        const int64_t position = g.position + int64_t{frames} * g.increment;
        g.position = static_cast<int32_t>(position & kPhaseMask);
        lanesKnown = g.position == position;
        if (attacking) g.attackPhase = WrapAdd(g.attackPhase, Low32(int64_t{frames} * g.attackStep));
        if (decaying) g.decayPhase = WrapSub(g.decayPhase, Low32(int64_t{frames} * g.decayStep));
        g.remaining = WrapSub(g.remaining, frames);
        g.age = WrapAdd(g.age, frames);
        frame += frames;
    }
}

}  // namespace

int32_t MixWholeVectorsOn(Grain& g, const SourceView& view, bool stereo, bool bothChannels, int32_t from, int32_t to,
                          int32_t* left, int32_t* right) {
    const Reading reading = bothChannels ? Reading::BothChannels
                            : view.channels == 1 ? Reading::OnePair
                                                 : Reading::TwoPairs;
    switch (reading) {
    case Reading::OnePair:
        return stereo ? MixVectors<true, Reading::OnePair>(g, view, from, to, left, right)
                      : MixVectors<false, Reading::OnePair>(g, view, from, to, left, right);
    case Reading::TwoPairs:
        return stereo ? MixVectors<true, Reading::TwoPairs>(g, view, from, to, left, right)
                      : MixVectors<false, Reading::TwoPairs>(g, view, from, to, left, right);
    case Reading::BothChannels: break;
    }
    return stereo ? MixVectors<true, Reading::BothChannels>(g, view, from, to, left, right)
                  : MixVectors<false, Reading::BothChannels>(g, view, from, to, left, right);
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
