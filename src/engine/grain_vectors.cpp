// The vector mix of one grain without glissando. This file is compiled once per instruction set
// (the include below brings it back for each), and the best one the processor runs is chosen at
// the first call.
//
// Why a vector of frames gives the per-frame loop's bytes. Without glissando a grain's frame k
// after a point is a closed form of the state at that point, as long as nothing changes course
// in between: the position p + k x increment does not pass the 28-bit mask, the attack phase
// a + k x attackStep stays below one turn or was over already, the count r - k stays on one
// side of the decay length. The mix works out how many frames from the grain's state are alike
// in this way and mixes them as a run of vectors, one frame per lane, the last one partly
// filled; the next run starts where the state changes course. Every lane does the frame's own
// integer steps; the only change is how the interpolation divides (see InterpolateTo).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/grain_vectors.cpp"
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

// One frame per 32-bit lane; the interpolation divides in doubles, half a vector at a time.
using LaneTag = hn::ScalableTag<int32_t>;
using BitsTag = hn::RebindToUnsigned<LaneTag>;
using Lanes = hn::Vec<LaneTag>;
using Bits = hn::Vec<BitsTag>;
using LaneMask = hn::Mask<LaneTag>;

constexpr size_t kMaxFrames = HWY_MAX_BYTES / sizeof(int32_t);

// What every vector of one grain uses, fixed for the grain.
struct GrainConstants {
    const int16_t* base;
    const int16_t* envelope;
    Bits channels;
    Bits span;
    Lanes nextFrameLead;   // from a frame's first sample to the pair holding the next frame's
    Lanes h;
    double reciprocal;     // 1 / h
    Lanes ampLeft;
    Lanes ampRight;
    Bits indexStep;        // a vector's whole frames, in samples
    Lanes fractionStep;    // a vector's fraction
    Bits attackStep;       // a vector's attack steps
    Bits decayStep;
    bool attackByWindow;   // the envelope steps allow reading it through windows
    bool decayByWindow;
};

// Each lane's own frame: the sample index of its frame (before the fold), fraction, phases.
struct LaneState {
    Bits index;
    Lanes fraction;
    Bits attack;
    Bits decay;
};

// Adds a vector of contributions into the sums at `sums`, which wrap at 32 bits. A partly filled
// vector reads and writes only the sums of its own `count` frames, through a copy.
template <bool kPartial>
HWY_INLINE void AddInto(int32_t* sums, Lanes contribution, int32_t count) {
    const LaneTag tag;
    const BitsTag bits;
    HWY_ALIGN int32_t part[kMaxFrames];
    int32_t* at = sums;
    if constexpr (kPartial) {
        std::copy_n(sums, count, part);
        at = part;
    }
    const Lanes before = hn::LoadU(tag, at);
    hn::StoreU(hn::BitCast(tag, hn::Add(hn::BitCast(bits, before), hn::BitCast(bits, contribution))), tag, at);
    if constexpr (kPartial) std::copy_n(part, count, sums);
}

// The pairs at each lane's index when they all lie within 2 x lanes - 1 of `first`, the lowest:
// two loads, at `first` and one on, hold every pair, and each lane takes its pair from the one
// its distance from `first` is even or odd in. Cheaper than a gather.
HWY_INLINE Lanes PairsInWindow(const int16_t* base, Lanes index, int32_t first) {
    const LaneTag tag;
    const Lanes even = hn::LoadU(tag, reinterpret_cast<const int32_t*>(base + first));
    const Lanes odd = hn::LoadU(tag, reinterpret_cast<const int32_t*>(base + first + 1));
    const Lanes distance = hn::Sub(index, hn::Set(tag, first));
    const auto lookup = hn::IndicesFromVec(tag, hn::ShiftRight<1>(distance));
    return hn::IfThenElse(hn::TestBit(distance, hn::Set(tag, 1)), hn::TableLookupLanes(odd, lookup),
                          hn::TableLookupLanes(even, lookup));
}

