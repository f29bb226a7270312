// The steps of the grain mix on vectors of 32-bit lanes, for each instruction set the vector
// mixes are built for: included inside their per-target code (the guard below lets it be
// included once per target). Each step does for every lane what the per-frame loop does for one
// frame of one grain.
#if defined(MORSELLO_ENGINE_MIX_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORSELLO_ENGINE_MIX_LANES_INL_H_
#undef MORSELLO_ENGINE_MIX_LANES_INL_H_
#else
#define MORSELLO_ENGINE_MIX_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include "engine/source_view.h"

HWY_BEFORE_NAMESPACE();
namespace morsello {
namespace HWY_NAMESPACE {
namespace mix_lanes {

namespace hn = hwy::HWY_NAMESPACE;

// How the samples of a frame are read: one channel of a one-channel source (the pair at the
// frame holds the next frame's sample too), the same through a window of consecutive samples
// (see the frame-wise mix), one channel of a wider source (a second pair, one frame on), or the
// first two channels (the pair at the frame and the pair one frame on).
enum class Reading { OnePair, Window, TwoPairs, BothChannels };

inline Reading ReadingOf(const SourceView& view, bool bothChannels) {
    if (bothChannels) return Reading::BothChannels;
    return view.channels == 1 ? Reading::OnePair : Reading::TwoPairs;
}

// The first of each pair of 16-bit samples a 32-bit gather read, sign-extended; and the second.
template <class D>
HWY_INLINE hn::Vec<D> FirstOfPairs(D tag, hn::Vec<D> pairs) {
    const hn::RebindToUnsigned<D> bits;
    return hn::ShiftRight<16>(hn::BitCast(tag, hn::ShiftLeft<16>(hn::BitCast(bits, pairs))));
}
template <class V>
HWY_INLINE V SecondOfPairs(V pairs) {
    return hn::ShiftRight<16>(pairs);
}

// The pairs of 16-bit samples starting at the given sample indexes.
template <class D>
HWY_INLINE hn::Vec<D> PairsAt(D tag, const int16_t* base, hn::Vec<D> index) {
    return hn::GatherOffset(tag, reinterpret_cast<const int32_t*>(base), hn::ShiftLeft<1>(index));
}

// difference x t / h, truncated toward zero, on lanes whose doubles fit one vector. The quotient
// is below 2^16 in size and the dividend below 2^45, exact in a double. With q the quotient
// truncated, difference x t x (1/h) + 2^-30 (signed as the dividend) lies within 2^-35 of the
// exact quotient plus 2^-30 (two roundings at 2^-53 of a number below 2^17), so it is past q on
// the side away from zero; and it stays short of q +- 1, since a quotient that is not whole is at
// least 1/h >= 2^-29 short of it (h <= 2^29, see VectorsCanRead). Truncating it gives q.
template <class D>
HWY_INLINE hn::Vec<D> QuotientOf(D tag, hn::Vec<D> difference, hn::Vec<D> t, double reciprocal) {
    const hn::Rebind<double, D> doubles;
    const auto dividend = hn::Mul(hn::PromoteTo(doubles, difference), hn::PromoteTo(doubles, t));
    const auto bias = hn::CopySign(hn::Set(doubles, 0x1p-30), dividend);
    return hn::DemoteTo(tag, hn::MulAdd(dividend, hn::Set(doubles, reciprocal), bias));
}

// x + (y - x) x t / h, truncating toward zero, as the per-frame loop interpolates. Lanes whose
// doubles take two vectors divide half a vector at a time.
template <class D>
HWY_INLINE hn::Vec<D> InterpolateTo(D tag, hn::Vec<D> x, hn::Vec<D> y, hn::Vec<D> t, double reciprocal) {
    const hn::Vec<D> difference = hn::Sub(y, x);
#if HWY_TARGET == HWY_SCALAR
    return hn::Add(x, QuotientOf(tag, difference, t, reciprocal));
#else
    if constexpr (hn::MaxLanes(tag) <= hn::MaxLanes(hn::ScalableTag<double>())) {
        return hn::Add(x, QuotientOf(tag, difference, t, reciprocal));
    } else {
        const hn::Half<D> half;
        const auto low = QuotientOf(half, hn::LowerHalf(half, difference), hn::LowerHalf(half, t), reciprocal);
        const auto high = QuotientOf(half, hn::UpperHalf(half, difference), hn::UpperHalf(half, t), reciprocal);
        return hn::Add(x, hn::Combine(tag, high, low));
    }
#endif
}

// A frame's samples from the pair at the frame and the pair holding the next frame's sample (the
// same pair when one pair holds both): u of the channel read, or of both channels averaged into
// one output, and w of the right channel when both are read into two.
template <bool kStereo, Reading kReading, class D>
HWY_INLINE void SamplesOfFrame(D tag, hn::Vec<D> here, hn::Vec<D> next, hn::Vec<D> t, double reciprocal, hn::Vec<D>& u,
                               hn::Vec<D>& w) {
    if constexpr (kReading == Reading::OnePair || kReading == Reading::Window) {
        u = InterpolateTo(tag, FirstOfPairs(tag, here), SecondOfPairs(here), t, reciprocal);
    } else if constexpr (kReading == Reading::TwoPairs) {
        u = InterpolateTo(tag, FirstOfPairs(tag, here), SecondOfPairs(next), t, reciprocal);
    } else {
        u = InterpolateTo(tag, FirstOfPairs(tag, here), FirstOfPairs(tag, next), t, reciprocal);
        if constexpr (kStereo)
            w = InterpolateTo(tag, SecondOfPairs(here), SecondOfPairs(next), t, reciprocal);
        else
            u = hn::ShiftRight<1>(hn::Add(u, SecondOfPairs(here)));
    }
}

// The envelope table's entry for each phase, entry 0 below 0.
template <class D>
HWY_INLINE hn::Vec<D> EnvelopeAt(D tag, const int16_t* envelope, hn::Vec<D> phase) {
    const hn::Vec<D> index = hn::ShiftRight<15>(hn::Max(phase, hn::Zero(tag)));
    return FirstOfPairs(tag, PairsAt(tag, envelope, index));
}

// (u x gain) >> 15, as the per-frame loop applies an envelope: |u| <= 2^15 and |gain| <= 2^15,
// so the product fits in 32 bits.
template <class V>
HWY_INLINE V Shape(V u, V gain) {
    return hn::ShiftRight<15>(hn::Mul(u, gain));
}

// amp x u / 32768 truncated toward zero; |amp| < 2^16 (VectorsCanMix), so the product fits.
template <class D>
HWY_INLINE hn::Vec<D> Scale(D tag, hn::Vec<D> amp, hn::Vec<D> u) {
    const hn::Vec<D> product = hn::Mul(amp, u);
    const hn::Vec<D> roundUp = hn::And(hn::ShiftRight<31>(product), hn::Set(tag, 32767));
    return hn::ShiftRight<15>(hn::Add(product, roundUp));
}

}  // namespace mix_lanes
}  // namespace HWY_NAMESPACE
}  // namespace morsello
HWY_AFTER_NAMESPACE();

#endif  // the per-target guard