// The envelope entries of phases that step by at most 2^16 from lane to lane, rising (the
// attack) or falling (the decay): each lane's entry is then at most two on from the next lower
// lane's, so all lie within 2 x lanes - 1 of the lowest lane's, where the window starts. The
// lowest entry is at most the last one, and the table's tail holds the rest of the window.
template <bool kFalling>
HWY_INLINE Lanes EnvelopeInWindow(const int16_t* envelope, Bits phase) {
    const LaneTag tag;
    const Lanes index = hn::ShiftRight<15>(hn::Max(hn::BitCast(tag, phase), hn::Zero(tag)));
    const int32_t first = kFalling ? hn::GetLane(hn::Reverse(tag, index)) : hn::GetLane(index);
    return FirstOfPairs(tag, PairsInWindow(envelope, index, first));
}

// A vector's envelope gains: through a window where the steps allow (the unused lanes of a
// partly filled vector keep stepping, so they stay in it), else gathered, the unused lanes at
// entry 0.
template <bool kFalling, bool kPartial>
HWY_INLINE Lanes EnvelopeGains(const int16_t* envelope, Bits phase, bool byWindow, LaneMask inUse) {
    const LaneTag tag;
    if (byWindow) return EnvelopeInWindow<kFalling>(envelope, phase);
    if constexpr (kPartial) phase = hn::IfThenElseZero(hn::RebindMask(BitsTag(), inUse), phase);
    return EnvelopeAt(tag, envelope, hn::BitCast(tag, phase));
}

// What one vector of frames reads: the sample pairs (`next` is `here` when one pair holds both
// samples), its fraction and its envelope gains.
struct Fetched {
    Lanes here;
    Lanes next;
    Lanes fraction;
    Lanes attackGain;
    Lanes decayGain;
};

// The reads of one vector of alike frames, then the lanes on by a vector's frames. The
// envelope phases are the frame's own before its steps. A partly filled vector reads its
// unused lanes at sample 0 and entry 0.
template <Reading kReading, bool kAttack, bool kDecay, bool kPartial>
HWY_INLINE Fetched Fetch(const GrainConstants& c, LaneState& lanes, LaneMask inUse) {
    const LaneTag tag;
    const BitsTag bits;
    Fetched f;
    if constexpr (kReading == Reading::Window) {
        // A window's run needs no fold, and its unused lanes read inside the window too.
        const Lanes index = hn::BitCast(tag, lanes.index);
        f.here = PairsInWindow(c.base, index, hn::GetLane(index));
        f.next = f.here;
    } else {
        // Indexes past the last frame fold back by one sound length.
        Lanes index = hn::BitCast(tag, hn::IfThenElse(hn::Gt(lanes.index, c.span), hn::Sub(lanes.index, c.span), lanes.index));
        if constexpr (kPartial) index = hn::IfThenElseZero(inUse, index);
        f.here = PairsAt(tag, c.base, index);
        f.next = kReading == Reading::OnePair ? f.here : PairsAt(tag, c.base, hn::Add(index, c.nextFrameLead));
    }
    f.fraction = lanes.fraction;
    if constexpr (kAttack) {
        f.attackGain = EnvelopeGains<false, kPartial>(c.envelope, lanes.attack, c.attackByWindow, inUse);
        lanes.attack = hn::Add(lanes.attack, c.attackStep);
    }
    if constexpr (kDecay) {
        f.decayGain = EnvelopeGains<true, kPartial>(c.envelope, lanes.decay, c.decayByWindow, inUse);
        lanes.decay = hn::Sub(lanes.decay, c.decayStep);
    }

    // On by a vector's frames, with one carry of the fraction.
    lanes.fraction = hn::Add(lanes.fraction, c.fractionStep);
    const LaneMask carry = hn::Not(hn::Lt(lanes.fraction, c.h));
    lanes.fraction = hn::IfThenElse(carry, hn::Sub(lanes.fraction, c.h), lanes.fraction);
    lanes.index = hn::Add(lanes.index, c.indexStep);
    lanes.index = hn::IfThenElse(hn::RebindMask(bits, carry), hn::Add(lanes.index, c.channels), lanes.index);
    return f;
}

// The per-frame steps of one vector of alike frames on what it read, one frame per lane, added
// into the sums.
template <bool kStereo, Reading kReading, bool kAttack, bool kDecay, bool kPartial>
HWY_INLINE void Finish(const GrainConstants& c, const Fetched& f, int32_t* left, int32_t* right, int32_t count) {
    const LaneTag tag;
    Lanes u;
    Lanes w;  // the right channel's sample when both channels are read
    SamplesOfFrame<kStereo, kReading>(tag, f.here, f.next, f.fraction, c.reciprocal, u, w);
    constexpr bool kShapeRight = kStereo && kReading == Reading::BothChannels;
    if constexpr (kAttack) {
        u = Shape(u, f.attackGain);
        if constexpr (kShapeRight) w = Shape(w, f.attackGain);
    }
    if constexpr (kDecay) {
        u = Shape(u, f.decayGain);
        if constexpr (kShapeRight) w = Shape(w, f.decayGain);
    }
    AddInto<kPartial>(left, Scale(tag, c.ampLeft, u), count);
    if constexpr (kStereo) AddInto<kPartial>(right, Scale(tag, c.ampRight, kShapeRight ? w : u), count);
}

// Vectors whose reads are made together, see MixRun.
constexpr int32_t kBatch = 4;

// A run of `frames` alike frames: whole vectors, then one partly filled. The reads of a batch
// of vectors are made before any of their sums is stored: on some processors a gather waits for
// the stores before it, so that a gather after every store would run one vector at a time.
template <bool kStereo, Reading kReading, bool kAttack, bool kDecay>
void MixRun(const GrainConstants& c, LaneState& lanes, int32_t frames, int32_t* left, int32_t* right) {
    const LaneTag tag;
    const auto width = static_cast<int32_t>(hn::Lanes(tag));
    const LaneMask all = hn::FirstN(tag, width);
    for (; frames >= kBatch * width; frames -= kBatch * width, left += kBatch * width, right += kBatch * width) {
        Fetched f[kBatch];
        for (int32_t k = 0; k < kBatch; ++k) f[k] = Fetch<kReading, kAttack, kDecay, false>(c, lanes, all);
        for (int32_t k = 0; k < kBatch; ++k)
            Finish<kStereo, kReading, kAttack, kDecay, false>(c, f[k], left + k * width, right + k * width, width);
    }
    for (; frames >= width; frames -= width, left += width, right += width)
        Finish<kStereo, kReading, kAttack, kDecay, false>(c, Fetch<kReading, kAttack, kDecay, false>(c, lanes, all), left,
                                                          right, width);
    if (frames > 0) {
        const LaneMask inUse = hn::FirstN(tag, static_cast<size_t>(frames));
        Finish<kStereo, kReading, kAttack, kDecay, true>(c, Fetch<kReading, kAttack, kDecay, true>(c, lanes, inUse), left,
                                                         right, frames);
    }
}

template <bool kStereo, Reading kReading>
void MixRunOf(bool attacking, bool decaying, const GrainConstants& c, LaneState& lanes, int32_t frames, int32_t* left,
              int32_t* right) {
    if (attacking)
        decaying ? MixRun<kStereo, kReading, true, true>(c, lanes, frames, left, right)
                 : MixRun<kStereo, kReading, true, false>(c, lanes, frames, left, right);
    else
        decaying ? MixRun<kStereo, kReading, false, true>(c, lanes, frames, left, right)
                 : MixRun<kStereo, kReading, false, false>(c, lanes, frames, left, right);
}

// How many frames from here on are alike (at least 1): the position does not pass the mask, the
// attack phase stays on its side of one turn, the count on its side of the decay length (and
// neither wraps). At most `frames`.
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

// How many frames from the grain's position on can be read through windows (0: none). The lanes
// of a vector then lie within 2 x width - 1 samples of lane 0's (the increment is at most 2h, so
// lane k is at most 2k + 1 frames on), and the window, which reads from lane 0's sample to 2 x
// width samples on, ends inside the block (whose last sample is the one at `span + 1`) while lane
// 0's sample is at most span + 1 - 2 x width: while its position is below (span + 2 - 2 x width) h.
int64_t WindowFrames(const Grain& g, const SourceView& view, int32_t width) {
    if (g.increment > 2 * int64_t{view.h}) return 0;
    const int64_t limit = (view.span + 2 - 2 * int64_t{width}) * view.h;
    if (g.position >= limit) return 0;
    if (g.increment == 0) return INT64_MAX;
    return (limit - 1 - g.position) / g.increment + 1;
}

// The lanes of the vector starting at the grain's position: frame k of it k increments on, its
// frame and fraction kept as the per-frame loop keeps them. Lanes past the mask are not read.
LaneState LanesAt(const Grain& g, int32_t h, int32_t channels) {
    const auto width = static_cast<int32_t>(hn::Lanes(LaneTag()));
    HWY_ALIGN uint32_t index[kMaxFrames];
    HWY_ALIGN int32_t fraction[kMaxFrames];
    HWY_ALIGN uint32_t attack[kMaxFrames];
    HWY_ALIGN uint32_t decay[kMaxFrames];
    const int32_t stepFrames = g.increment / h;
    const int32_t stepFraction = g.increment % h;
    uint32_t i = static_cast<uint32_t>(g.position / h);
    int32_t t = g.position % h;
    for (int32_t k = 0; k < width; ++k) {
        index[k] = i * static_cast<uint32_t>(channels);
        fraction[k] = t;
        attack[k] = static_cast<uint32_t>(g.attackPhase) + static_cast<uint32_t>(k) * static_cast<uint32_t>(g.attackStep);
        decay[k] = static_cast<uint32_t>(g.decayPhase) - static_cast<uint32_t>(k) * static_cast<uint32_t>(g.decayStep);
        i += static_cast<uint32_t>(stepFrames);
        t += stepFraction;
        if (t >= h) {
            t -= h;
            ++i;
        }
    }
    const BitsTag bits;
    return {hn::Load(bits, index), hn::Load(LaneTag(), fraction), hn::Load(bits, attack), hn::Load(bits, decay)};
}

GrainConstants ConstantsOf(const Grain& g, const SourceView& view, Reading reading) {
    const LaneTag tag;
    const BitsTag bits;
    const auto width = static_cast<uint32_t>(hn::Lanes(tag));
    const int32_t h = view.h;
    const int64_t vectorAdvance = int64_t{width} * g.increment;
    const int32_t lead = reading == Reading::BothChannels ? view.channels : view.channels - 1;
    GrainConstants c;
    c.base = view.base;
    c.envelope = view.envelope;
    c.channels = hn::Set(bits, static_cast<uint32_t>(view.channels));
    c.span = hn::Set(bits, static_cast<uint32_t>(view.span));
    c.nextFrameLead = hn::Set(tag, lead);
    c.h = hn::Set(tag, h);
    c.reciprocal = 1.0 / h;
    c.ampLeft = hn::Set(tag, g.ampLeft);
    c.ampRight = hn::Set(tag, g.ampRight);
    c.indexStep = hn::Set(bits, static_cast<uint32_t>(vectorAdvance / h) * static_cast<uint32_t>(view.channels));
    c.fractionStep = hn::Set(tag, static_cast<int32_t>(vectorAdvance % h));
    c.attackStep = hn::Set(bits, width * static_cast<uint32_t>(g.attackStep));
    c.decayStep = hn::Set(bits, width * static_cast<uint32_t>(g.decayStep));
    c.attackByWindow = g.attackStep >= 0 && g.attackStep <= 1 << 16;
    c.decayByWindow = g.decayStep >= 0 && g.decayStep <= 1 << 16;
    return c;
}

template <bool kStereo, Reading kReading>
void MixVectors(Grain& g, const SourceView& view, int32_t from, int32_t to, int32_t* left, int32_t* right) {
    const auto width = static_cast<int32_t>(hn::Lanes(LaneTag()));
    const GrainConstants c = ConstantsOf(g, view, kReading);
    LaneState lanes;
    bool lanesKnown = false;
    for (int32_t frame = from; frame < to;) {
        int64_t alike = AlikeFrames(g, to - frame);
        bool windowed = false;
        if constexpr (kReading == Reading::OnePair) {
            const int64_t windowFrames = WindowFrames(g, view, width);
            windowed = windowFrames > 0;
            if (windowed) alike = std::min(alike, windowFrames);
        }
        const auto frames = static_cast<int32_t>(alike);
        if (!lanesKnown) lanes = LanesAt(g, view.h, view.channels);
        const bool attacking = g.attackPhase < kPhaseOne;
        const bool decaying = g.decayLength >= g.remaining;
        if constexpr (kReading == Reading::OnePair) {
            if (windowed)
                MixRunOf<kStereo, Reading::Window>(attacking, decaying, c, lanes, frames, left + frame, right + frame);
            else
                MixRunOf<kStereo, kReading>(attacking, decaying, c, lanes, frames, left + frame, right + frame);
        } else {
            MixRunOf<kStereo, kReading>(attacking, decaying, c, lanes, frames, left + frame, right + frame);
        }

        // The grain's own state after the run, as the per-frame loop leaves it. The position
        // stayed within the mask up to the run's last frame and passes it at most once after.
        // The lanes go on into the next run unless the position wrapped or the last vector was
        // partly filled.
        const int64_t position = g.position + int64_t{frames} * g.increment;
        g.position = static_cast<int32_t>(position & kPhaseMask);
        lanesKnown = g.position == position && frames % width == 0;
        if (attacking) g.attackPhase = WrapAdd(g.attackPhase, Low32(int64_t{frames} * g.attackStep));
        if (decaying) g.decayPhase = WrapSub(g.decayPhase, Low32(int64_t{frames} * g.decayStep));
        g.remaining = WrapSub(g.remaining, frames);
        g.age = WrapAdd(g.age, frames);
        frame += frames;
    }
}

}  // namespace

void MixGrainInVectorsOn(Grain& g, const SourceView& view, bool stereo, bool bothChannels, int32_t from, int32_t to,
                         int32_t* left, int32_t* right) {
    switch (ReadingOf(view, bothChannels)) {
    case Reading::OnePair:
        return stereo ? MixVectors<true, Reading::OnePair>(g, view, from, to, left, right)
                      : MixVectors<false, Reading::OnePair>(g, view, from, to, left, right);
    case Reading::TwoPairs:
        return stereo ? MixVectors<true, Reading::TwoPairs>(g, view, from, to, left, right)
                      : MixVectors<false, Reading::TwoPairs>(g, view, from, to, left, right);
    case Reading::Window:  // chosen run by run by the one-pair mix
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

HWY_EXPORT(MixGrainInVectorsOn);
HWY_EXPORT(TargetNameOn);

bool VectorsCanRead(int64_t span, int32_t channels, int32_t h, int32_t channelSelect) {
    // A one-channel sound read from a second channel would be read past its last frame.
    if (channels < 1 || (channels == 1 && channelSelect >= 2)) return false;
    if (h < 1 || h > (1 << 29)) return false;
    const int64_t highestIndex = std::max<int64_t>(int64_t{kPhaseMask / h + 1} * channels, span) + 2 * channels;
    return highestIndex < (int64_t{1} << 30);
}

void MixGrainInVectors(Grain& g, const SourceView& view, bool stereo, bool bothChannels, int32_t from, int32_t to,
                       int32_t* left, int32_t* right) {
    HWY_DYNAMIC_DISPATCH(MixGrainInVectorsOn)(g, view, stereo, bothChannels, from, to, left, right);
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
